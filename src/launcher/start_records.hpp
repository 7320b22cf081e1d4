#pragma once

#include <filesystem>
#include <vector>

#include "framework/config/semantic_version.hpp"

namespace till::launcher {

// What the launcher has seen of one version's starts on this account.
struct StartRecord {
    bool started_cleanly = false; // it has opened its main window here at least once
    int failed_starts = 0;        // failed starts since its last clean one
};

// A version that never started cleanly and failed this many times is not tried
// again, and the updater is told not to offer it.
inline constexpr int failed_starts_limit = 2;

// The records, one small JSON file per version in `folder`. A missing or unreadable
// record is an empty one; a record that cannot be written is lost, never fatal.
class StartRecords {
public:
    explicit StartRecords(std::filesystem::path folder) : folder_(std::move(folder)) { }

    StartRecord of(const framework::SemanticVersion& version) const;
    void started_cleanly(const framework::SemanticVersion& version) const;
    void failed_to_start(const framework::SemanticVersion& version) const;

    // Whether the version is given up: it never started and failed too often.
    bool given_up(const framework::SemanticVersion& version) const;
    // Every version given up, installed or not.
    std::vector<framework::SemanticVersion> given_up() const;

private:
    void write(const framework::SemanticVersion& version, const StartRecord& record) const;

    std::filesystem::path folder_;
};

} // namespace till::launcher
