#include "framework/plugins/store/damaged_file.hpp"

#include <array>
#include <ctime>
#include <string>

#include "framework/plugins/store/private_file.hpp"
#include "framework/plugins/store/store_error.hpp"

namespace till::framework::plugins::store {
namespace {

// Enough for every damaged file one second could bring; past that something is
// looping, and it is better reported than hidden.
constexpr int max_names_per_second = 100;

std::string utc_stamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    std::array<char, 32> text{};
    const auto length = std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &parts);
    return {text.data(), length};
}

} // namespace

std::filesystem::path keep_damaged_file_aside(const std::filesystem::path& file)
{
    const std::string base = file.filename().string() + ".damaged-" + utc_stamp();
    for (int number = 1; number <= max_names_per_second; ++number) {
        auto target = file.parent_path() / (number == 1 ? base : base + "-" + std::to_string(number));
        if (move_private_file(file, target)) {
            return target;
        }
    }
    throw StoreError("cannot keep the damaged file " + file.string() + " aside: every name for " + base + " is taken");
}

} // namespace till::framework::plugins::store
