/*
 * Gives each store test a fresh temporary directory as XDG_DATA_HOME and the app data folder
 * resolved under it, with helpers to read and write whole files and to read permission bits.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "framework/plugins/store/store_location.hpp"

namespace till::plugins::store::testing {

inline constexpr const char* identifier = "bet.velmora.orvane";

// Each test gets its own XDG_DATA_HOME, removed when it ends.
class StoreFixture : public ::testing::Test {
protected:
    StoreFixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "till-store-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place and creates the folder, so no two tests share a
        // root.
        root = ::mkdtemp(pattern.data());
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        // Resolved only after setenv, so that it can depend on the new XDG_DATA_HOME.
        data_dir = app_data_dir(identifier);
    }
    ~StoreFixture() override {
        std::error_code ignored;
        // Errors are ignored, so a failed clean-up cannot throw from the destructor.
        std::filesystem::remove_all(root, ignored);
    }

    static std::string read_text(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write_text(const std::filesystem::path& file, const std::string& text) {
        // Truncates first, so afterwards the file holds exactly text.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    static unsigned mode_of(const std::filesystem::path& path) {
        // Masked to the nine permission bits, so a mode of 0700 compares as 448 with no file-type
        // bits.
        return static_cast<unsigned>(std::filesystem::status(path).permissions() & std::filesystem::perms::all);
    }

    std::filesystem::path root;
    std::filesystem::path data_dir;
};

} // namespace till::plugins::store::testing
