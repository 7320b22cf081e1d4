#include "app/time_server_setting.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace till::app {

// An unset or empty ORVANE_TIME_SERVER selects the deployment's server. Otherwise the text is the
// host on port 123, unless a valid port follows the last colon.
commands::time::SntpServer time_server()
{
    const char* setting = std::getenv("ORVANE_TIME_SERVER");
    if (!setting || !*setting)
        return commands::time::deployment_time_server();
    std::string_view text = setting;
    commands::time::SntpServer server{std::string(text), 123};
    if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
        std::uint16_t port = 0;
        const auto digits = text.substr(colon + 1);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // "h:8123" gives h and 8123. "h:0", "h:x" or "h:70000" keep the whole text as the host.
        if (error == std::errc() && end == digits.data() + digits.size() && port != 0) {
            server.host = std::string(text.substr(0, colon));
            server.port = port;
        }
    }
    return server;
}

} // namespace till::app
