/*
 * Drives Updater end to end against two local TestWebServer instances, one on HTTPS with a
 * self-signed certificate and one on plain HTTP. Keys come from minisign in a scratch folder, and
 * the package is a shell installer that records how it was started. The fixture's helpers publish
 * feeds and packages, sign them as the release script does, and turn check or install into texts.
 * Each test then compares offers, refusal messages and request counts. After every refusal,
 * expect_nothing_installed checks that staging stayed empty and that no installer left its marker.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "framework/plugins/updater/updater.hpp"
#include "framework/plugins/updater/updater_error.hpp"
#include "handles/file_descriptor.hpp"
#include "support/command_line.hpp"
#include "support/minisign_key_pair.hpp"
#include "support/scratch_directory.hpp"
#include "support/test_web_server.hpp"

namespace till::framework::plugins::updater {
namespace {

using namespace till::framework::plugins::updater::testing;
using nlohmann::json;
using till::testing::ScratchDirectory;

// The configured feed address template; the updater fills in target, arch and the running version.
const std::string endpoint_path = "/update/velmora/orvane/{{target}}-{{arch}}/{{current_version}}";
// The template filled in for linux-x86_64 running 0.1.36. The server answers only exact paths, so
// any other expansion gets a 404.
const std::string feed_path = "/update/velmora/orvane/linux-x86_64/0.1.36";
const std::string package_path = "/packages/orvane-0.1.37.run";
// 64 KiB, which refusals print as "65536 bytes".
constexpr std::uint64_t package_limit = 64 * 1024;

std::string replaced(std::string text, const std::string& placeholder, const std::string& value)
{
    // The search resumes after the inserted value, so a value that contains the placeholder is not
    // replaced again and the loop ends.
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

bool wait_for_file(const std::filesystem::path& file)
{
    // Polls every 50 ms for up to 300 tries, about 15 seconds, which is longer than the
    // installer's own 10-second wait for go.
    for (int i = 0; i < 300; ++i) {
        if (std::filesystem::exists(file))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A feed and packages served over HTTPS on loopback, signed by keys minisign made.
class UpdaterOverHttps : public ::testing::Test {
protected:
    // Members are built in declaration order. The scratch folder comes first because the HTTPS
    // server writes its certificate there and the key pairs write their files there.
    ScratchDirectory scratch;
    TestWebServer server{scratch.path()};
    // Serves only to show that the updater never sends a request over plain HTTP; tests expect its
    // request count to stay at 0.
    TestWebServer plain_server{std::nullopt};
    // ours is the key the settings trust; theirs is a valid minisign key the updater must refuse.
    MinisignKeyPair ours{scratch.path(), "ours"};
    MinisignKeyPair theirs{scratch.path(), "theirs"};
    // The staging root given in options; SetUp creates it, and an empty staging folder after a
    // test means nothing was left behind.
    std::filesystem::path staging = scratch.path() / "staging";
    std::filesystem::path marker = scratch.path() / "installer-ran";
    std::filesystem::path go = scratch.path() / "go";
    // The comma expression in leaked first creates this empty file and then opens it. The
    // descriptor number is written into the installer script, so the installer can look for that
    // number among its own descriptors.
    std::filesystem::path leak_probe = scratch.path() / "leak-probe";
    // A descriptor of the test process opened without close-on-exec: the installer
    // must not inherit it.
    handles::FileDescriptor leaked{(write_file(leak_probe, ""), ::open(leak_probe.c_str(), O_RDONLY))};

    void SetUp() override { std::filesystem::create_directory(staging); }

    // The server's self-signed certificate is passed as the extra CA so TLS verification succeeds;
    // no versions are refused.
    UpdaterOptions options() const { return {server.certificate(), package_limit, staging, {}}; }

    Updater make_updater(
        std::vector<std::string> endpoints = {}, std::optional<UpdaterOptions> chosen = std::nullopt) const
    {
        // With no endpoints given, the single HTTPS template on the test server is used.
        if (endpoints.empty())
            endpoints.push_back(server.url(endpoint_path));
        const json section{{"endpoints", endpoints}, {"pubkey", ours.public_key_base64()}};
        // Every updater here runs version 0.1.36, which is why the feed is published at feed_path.
        return Updater(UpdaterSettings::from_json(section), "orvane", "0.1.36", chosen.value_or(options()));
    }

    // An installer that waits for the test to say "go" and then writes down how it
    // was started.
    std::string installer() const
    {
        // The script waits up to 200 × 0.05 s = 10 s for go. Field six of /proc/$$/stat is its
        // session id, which equals its pid only when it leads its session. It also records whether
        // the leaked descriptor number is open in its own process, where its three standard
        // streams point, and the modes of the script and its folder. It writes the marker as .part
        // and renames it, so wait_for_file never reads a half-written file.
        return replaced(replaced(replaced(R"sh(#!/bin/sh
i=0
while [ ! -e @GO@ ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
[ -e @GO@ ] && go=seen || go="timed out"
read -r pid comm state ppid pgrp session rest < /proc/$$/stat
[ "$session" = "$$" ] && leader=yes || leader=no
[ -e /proc/$$/fd/@LEAK@ ] && leak=yes || leak=no
stdin=$(readlink /proc/$$/fd/0) stdout=$(readlink /proc/$$/fd/1) stderr=$(readlink /proc/$$/fd/2)
printf 'go: %s\nsession leader: %s\nstdin: %s\nstdout: %s\nstderr: %s\nleaked descriptor: %s\nfile mode: %s\nfolder mode: %s\n' \
  "$go" "$leader" "$stdin" "$stdout" "$stderr" "$leak" "$(stat -c %a "$0")" "$(stat -c %a "$(dirname "$0")")" > @MARKER@.part
mv @MARKER@.part @MARKER@
)sh",
                                     "@GO@", quoted(go)),
                            "@MARKER@", quoted(marker)),
            "@LEAK@", std::to_string(leaked.get()));
    }

    // Signed as the signing script signs release 0.1.37 for this platform, unless told otherwise.
    std::string sign(const MinisignKeyPair& key, const std::string& contents,
        const std::string& release = "orvane 0.1.37 linux-x86_64", bool legacy = false) const
    {
        // The contents are written to one fixed file and signed there, so each call overwrites the
        // previous package-to-sign.
        const auto file = scratch.path() / "package-to-sign";
        write_file(file, contents);
        return key.sign(file, legacy, release);
    }

    json feed(const std::string& version, const std::string& url, const std::string& signature) const
    {
        // The extra Windows entry makes check pick this platform's entry out of several.
        return {{"version", version}, {"date", "2025-03-01T12:00:00Z"}, {"notes", "Correcciones"},
            {"platforms",
                {{"linux-x86_64", {{"url", url}, {"signature", signature}}},
                    {"windows-x86_64", {{"url", "https://x/y.exe"}, {"signature", "eA=="}}}}}};
    }

    // The feed that the deployment's signing script writes for the installer, signed
    // with our key.
    json script_signed_feed(const std::string& version, const std::string& platform, const std::string& notes) const
    {
        const auto package = scratch.path() / "orvane.run";
        write_file(package, installer());
        const auto feed_file = scratch.path() / "feed.json";
        // Runs the deployment's signing script with our secret key, then reads back the feed JSON
        // it writes, which carries the signature the script made.
        run_command(std::string(SIGN_UPDATE_SCRIPT) + " -k " + quoted(ours.secret_key_file()) + " -v " + quoted(version)
            + " -p " + quoted(platform) + " -u " + quoted(server.url(package_path)) + " -n " + quoted(notes) + " -o "
            + quoted(feed_file) + " " + quoted(package));
        return json::parse(read_file(feed_file));
    }

    void publish_feed(const json& document) { server.answer(feed_path, CannedAnswer::with(200, document.dump())); }

    // Publishes `served` at the package address with a feed naming `signature`.
    void publish(const std::string& served, const std::string& signature, const std::string& version = "0.1.37")
    {
        // The package is served as plain content, so its Content-Length is announced.
        server.answer(package_path, CannedAnswer::with(200, served));
        publish_feed(feed(version, server.url(package_path), signature));
    }

    // The same installer text is signed and served, so this feed passes every check.
    void publish_signed_installer() { publish(installer(), sign(ours, installer())); }

    // Checks and installs; answers the updater's refusal text.
    std::string install_refusal(const Updater& updater, const ChunkCallback& on_chunk = {})
    {
        // An installer started by mistake would not wait and would leave its marker.
        write_file(go, "");
        // check is outside the try, so a refusal of the feed itself throws out of this helper and
        // fails the test.
        const auto update = updater.check();
        if (!update)
            return "no update";
        try {
            updater.download_and_install(*update, on_chunk);
        } catch (const UpdaterError& error) {
            return error.what();
        }
        // Means download_and_install returned; the installer may still be running.
        return "installed";
    }

    void expect_nothing_installed() const
    {
        EXPECT_TRUE(std::filesystem::is_empty(staging));
        EXPECT_FALSE(std::filesystem::exists(marker));
    }

    // Answers "update", "no update" or the refusal text.
    std::string check_refusal(const Updater& updater) const
    {
        try {
            return updater.check() ? "update" : "no update";
        } catch (const UpdaterError& error) {
            return error.what();
        }
    }
};

TEST_F(UpdaterOverHttps, FindsNoUpdateWhenTheFeedOffersNothingNewer)
{
    const auto updater = make_updater();
    // An equal version, older ones, a prerelease of 0.1.36 and a build-metadata variant all rank
    // no higher than 0.1.36 in semantic precedence.
    for (const auto* version : {"0.1.36", "0.1.35", "0.0.99", "0.1.36-rc.1", "0.1.36+rebuild.2"}) {
        SCOPED_TRACE(version);
        publish_feed({{"version", version}, {"platforms", json::object()}});
        EXPECT_EQ(updater.check(), std::nullopt);
    }
    // Five checks made five requests, so no feed is reused between checks.
    EXPECT_EQ(server.requests(feed_path), 5);
}

TEST_F(UpdaterOverHttps, FindsNoUpdateWhenTheFeedAnswersNoContent)
{
    // 204 No Content is read as nothing to offer, not as a malformed feed.
    server.answer(feed_path, CannedAnswer::with(204));
    EXPECT_EQ(make_updater().check(), std::nullopt);
    EXPECT_EQ(server.requests(feed_path), 1);
}

TEST_F(UpdaterOverHttps, OffersEveryNewerVersion)
{
    const auto updater = make_updater();
    // A prerelease of 0.1.37 still ranks above 0.1.36. check does not examine the placeholder
    // signature.
    for (const auto* version : {"0.1.37", "0.1.37-rc.1", "0.2.0", "1.0.0"}) {
        SCOPED_TRACE(version);
        publish_feed(feed(version, server.url(package_path), "c2ln"));
        const auto update = updater.check();
        ASSERT_TRUE(update);
        EXPECT_EQ(update->version, version);
    }
}

TEST_F(UpdaterOverHttps, DescribesTheUpdateForThisPlatform)
{
    const auto document = feed("0.1.37", server.url(package_path), "c2lnbmF0dXJl");
    publish_feed(document);
    const auto update = make_updater().check();
    ASSERT_TRUE(update);
    EXPECT_EQ(update->current_version, "0.1.36");
    EXPECT_EQ(update->version, "0.1.37");
    EXPECT_EQ(update->date, "2025-03-01T12:00:00Z");
    EXPECT_EQ(update->notes, "Correcciones");
    EXPECT_EQ(update->platform, "linux-x86_64");
    EXPECT_EQ(update->download_url, server.url(package_path));
    EXPECT_EQ(update->signature, "c2lnbmF0dXJl");
    // raw_json is the whole published document, the other platform's entry included.
    EXPECT_EQ(update->raw_json, document);
}

TEST_F(UpdaterOverHttps, InstallsANewerSignedPackageAndReturnsWhileItRuns)
{
    publish_signed_installer();
    const auto updater = make_updater();
    const auto update = updater.check();
    ASSERT_TRUE(update);

    std::uint64_t received = 0;
    std::vector<std::optional<std::uint64_t>> announced;
    // Each call gets the size of one received chunk and the announced total length.
    updater.download_and_install(*update, [&](std::size_t chunk, std::optional<std::uint64_t> length) {
        received += chunk;
        announced.push_back(length);
    });
    // The installer waits for "go", so it cannot have finished unless install waited for it.
    EXPECT_FALSE(std::filesystem::exists(marker));
    write_file(go, "");

    ASSERT_TRUE(wait_for_file(marker));
    // The installer saw go, leads its own session, has all three standard streams on /dev/null and
    // did not inherit the leaked descriptor. It was staged with file mode 500 in a folder with
    // mode 700.
    EXPECT_EQ(read_file(marker),
        "go: seen\n"
        "session leader: yes\n"
        "stdin: /dev/null\n"
        "stdout: /dev/null\n"
        "stderr: /dev/null\n"
        "leaked descriptor: no\n"
        "file mode: 500\n"
        "folder mode: 700\n");
    EXPECT_EQ(received, installer().size());
    ASSERT_FALSE(announced.empty());
    // The body has a Content-Length, so every call reports the full size.
    for (const auto& length : announced)
        EXPECT_EQ(length, installer().size());
}

TEST_F(UpdaterOverHttps, InstallsAPackageDownloadedBefore)
{
    publish_signed_installer();
    const auto updater = make_updater();
    // download checks the signature and returns the package in memory; staging stays empty until
    // install.
    const auto package = updater.download(*updater.check());
    EXPECT_EQ(package.version(), "0.1.37");
    EXPECT_EQ(std::string(package.bytes().begin(), package.bytes().end()), installer());
    EXPECT_TRUE(std::filesystem::is_empty(staging));

    write_file(go, "");
    updater.install(package);
    ASSERT_TRUE(wait_for_file(marker));
}

TEST_F(UpdaterOverHttps, FollowsRedirectsThatStayOnHttps)
{
    publish_signed_installer();
    // A 301 for the feed and a 302 for the package, both to HTTPS addresses on the same server.
    server.answer("/moved-feed", CannedAnswer::redirect(301, server.url(feed_path)));
    server.answer("/moved-package", CannedAnswer::redirect(302, server.url(package_path)));
    publish_feed(feed("0.1.37", server.url("/moved-package"), sign(ours, installer())));

    write_file(go, "");
    const auto updater = make_updater({server.url("/moved-feed")});
    updater.download_and_install(*updater.check());
    ASSERT_TRUE(wait_for_file(marker));
}

TEST_F(UpdaterOverHttps, RefusesPackagesItCannotTrustAndRunsNothing)
{
    // Key ids as the updater prints them in its message.
    const auto key_id = [](const MinisignKeyPair& pair) {
        return MinisignKey::from_base64_key_file(pair.public_key_base64()).key_id_text();
    };
    const std::string plain_package_url = plain_server.url(package_path);
    // Each case arranges the servers and returns the refusal it expects. The cases run in order on
    // the same servers, and each publish replaces the previous feed.
    const std::vector<std::pair<std::string, std::function<std::string()>>> cases{
        {"a tampered package",
            [&] {
                // The signature covers installer(), but one more line is served.
                publish(installer() + "echo tampered\n", sign(ours, installer()));
                return "the update package does not match its signature";
            }},
        {"a signature by another key",
            [&] {
                publish(installer(), sign(theirs, installer()));
                return "the update was signed with key " + key_id(theirs) + ", not with the configured key "
                    + key_id(ours);
            }},
        {"another key's signature carrying our key id",
            [&] {
                // Carrying our key id, the signature passes the key check and then fails
                // verification over the bytes.
                publish(
                    installer(), signature_file::with_key_id_of(sign(theirs, installer()), ours.public_key_base64()));
                return "the update package does not match its signature";
            }},
        {"a legacy non-prehashed signature",
            [&] {
                // The legacy form uses the algorithm "Ed", which the updater refuses.
                publish(installer(), sign(ours, installer(), "orvane 0.1.37 linux-x86_64", true));
                return "the update signature uses the legacy non-prehashed algorithm \"Ed\"; only prehashed \"ED\" "
                       "signatures are accepted";
            }},
        {"an altered trusted comment",
            [&] {
                // The global signature still covers the original comment, so the changed comment
                // fails verification.
                publish(installer(), signature_file::with_trusted_comment(sign(ours, installer()), "version 9.9.9"));
                return "the trusted comment of the update signature does not verify";
            }},
        {"an old release replayed as a newer version",
            [&] {
                // A validly signed 0.1.30 offered as 9.9.9 is refused on its trusted comment.
                publish(installer(), sign(ours, installer(), "orvane 0.1.30 linux-x86_64"), "9.9.9");
                return "the update package is signed as version \"0.1.30\", not as the offered version 9.9.9";
            }},
        {"a release signed as another version than the feed offers",
            [&] {
                publish(installer(), sign(ours, installer()), "0.1.38");
                return "the update package is signed as version \"0.1.37\", not as the offered version 0.1.38";
            }},
        {"another platform's package",
            [&] {
                publish(installer(), sign(ours, installer(), "orvane 0.1.37 windows-x86_64"));
                return "the update package is signed for the platform \"windows-x86_64\", not for linux-x86_64";
            }},
        {"a signature that names no release",
            [&] {
                publish(installer(), sign(ours, installer(), "package orvane-0.1.37.run"));
                return "the update package is not signed as a release of orvane (its trusted comment is \"package "
                       "orvane-0.1.37.run\")";
            }},
        {"a signature that is no minisign file",
            [&] {
                // A base64 text that the updater cannot read as a minisign signature file.
                publish(installer(), "bm90IGEgc2lnbmF0dXJl");
                return "the update signature is not a base64 minisign signature file";
            }},
        {"a redirect to plain HTTP",
            [&] {
                plain_server.answer(package_path, CannedAnswer::with(200, installer()));
                // The redirect points to plain HTTP; the updater refuses it without following, so
                // plain_server gets no request.
                server.answer("/moved-package", CannedAnswer::redirect(302, plain_package_url));
                publish_feed(feed("0.1.37", server.url("/moved-package"), sign(ours, installer())));
                return "the update package was redirected to an address that does not use https: " + plain_package_url;
            }},
        {"a plain HTTP package address",
            [&] {
                plain_server.answer(package_path, CannedAnswer::with(200, installer()));
                publish_feed(feed("0.1.37", plain_package_url, sign(ours, installer())));
                return "the address of the update package must use https: " + plain_package_url;
            }},
        {"a missing package",
            [&] {
                // A path with no canned answer, so the server returns 404.
                publish_feed(feed("0.1.37", server.url("/packages/gone.run"), sign(ours, installer())));
                return "the update package at " + server.url("/packages/gone.run") + " answered with HTTP status 404";
            }},
    };
    for (const auto& [name, arrange] : cases) {
        SCOPED_TRACE(name);
        const auto expected = arrange();
        // A new updater for each case, so nothing carries over between cases.
        EXPECT_EQ(install_refusal(make_updater()), expected);
        expect_nothing_installed();
    }
    // No case reached plain_server, not even the two that name its address.
    EXPECT_EQ(plain_server.requests(), 0);
}

TEST_F(UpdaterOverHttps, RefusesAnAnnouncedOversizedPackageBeforeItsBody)
{
    publish_signed_installer();
    // Announces 100 × 65536 = 6,553,600 bytes, over the limit, so the package is refused on the
    // header before any chunk arrives.
    server.answer(package_path, CannedAnswer::announcing(100 * package_limit));
    int chunks = 0;
    EXPECT_EQ(install_refusal(make_updater(), [&](std::size_t, std::optional<std::uint64_t>) { ++chunks; }),
        "the update package is larger than the limit of 65536 bytes");
    EXPECT_EQ(chunks, 0);
    expect_nothing_installed();
}

TEST_F(UpdaterOverHttps, RefusesAnOversizedPackageOfUnannouncedLength)
{
    publish_signed_installer();
    // 4 × 65536 = 262,144 zeros sent in chunks with no length; the updater must stop reading once
    // it passes the limit.
    server.answer(package_path, CannedAnswer::streaming(4 * package_limit));
    std::uint64_t received = 0;
    EXPECT_EQ(install_refusal(make_updater(),
                  [&](std::size_t chunk, std::optional<std::uint64_t> length) {
                      received += chunk;
                      // Without a Content-Length the callback gets no total.
                      EXPECT_EQ(length, std::nullopt);
                  }),
        "the update package is larger than the limit of 65536 bytes");
    // No more than the limit reaches the callback.
    EXPECT_LE(received, package_limit);
    expect_nothing_installed();
}

TEST_F(UpdaterOverHttps, StartsAnInstallerWithoutAnInterpreterLineThroughTheShell)
{
    // Drops the "#!/bin/sh" line; the updater must still start the script, through the shell.
    const auto script = installer().substr(std::string("#!/bin/sh\n").size());
    publish(script, sign(ours, script));
    const auto updater = make_updater();
    write_file(go, "");
    updater.download_and_install(*updater.check());
    ASSERT_TRUE(wait_for_file(marker));
    // Only the first two recorded lines are compared.
    EXPECT_EQ(read_file(marker).substr(0, std::string("go: seen\nsession leader: yes\n").size()),
        "go: seen\nsession leader: yes\n");
}

TEST_F(UpdaterOverHttps, DoesNotOfferAVersionThatFailedToStartAgainAndAgain)
{
    publish_signed_installer();
    auto refusing = options();
    // 0.1.37 is newer than 0.1.36 but is in refused_versions, so check offers nothing.
    refusing.refused_versions = {SemanticVersion::parse("0.1.37")};
    EXPECT_EQ(check_refusal(make_updater({}, refusing)), "no update");

    // A newer version that is not in the list is offered.
    publish(installer(), sign(ours, installer(), "orvane 0.1.38 linux-x86_64"), "0.1.38");
    const auto update = make_updater({}, refusing).check();
    ASSERT_TRUE(update);
    EXPECT_EQ(update->version, "0.1.38");
}

TEST_F(UpdaterOverHttps, LeavesNothingBehindWhenTheInstallerCannotStart)
{
    publish_signed_installer();
    auto options_without_folder = options();
    // A staging root that does not exist makes the private folder fail; the error ends with the
    // system's text for the failure.
    options_without_folder.staging_root = scratch.path() / "missing";
    EXPECT_EQ(install_refusal(make_updater({}, options_without_folder)),
        "could not create a private folder for the installer in " + (scratch.path() / "missing").string()
            + ": No such file or directory");
    expect_nothing_installed();
}

TEST_F(UpdaterOverHttps, StopsAProgressCallbackFailureWithoutInstalling)
{
    publish_signed_installer();
    const auto updater = make_updater();
    const auto update = updater.check();
    // The callback's exception reaches the caller as std::runtime_error, not converted to
    // UpdaterError, and nothing is installed.
    EXPECT_THROW(updater.download_and_install(
                     *update, [](std::size_t, std::optional<std::uint64_t>) { throw std::runtime_error("page gone"); }),
        std::runtime_error);
    expect_nothing_installed();
}

TEST_F(UpdaterOverHttps, RefusesEndpointsThatAreNotHttps)
{
    const std::string refusal = "The configured updater endpoint must use a secure protocol like `https`.";
    const auto https = server.url(endpoint_path);
    const auto http = plain_server.url(endpoint_path);
    publish_feed(feed("0.1.37", server.url(package_path), "c2ln"));
    // Both servers serve a valid feed, so a request to either one would show in the counts.
    plain_server.answer(feed_path, CannedAnswer::with(200, feed("0.1.37", server.url(package_path), "c2ln").dump()));
    // An uppercase "HTTP" scheme, an address with no scheme, ftp and file are refused. One plain
    // address anywhere in the list refuses the check, even after an HTTPS endpoint.
    const std::vector<std::vector<std::string>> cases{
        {http},
        {"HTTP" + http.substr(4)},
        {http.substr(7)},
        {"ftp://127.0.0.1/feed"},
        {"file:///etc/passwd"},
        {https, http},
        {http, https},
    };
    for (const auto& endpoints : cases) {
        SCOPED_TRACE(endpoints.front());
        EXPECT_EQ(check_refusal(make_updater(endpoints)), refusal);
    }
    // The refusal comes before any request, so neither server saw one.
    EXPECT_EQ(server.requests(), 0);
    EXPECT_EQ(plain_server.requests(), 0);
}

TEST_F(UpdaterOverHttps, RefusesFeedsItCannotRead)
{
    const auto feed_url = server.url(feed_path);
    const auto plain_feed_url = plain_server.url(feed_path);
    // A feed without this platform's entry is refused even though its version is newer. A 302 to
    // itself loops until the cap of 10 redirects. An announced 2 MiB is over the feed limit of
    // 1,048,576 bytes.
    const std::vector<std::pair<CannedAnswer, std::string>> cases{
        {CannedAnswer::with(200, "<html>Bad gateway</html>"), "the update feed is malformed: it is not JSON"},
        {CannedAnswer::with(200), "the update feed is malformed: it is not JSON"},
        {CannedAnswer::with(200, R"({"version": "0.1.37"})"),
            "the update feed is malformed: \"platforms\" must be an object"},
        {CannedAnswer::with(200,
             R"({"version": "0.1.37", "platforms": {"windows-x86_64": {"url": "https://x/y", "signature": "eA=="}}})"),
            "the update feed offers version 0.1.37 but no package for linux-x86_64"},
        {CannedAnswer::with(500, "{}"), "the update feed at " + feed_url + " answered with HTTP status 500"},
        {CannedAnswer::with(404), "the update feed at " + feed_url + " answered with HTTP status 404"},
        {CannedAnswer::redirect(302, plain_feed_url),
            "the update feed was redirected to an address that does not use https: " + plain_feed_url},
        {CannedAnswer::redirect(302, feed_url),
            "could not fetch the update feed from " + feed_url + ": more than 10 redirects"},
        {CannedAnswer::announcing(2 * 1024 * 1024), "the update feed is larger than the limit of 1048576 bytes"},
    };
    for (const auto& [answer, refusal] : cases) {
        SCOPED_TRACE(refusal);
        server.answer(feed_path, answer);
        EXPECT_EQ(check_refusal(make_updater()), refusal);
    }
    EXPECT_EQ(plain_server.requests(), 0);
}

TEST_F(UpdaterOverHttps, KeepsCertificateChecksWithoutTheExtraCa)
{
    publish_feed(feed("0.1.37", server.url(package_path), "c2ln"));
    auto system_trust_only = options();
    // Only the system's trust store remains, and it does not hold the self-signed certificate.
    system_trust_only.extra_ca_file.reset();
    const auto refusal = check_refusal(make_updater({}, system_trust_only));
    EXPECT_TRUE(refusal.starts_with("could not fetch the update feed from " + server.url(feed_path) + ": ")) << refusal;
    EXPECT_NE(refusal.find("certificate"), std::string::npos) << refusal;
    // The TLS handshake fails before any request reaches the handler.
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(UpdaterOverHttps, TriesTheNextEndpointWhenOneFails)
{
    publish_feed(feed("0.1.37", server.url(package_path), "c2ln"));
    // The temporary server is destroyed at the end of this statement, so its port stops listening.
    // Replacing "http" with "https" gives an HTTPS address on that port.
    const auto unreachable = TestWebServer(std::nullopt).url("").replace(0, 4, "https");
    const auto update = make_updater({unreachable + endpoint_path, server.url(endpoint_path)}).check();
    ASSERT_TRUE(update);
    EXPECT_EQ(update->version, "0.1.37");

    // When every endpoint fails, the last failure is the answer.
    server.answer("/broken", CannedAnswer::with(500));
    // /broken answers 500 first and the unreachable endpoint fails after it, so the message names
    // the unreachable address, and /broken was asked exactly once.
    const auto refusal = check_refusal(make_updater({server.url("/broken"), unreachable + endpoint_path}));
    EXPECT_TRUE(refusal.starts_with("could not fetch the update feed from " + unreachable)) << refusal;
    EXPECT_EQ(server.requests("/broken"), 1);
}

TEST_F(UpdaterOverHttps, RefusesAnExtraCaFileWithoutCertificates)
{
    // A missing file and leak_probe, which is empty, both make the Updater constructor throw.
    for (const auto& file : {scratch.path() / "no-such.pem", leak_probe}) {
        auto bad = options();
        bad.extra_ca_file = file;
        try {
            make_updater({}, bad);
            ADD_FAILURE() << "accepted " << file;
        } catch (const UpdaterError& error) {
            EXPECT_EQ(error.what(), "the updater's extra CA file cannot be read: " + file.string());
        }
    }
}

TEST_F(UpdaterOverHttps, InstallsWhatTheDeploymentScriptSigned)
{
    server.answer(package_path, CannedAnswer::with(200, installer()));
    // The notes contain non-ASCII text, which must come through the script, the feed and the
    // updater unchanged.
    publish_feed(script_signed_feed("0.1.37", "linux-x86_64", "Corrección de impresión"));

    const auto updater = make_updater();
    const auto update = updater.check();
    ASSERT_TRUE(update);
    EXPECT_EQ(update->notes, "Corrección de impresión");
    write_file(go, "");
    updater.download_and_install(*update);
    ASSERT_TRUE(wait_for_file(marker));
}

TEST_F(UpdaterOverHttps, RefusesWhatTheDeploymentScriptSignedAsAnotherRelease)
{
    // A hostile feed re-labels a validly signed package: another version on offer, or
    // another platform's package under this platform's key.
    struct Case {
        const char* signed_version;
        const char* signed_platform;
        const char* offered_version;
        std::string refusal;
    };
    const Case cases[] = {
        {"0.1.30", "linux-x86_64", "9.9.9",
            "the update package is signed as version \"0.1.30\", not as the offered version 9.9.9"},
        {"0.1.37", "windows-x86_64", "0.1.37",
            "the update package is signed for the platform \"windows-x86_64\", not for linux-x86_64"},
    };
    server.answer(package_path, CannedAnswer::with(200, installer()));
    for (const auto& [signed_version, signed_platform, offered_version, refusal] : cases) {
        SCOPED_TRACE(refusal);
        // Each case signs one version and platform, then rewrites the feed's version or moves the
        // signed platform's entry under linux-x86_64, keeping the valid signature.
        auto relabelled = script_signed_feed(signed_version, signed_platform, "Notas");
        relabelled["version"] = offered_version;
        relabelled["platforms"] = {{"linux-x86_64", relabelled["platforms"][signed_platform]}};
        publish_feed(relabelled);
        EXPECT_EQ(install_refusal(make_updater()), refusal);
        expect_nothing_installed();
    }
}

TEST(Updater, RefusesARunningVersionThatIsNotSemantic)
{
    ScratchDirectory scratch;
    const MinisignKeyPair key(scratch.path(), "key");
    const auto settings
        = UpdaterSettings::from_json({{"endpoints", {"https://h/f"}}, {"pubkey", key.public_key_base64()}});
    // The constructor without options refuses "0.1", which has no patch number.
    EXPECT_THROW(Updater(settings, "orvane", "0.1"), UpdaterError);
}

TEST(Updater, NamesThisBuildsPlatform)
{
    // These expectations hold only on a Linux x86_64 build, the same platform that feed_path
    // assumes.
    EXPECT_EQ(Updater::target(), "linux");
    EXPECT_EQ(Updater::arch(), "x86_64");
    EXPECT_EQ(Updater::this_platform(), "linux-x86_64");
}

} // namespace
} // namespace till::framework::plugins::updater
