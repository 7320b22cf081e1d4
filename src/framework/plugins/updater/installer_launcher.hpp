#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace till::framework::plugins::updater {

// Writes `installer` to a new file, readable and executable by the user only, in a
// new private folder under `staging_root`, and starts it through the system shell
// (`/bin/sh -c 'exec "$0"' FILE`) detached from this process: in a session of its
// own, with its standard streams on the null device, not waited for. The folder is
// the installer's to remove once it has taken its files. Throws UpdaterError; after
// a failure nothing is left behind and nothing runs.
void launch_installer(std::span<const std::uint8_t> installer, const std::filesystem::path& staging_root);

} // namespace till::framework::plugins::updater
