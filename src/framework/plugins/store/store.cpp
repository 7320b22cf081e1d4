#include "framework/plugins/store/store.hpp"

#include "framework/plugins/store/damaged_file.hpp"
#include "framework/plugins/store/private_file.hpp"
#include "framework/plugins/store/store_error.hpp"
#include "framework/plugins/store/store_file.hpp"

namespace till::framework::plugins::store {

Store::Store(std::filesystem::path file, StoreOptions options, std::shared_ptr<const TokenProtector> protector)
    : file_(std::move(file)),
      options_(std::move(options)),
      protector_(std::move(protector)),
      values_(first_read())
{
    if (options_.auto_save) {
        auto_save_ = std::make_unique<DebouncedTask>(*options_.auto_save, [this] { save_in_background(); });
    }
}

Store::~Store() = default;

nlohmann::json Store::first_read() const
{
    // No writer of this store runs yet: any temporary file beside it is a crash's.
    remove_leftover_temporaries(file_);
    return read_file().value_or(options_.defaults);
}

std::optional<nlohmann::json> Store::read_file() const
{
    auto values = options_.defaults;
    try {
        if (auto stored = read_store_file(file_, *protector_)) {
            values.update(*stored);
        }
    } catch (const DamagedFileError&) {
        // A damaged file must not stop the till nor be written over: it is kept
        // beside the fresh one, and the page goes on without it.
        keep_damaged_file_aside(file_);
        return std::nullopt;
    }
    return values;
}

void Store::changed()
{
    if (auto_save_) {
        auto_save_->poke();
    }
}

void Store::set(std::string key, nlohmann::json value)
{
    {
        const std::scoped_lock lock(values_mutex_);
        values_[std::move(key)] = std::move(value);
    }
    changed();
}

std::optional<nlohmann::json> Store::get(std::string_view key) const
{
    const std::scoped_lock lock(values_mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    return *found;
}

bool Store::has(std::string_view key) const
{
    const std::scoped_lock lock(values_mutex_);
    return values_.contains(key);
}

bool Store::erase(std::string_view key)
{
    bool erased = false;
    {
        const std::scoped_lock lock(values_mutex_);
        if (const auto found = values_.find(key); found != values_.end()) {
            values_.erase(found);
            erased = true;
        }
    }
    if (erased) {
        changed();
    }
    return erased;
}

void Store::clear()
{
    {
        const std::scoped_lock lock(values_mutex_);
        values_ = nlohmann::json::object();
    }
    changed();
}

void Store::reset()
{
    {
        const std::scoped_lock lock(values_mutex_);
        values_ = options_.defaults;
    }
    changed();
}

std::vector<std::string> Store::keys() const
{
    const std::scoped_lock lock(values_mutex_);
    std::vector<std::string> result;
    for (const auto& [key, value] : values_.items()) {
        result.push_back(key);
    }
    return result;
}

std::vector<nlohmann::json> Store::values() const
{
    const std::scoped_lock lock(values_mutex_);
    return {values_.begin(), values_.end()};
}

std::vector<std::pair<std::string, nlohmann::json>> Store::entries() const
{
    const std::scoped_lock lock(values_mutex_);
    std::vector<std::pair<std::string, nlohmann::json>> result;
    for (const auto& [key, value] : values_.items()) {
        result.emplace_back(key, value);
    }
    return result;
}

std::size_t Store::length() const
{
    const std::scoped_lock lock(values_mutex_);
    return values_.size();
}

void Store::reload()
{
    {
        const std::scoped_lock file_lock(file_mutex_);
        if (auto fresh = read_file()) {
            const std::scoped_lock lock(values_mutex_);
            values_ = std::move(*fresh);
            return;
        }
    }
    changed(); // the values in memory are the last good ones: they take the file's place
}

void Store::save()
{
    const std::scoped_lock file_lock(file_mutex_);
    nlohmann::json snapshot;
    {
        const std::scoped_lock lock(values_mutex_);
        snapshot = values_;
    }
    write_store_file(file_, snapshot, *protector_);
}

void Store::save_in_background() noexcept
{
    try {
        save();
    } catch (...) {
        // Nobody waits for an automatic save to report to. The values stay in
        // memory: the next change tries again, and an explicit save reports.
    }
}

} // namespace till::framework::plugins::store
