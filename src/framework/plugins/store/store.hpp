#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/plugins/store/debounced_task.hpp"
#include "framework/plugins/store/store_options.hpp"
#include "framework/plugins/store/token_protector.hpp"

namespace till::framework::plugins::store {

// One store file held in memory: JSON values by key. Changes are written to the
// file by themselves after the options' delay (and when the store goes), or by
// save(). Safe to use from any thread: every window of the application shares it.
class Store {
public:
    // Reads the file, removing the temporary files of writers killed in the middle
    // of a save; the defaults stand for keys the file does not have. A file
    // that cannot be read or is damaged is kept aside (see keep_damaged_file_aside)
    // and the store starts with the defaults alone. Throws StoreError only when such
    // a file cannot be moved out of the way, or for faults of the process.
    Store(std::filesystem::path file, StoreOptions options, std::shared_ptr<const TokenProtector> protector);
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store();

    void set(std::string key, nlohmann::json value);
    std::optional<nlohmann::json> get(std::string_view key) const;
    bool has(std::string_view key) const;
    bool erase(std::string_view key); // false when the key was not there
    void clear();
    void reset(); // back to the defaults
    std::vector<std::string> keys() const;
    std::vector<nlohmann::json> values() const;
    std::vector<std::pair<std::string, nlohmann::json>> entries() const;
    std::size_t length() const;

    // Reads the file again. A damaged file is kept aside as on loading, but the
    // values in memory stay and are saved in its place (as after a change). Throws
    // StoreError as the constructor does, keeping the values in memory.
    void reload();
    // Writes the file now. Throws StoreError when it cannot be written.
    void save();

    const std::filesystem::path& file() const { return file_; }

private:
    // The values the store starts with.
    nlohmann::json first_read() const;
    // The defaults and what the file holds over them; nothing when the file was
    // damaged and has been kept aside.
    std::optional<nlohmann::json> read_file() const;
    void changed();
    void save_in_background() noexcept;

    const std::filesystem::path file_;
    const StoreOptions options_;
    const std::shared_ptr<const TokenProtector> protector_;
    mutable std::mutex values_mutex_;
    nlohmann::json values_;
    std::mutex file_mutex_;                    // one writer at a time, each with the newest values
    std::unique_ptr<DebouncedTask> auto_save_; // last: goes first, saving what is due
};

} // namespace till::framework::plugins::store
