/*
 * Runs the self-update sequence. check fetches a JSON feed from the configured endpoints and picks
 * this platform's package when its version is newer and not refused. download fetches the package,
 * verifies its minisign signature and the release the signature names, and wraps the bytes in a
 * VerifiedPackage. install hands those bytes to the installer launcher. All network access goes
 * through the one HttpsClient member, built from the extra CA option.
 */
#include "framework/plugins/updater/updater.hpp"

#include <algorithm>
#include <chrono>

#include "framework/plugins/updater/endpoint_template.hpp"
#include "framework/plugins/updater/https_address.hpp"
#include "framework/plugins/updater/installer_launcher.hpp"
#include "framework/plugins/updater/signed_release.hpp"
#include "framework/plugins/updater/update_feed.hpp"
#include "framework/plugins/updater/updater_error.hpp"

namespace till::framework::plugins::updater {

namespace {

// The feed is capped at 1 MiB and 60 seconds; package downloads use the options' size cap and no
// time limit.
constexpr std::uint64_t max_feed_bytes = 1024 * 1024;
constexpr std::chrono::seconds feed_time_limit{60};

std::string status_failure(const std::string& what, const std::string& address, long status)
{
    return what + " at " + address + " answered with HTTP status " + std::to_string(status);
}

SemanticVersion running_version(std::string_view text)
{
    try {
        return SemanticVersion::parse(text);
    } catch (const std::invalid_argument& error) {
        throw UpdaterError(std::string("the running version is ") + error.what());
    }
}

} // namespace

// Members initialise in declaration order, so client_ reads options_ after it has been moved in;
// client_ must stay declared after options_.
Updater::Updater(
    UpdaterSettings settings, std::string_view product_name, std::string_view current_version, UpdaterOptions options)
    : settings_(std::move(settings)),
      product_name_(product_name),
      current_version_(running_version(current_version)),
      options_(std::move(options)),
      client_(options_.extra_ca_file)
{
}

// The build names the platform it compiles for.
std::string_view Updater::target() { return TILL_UPDATER_TARGET; }

std::string_view Updater::arch() { return TILL_UPDATER_ARCH; }

// The same text selects the feed's package and must appear as the platform in the signed trusted
// comment.
std::string Updater::this_platform() { return std::string(target()) + "-" + std::string(arch()); }

std::optional<Update> Updater::check() const
{
    // Every endpoint is expanded and checked before any request, so one non-https endpoint stops
    // the check even if an earlier one would have answered.
    const EndpointValues values{target(), arch(), current_version_.text()};
    std::vector<std::string> addresses;
    for (const auto& endpoint : settings_.endpoints) {
        addresses.push_back(expand_endpoint(endpoint, values));
        if (!is_https_address(addresses.back()))
            throw UpdaterError("The configured updater endpoint must use a secure protocol like `https`.");
    }

    // Endpoints are tried in order: an UpdaterError from any but the last moves on, and the last
    // one's is rethrown. A feed with no package for this platform also throws, so the next
    // endpoint is asked.
    for (std::size_t i = 0;; ++i) {
        try {
            return check_endpoint(addresses[i]);
        } catch (const UpdaterError&) {
            if (i + 1 == addresses.size())
                throw;
        }
    }
}

std::optional<Update> Updater::check_endpoint(const std::string& address) const
{
    const std::string what = "the update feed";
    const auto response = client_.get(address, {what, max_feed_bytes, feed_time_limit, {}});
    // 204 No Content means no update.
    if (response.status == 204)
        return std::nullopt;
    if (response.status != 200)
        throw UpdaterError(status_failure(what, address, response.status));

    auto feed = parse_update_feed({reinterpret_cast<const char*>(response.body.data()), response.body.size()});
    // With 1.2.0 running, a feed of 1.2.0 offers nothing, while 1.3.0-rc.1 is newer, since by
    // precedence a pre-release of 1.3.0 ranks above 1.2.0.
    if (feed.version <= current_version_ || std::ranges::count(options_.refused_versions, feed.version) > 0)
        return std::nullopt;
    const auto platform = this_platform();
    const auto package = feed.platforms.find(platform);
    if (package == feed.platforms.end())
        throw UpdaterError("the update feed offers version " + feed.version.text() + " but no package for " + platform);
    return Update{current_version_.text(), feed.version.text(), std::move(feed.date), std::move(feed.notes), platform,
        package->second.url, package->second.signature, std::move(feed.raw)};
}

VerifiedPackage Updater::download(const Update& update, const ChunkCallback& on_chunk) const
{
    const std::string what = "the update package";
    // A zero time limit means none, so large packages on slow links are not cut off.
    auto response
        = client_.get(update.download_url, {what, options_.max_package_bytes, std::chrono::seconds{0}, on_chunk});
    if (response.status != 200)
        throw UpdaterError(status_failure(what, update.download_url, response.status));
    // verify runs first because the trusted comment can be relied on only after its global
    // signature has checked.
    const auto trusted_comment = settings_.public_key.verify(response.body, update.signature);
    check_signed_release(trusted_comment, {product_name_, update.version, this_platform()});
    // The only place a VerifiedPackage is made, after both the signature and the release name have
    // passed.
    return VerifiedPackage(std::move(response.body), update.version);
}

void Updater::install(const VerifiedPackage& package) const
{
    auto root = options_.staging_root;
    // An empty root is resolved at each install, not at construction.
    if (root.empty()) {
        std::error_code error;
        root = std::filesystem::temp_directory_path(error);
        if (error)
            throw UpdaterError("could not find the temporary directory for the installer: " + error.message());
    }
    launch_installer(package.bytes(), root);
}

void Updater::download_and_install(const Update& update, const ChunkCallback& on_chunk) const
{
    // The temporary VerifiedPackage lives until install returns.
    install(download(update, on_chunk));
}

} // namespace till::framework::plugins::updater
