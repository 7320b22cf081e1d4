#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/config/semantic_version.hpp"
#include "framework/plugins/updater/https_client.hpp"
#include "framework/plugins/updater/updater_settings.hpp"

namespace till::framework::plugins::updater {

struct UpdaterOptions {
    // One more CA file to trust besides the system's store (for test feeds with
    // their own certificate); certificate checks always stay on.
    std::optional<std::filesystem::path> extra_ca_file;
    // Larger packages are refused; an announced larger length before any byte comes.
    std::uint64_t max_package_bytes = 512ull * 1024 * 1024;
    // Where the installer's private folder is made; empty for the system's
    // temporary directory at the time of the install.
    std::filesystem::path staging_root;
    // Versions that failed to start here again and again: a feed offering one of
    // them offers nothing.
    std::vector<SemanticVersion> refused_versions;
};

// A newer version offered by the feed for this platform.
struct Update {
    std::string current_version;
    std::string version;
    std::optional<std::string> date;
    std::optional<std::string> notes;
    std::string platform; // "<target>-<arch>", the feed's key of the package
    std::string download_url;
    std::string signature;   // standard base64 of the package's minisign signature file
    nlohmann::json raw_json; // the whole feed as it came
};

// A downloaded package whose signature verified against the configured key; only
// the updater makes one, so nothing else can be installed.
class VerifiedPackage {
public:
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    const std::string& version() const { return version_; }

private:
    friend class Updater;
    VerifiedPackage(std::vector<std::uint8_t> bytes, std::string version)
        : bytes_(std::move(bytes)),
          version_(std::move(version))
    {
    }

    std::vector<std::uint8_t> bytes_;
    std::string version_;
};

// The self-updater's engine. Its calls block and are safe from any thread, also at
// the same time; every failure is an UpdaterError with a text saying what failed.
class Updater {
public:
    // `product_name` is what a package's signature must name as its product. Throws
    // UpdaterError when the running version is not a semantic version or the extra CA
    // file cannot be read.
    Updater(UpdaterSettings settings, std::string_view product_name, std::string_view current_version,
        UpdaterOptions options = {});

    // The values of the endpoint placeholders "{{target}}" and "{{arch}}".
    static std::string_view target();
    static std::string_view arch();
    // "<target>-<arch>": the feed's key of this platform's package.
    static std::string this_platform();

    // Asks the endpoints in order until one answers. No update when the feed answers
    // 204 or names a version that is not newer than the running one.
    std::optional<Update> check() const;
    // Fetches the package and verifies its signature, which must name this product,
    // the offered version and this platform; progress goes to `on_chunk`.
    VerifiedPackage download(const Update& update, const ChunkCallback& on_chunk = {}) const;
    // Starts the installer and returns; ending the program is the caller's part.
    void install(const VerifiedPackage& package) const;
    void download_and_install(const Update& update, const ChunkCallback& on_chunk = {}) const;

private:
    std::optional<Update> check_endpoint(const std::string& address) const;

    UpdaterSettings settings_;
    std::string product_name_;
    SemanticVersion current_version_;
    UpdaterOptions options_;
    HttpsClient client_;
};

} // namespace till::framework::plugins::updater
