/*
 * Lists the till versions installed under several root folders, newest first, by parsing each
 * entry's name as a version and checking that it holds an executable till.
 */
#include "launcher/installed_versions.hpp"

#include <algorithm>
#include <stdexcept>

#include <unistd.h>

namespace till::launcher {

std::vector<InstalledVersion> installed_versions(const std::vector<std::filesystem::path>& roots)
{
    std::vector<InstalledVersion> found;
    for (const auto& root : roots) {
        std::error_code error;
        // With an error_code, a missing root leaves the iterator at its end, so that root adds
        // nothing.
        for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
            try {
                auto version = framework::SemanticVersion::parse(entry.path().filename().string());
                const auto executable = entry.path() / till_executable_name;
                // Roots are walked in order, so a version already found under an earlier root wins
                // over later copies.
                const bool known = std::ranges::any_of(found, [&](const auto& v) { return v.version == version; });
                if (!known && ::access(executable.c_str(), X_OK) == 0)
                    found.push_back({std::move(version), executable});
            } catch (const std::invalid_argument&) {
                // Not a version's folder: an installer's unfinished one, for one.
            }
        }
    }
    // Sorting in descending order puts the newest version first, which is the order in which the
    // launcher tries them.
    std::ranges::sort(found, [](const auto& a, const auto& b) { return a.version > b.version; });
    return found;
}

} // namespace till::launcher
