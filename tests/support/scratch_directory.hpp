#pragma once

#include <filesystem>

namespace till::testing {

// A new empty folder under the system's temporary folder, removed with all it holds
// when the object goes, so that a test that fails half-way leaves nothing behind.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace till::testing
