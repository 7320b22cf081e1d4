/*
 * Keeps one small JSON record per version, in a file named by the version's text, counting failed
 * starts and whether the version ever started cleanly. Reads treat anything missing or malformed
 * as an empty record. Writes go to a ".part" file and are renamed over the record.
 */
#include "launcher/start_records.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace till::launcher {

StartRecord StartRecords::of(const framework::SemanticVersion& version) const
{
    std::ifstream file(folder_ / version.text());
    if (!file)
        return {};
    std::stringstream text;
    text << file.rdbuf();
    // Parsing with exceptions turned off yields a discarded value on bad JSON, which the object
    // check below turns into an empty record.
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object())
        return {};
    StartRecord record;
    // A field that is missing or has the wrong type keeps its default.
    if (const auto clean = json.find("startedCleanly"); clean != json.end() && clean->is_boolean())
        record.started_cleanly = clean->get<bool>();
    // A negative count is clamped to 0.
    if (const auto failed = json.find("failedStarts"); failed != json.end() && failed->is_number_integer())
        record.failed_starts = std::max(0, failed->get<int>());
    return record;
}

// A clean start marks the version and resets its failure count to 0.
void StartRecords::started_cleanly(const framework::SemanticVersion& version) const { write(version, {true, 0}); }

void StartRecords::failed_to_start(const framework::SemanticVersion& version) const
{
    // Read, then increment, then write, so the counts from earlier runs add up.
    auto record = of(version);
    ++record.failed_starts;
    write(version, record);
}

bool StartRecords::given_up(const framework::SemanticVersion& version) const
{
    const auto record = of(version);
    // With a limit of 2, a version that has never started cleanly is given up at its second
    // failure; one that has started cleanly is never given up.
    return !record.started_cleanly && record.failed_starts >= failed_starts_limit;
}

std::vector<framework::SemanticVersion> StartRecords::given_up() const
{
    std::vector<framework::SemanticVersion> result;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        try {
            auto version = framework::SemanticVersion::parse(entry.path().filename().string());
            if (given_up(version))
                result.push_back(std::move(version));
        } catch (const std::invalid_argument&) {
            // A record being written, or no record at all.
        }
    }
    return result;
}

void StartRecords::write(const framework::SemanticVersion& version, const StartRecord& record) const
{
    std::error_code error;
    // An error here is ignored: the file below then fails to open, the flush fails, and nothing is
    // written.
    std::filesystem::create_directories(folder_, error);
    // Written aside and renamed, so a record is whole or the earlier one.
    const auto file = folder_ / version.text();
    const auto part = folder_ / (version.text() + ".part");
    {
        std::ofstream out(part, std::ios::trunc);
        out << nlohmann::json{{"startedCleanly", record.started_cleanly}, {"failedStarts", record.failed_starts}};
        // On a failed write the record keeps its earlier content.
        if (!out.flush())
            return;
    }
    std::filesystem::rename(part, file, error);
}

} // namespace till::launcher
