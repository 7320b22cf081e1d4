#pragma once

#include <filesystem>
#include <vector>

#include "framework/config/semantic_version.hpp"

namespace till::launcher {

// One version of the till on this machine: a folder named by its version, holding
// the till's executable.
struct InstalledVersion {
    framework::SemanticVersion version;
    std::filesystem::path executable;
};

inline constexpr const char* till_executable_name = "orvane";

// The versions under `roots` (folders that may be missing), newest first; a version
// found under several roots is taken from the first. Entries whose name is no
// version, or that hold no executable, are not versions.
std::vector<InstalledVersion> installed_versions(const std::vector<std::filesystem::path>& roots);

} // namespace till::launcher
