/*
 * Turns the page's options value into StoreOptions, starting from the defaults and overriding only
 * the fields given. A field that is null counts as absent.
 */
#include "framework/plugins/store/store_options.hpp"

#include <cstdint>
#include <limits>

#include "framework/plugins/store/store_error.hpp"

namespace till::framework::plugins::store {

StoreOptions read_store_options(const nlohmann::json& options)
{
    StoreOptions result;
    if (options.is_null()) {
        return result;
    }
    if (!options.is_object()) {
        throw StoreError("store options must be an object");
    }
    if (const auto defaults = options.find("defaults"); defaults != options.end() && !defaults->is_null()) {
        if (!defaults->is_object()) {
            throw StoreError("store option defaults must be an object");
        }
        result.defaults = *defaults;
    }
    if (const auto auto_save = options.find("autoSave"); auto_save != options.end() && !auto_save->is_null()) {
        // false turns auto-save off; true is neither false nor an integer, so it throws.
        if (auto_save->is_boolean() && !auto_save->get<bool>()) {
            result.auto_save.reset();
        } else if (auto_save->is_number_integer() && auto_save->get<std::int64_t>() >= 0
            && auto_save->get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
            // Accepted range is 0 to 4294967295. For example, 250 gives a 250 ms delay, while -1
            // or 1.5 throws.
            result.auto_save = std::chrono::milliseconds(auto_save->get<std::uint32_t>());
        } else {
            throw StoreError("store option autoSave must be a whole number of milliseconds or false");
        }
    }
    return result;
}

} // namespace till::framework::plugins::store
