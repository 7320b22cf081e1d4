/*
 * Accepts an address only when the application's origin is followed by a slash.
 */
#include "framework/config/app_origin.hpp"

namespace till::framework {

bool is_local_page(std::string_view page_address)
{
    return page_address.starts_with(app_origin) && page_address.substr(app_origin.size()).starts_with('/');
}

} // namespace till::framework
