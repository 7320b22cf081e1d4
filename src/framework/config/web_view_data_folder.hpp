#pragma once

#include <string_view>

namespace till::framework {

// The folder the web views keep their profile in (local storage, IndexedDB, their
// caches), inside the application's per-user data folder and its cache folder. The
// store's files live in that same data folder, so no store may be named inside it.
inline constexpr std::string_view web_view_data_folder = "webview";

} // namespace till::framework
