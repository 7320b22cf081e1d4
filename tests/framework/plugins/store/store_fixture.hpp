#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/plugins/store/secret_keyring.hpp"
#include "framework/plugins/store/store_location.hpp"
#include "support/scratch_directory.hpp"

namespace till::framework::plugins::store::testing {

inline constexpr const char* identifier = "bet.velmora.orvane";

// Each test gets its own XDG_DATA_HOME, removed when it ends. Its session bus
// address leads nowhere, so no Secret Service answers (nor the developer's own):
// the store key lives in the key file, as on a machine without a keyring.
class StoreFixture : public ::testing::Test {
protected:
    StoreFixture()
    {
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root / "no-session-bus").string()).c_str(), 1);
        data_dir = app_data_dir(identifier);
    }
    // The Secret Service keyring of the application, as the till makes it.
    static std::unique_ptr<SecretKeyring> keyring() { return make_secret_service_keyring(identifier); }

    static std::string read_text(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write_text(const std::filesystem::path& file, const std::string& text)
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    static unsigned mode_of(const std::filesystem::path& path)
    {
        return static_cast<unsigned>(std::filesystem::symlink_status(path).permissions() & std::filesystem::perms::all);
    }
    // The names in a folder, sorted.
    static std::vector<std::string> names_in(const std::filesystem::path& dir)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        std::ranges::sort(names);
        return names;
    }
    // The files a damaged file of that name was kept aside as.
    static std::vector<std::filesystem::path> kept_aside(const std::filesystem::path& file)
    {
        std::vector<std::filesystem::path> found;
        for (const auto& name : names_in(file.parent_path())) {
            if (name.starts_with(file.filename().string() + ".damaged-")) {
                found.push_back(file.parent_path() / name);
            }
        }
        return found;
    }

    till::testing::ScratchDirectory scratch;
    const std::filesystem::path root = scratch.path();
    std::filesystem::path data_dir;
};

} // namespace till::framework::plugins::store::testing
