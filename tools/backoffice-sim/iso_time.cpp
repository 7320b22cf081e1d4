#include "iso_time.hpp"

#include <array>
#include <sstream>

#include <date/date.h>

namespace till::backoffice_sim {

Instant now() { return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()); }

std::string format_iso(Instant instant) { return date::format("%FT%TZ", instant); }

std::optional<Instant> parse_iso(std::string_view text)
{
    // date::parse reads "Z" only as a literal, so the two forms are tried in turn.
    static constexpr std::array formats{"%FT%TZ", "%FT%T%Ez", "%FT%T%z"};
    for (const char* format : formats) {
        std::istringstream in{std::string{text}};
        Instant parsed;
        in >> date::parse(format, parsed);
        if (!in.fail() && in.peek() == std::char_traits<char>::eof()) {
            return parsed;
        }
    }
    return std::nullopt;
}

} // namespace till::backoffice_sim
