/*
 * Tests the store layer on disk. It covers where the data folder lies, which relative paths may
 * name a store, and how StoreRegistry gives one shared store per path. It then covers how a store
 * saves (by hand, after a delay, or when the registry goes), replaces its file whole, seals
 * access_token, and recovers from damaged files, unreadable tokens, odd file types, lost keys and
 * running out of descriptors. Each test builds a registry on the fixture's data folder, and a
 * second registry on the same folder stands for the till's next run.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/plugins/store/store.hpp"
#include "framework/plugins/store/store_error.hpp"
#include "framework/plugins/store/store_location.hpp"
#include "framework/plugins/store/store_registry.hpp"
#include "store_fixture.hpp"

namespace till::framework::plugins::store {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

// A signed-in user as plain JSON, used as an ordinary value that must never be sealed.
const json user = json::parse(R"({"userId":"u1","userName":"caja1","role":"seller","isActive":true,
                                  "metadata":{"club_id":"c7","username":"caja1"}})");
// Stored under access_token. Tests search the file for it, and for its middle part, to show it is
// not written in clear text.
const std::string token = "eyJhbGciOiJIUzI1NiJ9.c2Vzc2lvbi1vZi1jYWphMQ.sig";

// With auto_save empty, only an explicit save() writes the file.
StoreOptions manual_save()
{
    StoreOptions options;
    options.auto_save.reset();
    return options;
}

StoreOptions auto_save_after(std::chrono::milliseconds delay)
{
    StoreOptions options;
    options.auto_save = delay;
    return options;
}

// Answers 0 when stat fails. Because a save replaces the file, an unchanged inode shows that no
// further save happened.
ino_t inode_of(const std::filesystem::path& file)
{
    struct stat info { };
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Polls every 5 ms and answers false once the limit, 5 s by default, has passed without the file
// appearing.
bool wait_for_file(const std::filesystem::path& file, std::chrono::milliseconds limit = 5000ms)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

using StoreLocationTest = testing::StoreFixture;

TEST_F(StoreLocationTest, DataFolderFollowsXdgDataHomeThenHome)
{
    EXPECT_EQ(data_dir, root / testing::identifier);
    // HOME is kept here so it can be restored; "/" stands in when it is unset.
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "/";
    ::setenv("XDG_DATA_HOME", "relative/dir", 1);
    ::setenv("HOME", root.c_str(), 1);
    // A relative XDG_DATA_HOME is ignored just as an unset one is, and $HOME/.local/share is used
    // instead.
    EXPECT_EQ(app_data_dir(testing::identifier), root / ".local/share" / testing::identifier);
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(app_data_dir(testing::identifier), root / ".local/share" / testing::identifier);
    ::setenv("HOME", home.c_str(), 1);
}

struct PathCase {
    const char* given;
    const char* resolved; // nullptr: refused
};

class StorePaths : public ::testing::TestWithParam<PathCase> { };

TEST_P(StorePaths, StayInsideTheDataFolder)
{
    if (GetParam().resolved != nullptr) {
        EXPECT_EQ(store_relative_path(GetParam().given), GetParam().resolved);
    } else {
        EXPECT_THROW(store_relative_path(GetParam().given), StoreError) << GetParam().given;
    }
}

// "./", "//" and "." parts are removed. Absolute paths, any climb out through "..", "", ".", a
// trailing slash, store.key, and webview or anything under it are all refused. webview2 and
// caches/webview pass, so the reserved names are matched only as whole first parts.
INSTANTIATE_TEST_SUITE_P(Paths, StorePaths,
    ::testing::Values(PathCase{"store.bin", "store.bin"}, PathCase{"./store.bin", "store.bin"},
        PathCase{"caches/tv.json", "caches/tv.json"}, PathCase{"caches//./tv.json", "caches/tv.json"},
        PathCase{"/etc/passwd", nullptr}, PathCase{"/tmp/store.bin", nullptr}, PathCase{"../store.bin", nullptr},
        PathCase{"caches/../../store.bin", nullptr}, PathCase{"caches/../store.bin", nullptr}, PathCase{"..", nullptr},
        PathCase{"", nullptr}, PathCase{".", nullptr}, PathCase{"caches/", nullptr}, PathCase{"store.key", nullptr},
        PathCase{"./store.key", nullptr}, PathCase{"webview", nullptr}, PathCase{"./webview", nullptr},
        PathCase{"webview/localstorage/orvane_localhost_0.localstorage", nullptr},
        PathCase{"webview//./storage/salt", nullptr}, PathCase{"webview2", "webview2"},
        PathCase{"caches/webview", "caches/webview"}));

using StoreRegistryTest = testing::StoreFixture;

TEST_F(StoreRegistryTest, OnePathIsOneStoreForEveryCaller)
{
    StoreRegistry registry(data_dir, keyring());
    const auto id = registry.load("store.bin", {});
    EXPECT_EQ(registry.load("store.bin", manual_save()), id);
    // "./store.bin" names the same store, and the options of later loads do not matter.
    EXPECT_EQ(registry.load("./store.bin", {}), id);
    EXPECT_EQ(registry.find("store.bin"), id);
    EXPECT_NE(registry.load("other.bin", {}), id);
    EXPECT_EQ(registry.find("never.bin"), std::nullopt);
    registry.store(id)->set("user", user);
    // A value set through one handle is seen through the handle of any later load of the path.
    EXPECT_EQ(registry.store(registry.load("store.bin", {}))->get("user"), user);
    EXPECT_THROW(registry.store(12345), StoreError);
}

TEST_F(StoreRegistryTest, RefusesPathsThatLeaveTheDataFolder)
{
    StoreRegistry registry(data_dir, keyring());
    for (const auto* path : {"../escape.bin", "/tmp/escape.bin", "a/../../escape.bin"}) {
        EXPECT_THROW(registry.load(path, {}), StoreError) << path;
        EXPECT_THROW(registry.find(path), StoreError) << path;
    }
    // Nothing was created outside the data folder by the refused loads.
    EXPECT_FALSE(std::filesystem::exists(root / "escape.bin"));
}

TEST_F(StoreRegistryTest, DataFolderAndFilesAreTheUsersAlone)
{
    std::filesystem::permissions(root, std::filesystem::perms(0755)); // as ~/.local/share usually is
    // First as the store makes the folder, then as the web view leaves it before.
    for (const bool made_before : {false, true}) {
        std::filesystem::remove_all(data_dir);
        if (made_before) {
            std::filesystem::create_directories(data_dir / "webview");
            std::filesystem::permissions(data_dir, std::filesystem::perms(0755));
        }
        {
            StoreRegistry registry(data_dir, keyring());
            const auto store = registry.store(registry.load("store.bin", manual_save()));
            store->set("access_token", token);
            store->save();
        }
        EXPECT_EQ(mode_of(data_dir), 0700u) << made_before;
        EXPECT_EQ(mode_of(data_dir / "store.bin"), 0600u);
        EXPECT_EQ(mode_of(data_dir / "store.key"), 0600u);
        // Only the store's own folder is tightened: root keeps the 0755 set above.
        EXPECT_EQ(mode_of(root), 0755u); // the folders above are not the store's
    }
}

TEST_F(StoreRegistryTest, TokenIsNotClearTextYetEveryLaterRunReadsIt)
{
    const json settings = {{"printer", {{"enabled", true}, {"device", "TM-T20"}, {"unit", "mm"}, {"width", 80}}}};
    {
        StoreRegistry registry(data_dir, keyring());
        const auto store = registry.store(registry.load("store.bin", {}));
        store->set("user", user);
        store->set("access_token", token);
        store->set("settings", settings);
    }
    const auto text = read_text(data_dir / "store.bin");
    EXPECT_EQ(text.find(token), std::string::npos);
    EXPECT_EQ(text.find("c2Vzc2lvbi1vZi1jYWphMQ"), std::string::npos);
    const auto stored = json::parse(text);
    EXPECT_EQ(stored["settings"], settings); // the other keys stay plain JSON
    EXPECT_EQ(stored["user"], user);

    // A second registry is the next run: it reopens the token with the key left in store.key.
    StoreRegistry next_run(data_dir, keyring());
    const auto store = next_run.store(next_run.load("store.bin", {}));
    EXPECT_EQ(store->get("access_token"), json(token));
    EXPECT_EQ(store->get("user"), user);
}

TEST_F(StoreRegistryTest, AutomaticSaveLandsOnceAfterABurst)
{
    constexpr auto delay = 300ms;
    StoreRegistry registry(data_dir, keyring());
    const auto store = registry.store(registry.load("store.bin", auto_save_after(delay)));
    for (int change = 0; change < 50; ++change) {
        store->set("counter", change);
    }
    // 50 sets fall well inside the 300 ms delay, so nothing is on disk yet.
    EXPECT_FALSE(std::filesystem::exists(data_dir / "store.bin"));
    ASSERT_TRUE(wait_for_file(data_dir / "store.bin"));
    const auto first_write = inode_of(data_dir / "store.bin");
    std::this_thread::sleep_for(3 * delay);
    // After three more delays the inode is the same, so the burst produced one write, holding the
    // last value, 49.
    EXPECT_EQ(inode_of(data_dir / "store.bin"), first_write); // no second write
    EXPECT_EQ(json::parse(read_text(data_dir / "store.bin"))["counter"], 49);
}

TEST_F(StoreRegistryTest, EveryChangeStartsTheDelayAgain)
{
    constexpr auto delay = 500ms;
    StoreRegistry registry(data_dir, keyring());
    const auto store = registry.store(registry.load("store.bin", auto_save_after(delay)));
    // Each set comes 50 ms after the last; 12 of them take 600 ms, more than the 500 ms delay.
    for (int change = 0; change < 12; ++change) { // 600 ms in all, longer than the delay
        store->set("counter", change);
        std::this_thread::sleep_for(50ms);
    }
    // No file yet, because every set restarts the delay: the earliest write is 500 ms after the
    // last set, not after the first.
    EXPECT_FALSE(std::filesystem::exists(data_dir / "store.bin"));
    ASSERT_TRUE(wait_for_file(data_dir / "store.bin"));
    EXPECT_EQ(json::parse(read_text(data_dir / "store.bin"))["counter"], 11);
}

TEST_F(StoreRegistryTest, SavesByItselfWithoutOptions)
{
    StoreRegistry registry(data_dir, keyring());
    // Empty options still save by themselves, after default_auto_save_delay.
    registry.store(registry.load("store.bin", {}))->set("user", user);
    ASSERT_TRUE(wait_for_file(data_dir / "store.bin"));
    EXPECT_EQ(json::parse(read_text(data_dir / "store.bin"))["user"], user);
}

TEST_F(StoreRegistryTest, PendingChangesAreSavedWhenTheRegistryGoes)
{
    {
        StoreRegistry registry(data_dir, keyring());
        // A 60 s delay never fires during the test; the registry's destruction at the block's end
        // writes the pending change.
        registry.store(registry.load("store.bin", auto_save_after(60s)))->set("user", user);
    }
    EXPECT_EQ(json::parse(read_text(data_dir / "store.bin"))["user"], user);
}

TEST_F(StoreRegistryTest, WithoutAutoSaveOnlySaveWrites)
{
    StoreRegistry registry(data_dir, keyring());
    const auto store = registry.store(registry.load("store.bin", manual_save()));
    store->set("user", user);
    // Well past any short delay, and still nothing is written.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(std::filesystem::exists(data_dir / "store.bin"));
    store->save();
    EXPECT_EQ(json::parse(read_text(data_dir / "store.bin"))["user"], user);
}

TEST_F(StoreRegistryTest, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
    StoreRegistry registry(data_dir, keyring());
    const auto store = registry.store(registry.load("store.bin", manual_save()));
    store->set("settings", {{"version", 1}});
    store->save();
    // A second name for the old file: an in-place rewrite would change it too.
    std::filesystem::create_hard_link(data_dir / "store.bin", root / "old.bin");
    store->set("settings", {{"version", 2}});
    store->save();
    EXPECT_EQ(json::parse(read_text(root / "old.bin"))["settings"]["version"], 1);
    EXPECT_EQ(json::parse(read_text(data_dir / "store.bin"))["settings"]["version"], 2);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    // Only store.bin is left: no temporary file, and no store.key either, since no token was
    // sealed.
    EXPECT_EQ(names, (std::vector<std::string>{"store.bin"}));
}

TEST_F(StoreRegistryTest, LoadingClearsTheTemporaryFilesOfAWriterKilledMidSave)
{
    std::filesystem::create_directories(data_dir);
    write_text(data_dir / "store.bin", json{{"user", user}}.dump());
    // Leftovers are a dot, the file name, a dot and six letters or digits, and loading removes
    // them.
    for (const auto* leftover : {".store.bin.a1B2c3", ".store.bin.zZ09xy"}) {
        write_text(data_dir / leftover, R"({"user": {"us)");
    }
    for (const auto* other :
        {".store.bin.longer-name", ".store.bin.notmp!", ".other.bin.a1B2c3", "store.bin.damaged-20250101T000000Z"}) {
        write_text(data_dir / other, "not a leftover of store.bin");
    }
    StoreRegistry registry(data_dir, keyring());
    EXPECT_EQ(registry.store(registry.load("store.bin", manual_save()))->get("user"), user);
    EXPECT_EQ(names_in(data_dir),
        (std::vector<std::string>{".other.bin.a1B2c3", ".store.bin.longer-name", ".store.bin.notmp!", "store.bin",
            "store.bin.damaged-20250101T000000Z"}));
}

TEST_F(StoreRegistryTest, FailedSaveIsReportedAndKeepsTheValues)
{
    StoreRegistry registry(data_dir, keyring());
    const auto store = registry.store(registry.load("caches/tv.json", manual_save()));
    // A file named caches where the store's folder must go makes the save fail.
    write_text(data_dir / "caches", "a file where the folder should be");
    store->set("user", user);
    EXPECT_THROW(store->save(), StoreError);
    // The failed save throws but keeps the value in memory, so a later save can still write it.
    EXPECT_EQ(store->get("user"), user);
}

struct DamageCase {
    const char* name;
    const char* contents;
};

class DamagedFile : public testing::StoreFixture, public ::testing::WithParamInterface<DamageCase> { };

TEST_P(DamagedFile, IsKeptAsideAndTheStoreStartsFromItsDefaults)
{
    const auto file = data_dir / "store.bin";
    std::filesystem::create_directories(data_dir);
    // A cut-short file, an empty file and JSON that is not an object are all treated as damage.
    write_text(file, GetParam().contents);
    StoreOptions options = manual_save();
    options.defaults = {{"settings", {{"printer", {{"enabled", false}}}}}};
    StoreRegistry registry(data_dir, keyring());
    const auto store = registry.store(registry.load("store.bin", options));
    EXPECT_EQ(
        store->entries(), (std::vector<std::pair<std::string, json>>{{"settings", options.defaults["settings"]}}));

    const auto aside = kept_aside(file);
    ASSERT_EQ(aside.size(), 1u);
    // 8 date digits, T, 6 time digits and Z: the UTC form that utc_stamp also builds.
    EXPECT_THAT(aside[0].filename().string(), ::testing::MatchesRegex(R"(store\.bin\.damaged-[0-9]{8}T[0-9]{6}Z)"));
    EXPECT_EQ(read_text(aside[0]), GetParam().contents);
    EXPECT_EQ(mode_of(aside[0]), 0600u);
    // The damaged file was moved, not copied: store.bin no longer exists until the next save.
    EXPECT_FALSE(std::filesystem::exists(file));

    store->set("user", user);
    store->save();
    EXPECT_EQ(json::parse(read_text(file))["user"], user);
    // The next save writes a fresh store.bin and leaves the copy kept aside untouched.
    EXPECT_EQ(read_text(aside[0]), GetParam().contents);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFile,
    ::testing::Values(DamageCase{"cut_short", R"({"user": {"userId": "u1")"}, DamageCase{"empty", ""},
        DamageCase{"not_an_object", R"([1, 2, 3])"}),
    [](const auto& damage) { return std::string(damage.param.name); });

class UnreadableToken : public testing::StoreFixture, public ::testing::WithParamInterface<DamageCase> { };

// The token is the one value the store cannot do without a key for; losing it costs a
// sign-in, losing the settings beside it costs every print of the shift.
TEST_P(UnreadableToken, IsLeftOutAndEveryOtherValueStands)
{
    const auto file = data_dir / "store.bin";
    std::filesystem::create_directories(data_dir);
    const json settings = {{"printer", {{"enabled", true}, {"device", "Caja"}, {"width", 80}}}};
    // Each case's access_token gets user and settings added beside it, so only the token is
    // unreadable.
    auto contents = json::parse(GetParam().contents);
    contents["user"] = user;
    contents["settings"] = settings;
    write_text(file, contents.dump());
    {
        StoreRegistry registry(data_dir, keyring());
        const auto store = registry.store(registry.load("store.bin", manual_save()));
        // Entries come sorted by key and without the token: settings, then user.
        EXPECT_EQ(
            store->entries(), (std::vector<std::pair<std::string, json>>{{"settings", settings}, {"user", user}}));
        // An unreadable token is not damage: nothing is kept aside.
        EXPECT_TRUE(kept_aside(file).empty());
        // The load leaves the file exactly as written.
        EXPECT_EQ(read_text(file), contents.dump()); // reading changes nothing on disk

        store->set("access_token", token);
        // A new token sealed over the bad one opens in the next run.
        store->save();
    }
    StoreRegistry next_run(data_dir, keyring());
    const auto store = next_run.store(next_run.load("store.bin", {}));
    EXPECT_EQ(store->get("access_token"), json(token));
    EXPECT_EQ(store->get("settings"), settings);
}

// The cases hold a value without the sealed prefix, a non-string, text after the prefix that is
// not base64, one too short, and one the test names as sealed under a key long gone.
INSTANTIATE_TEST_SUITE_P(Tokens, UnreadableToken,
    ::testing::Values(DamageCase{"in_clear", R"({"access_token": "eyJhbGciOiJIUzI1NiJ9"})"},
        DamageCase{"not_text", R"({"access_token": {"a": 1}})"},
        DamageCase{"not_base64", R"({"access_token": "secretbox:!!!"})"},
        DamageCase{"too_short", R"({"access_token": "secretbox:AAAA"})"},
        DamageCase{"under_a_key_long_gone",
            R"({"access_token": "secretbox:0000000000000000000000000000000000000000000000000000000000000000"})"}),
    [](const auto& damage) { return std::string(damage.param.name); });

TEST_F(StoreRegistryTest, WhatIsNotAPlainFileIsKeptAsideUnfollowed)
{
    std::filesystem::create_directories(data_dir);
    const auto elsewhere = root / "elsewhere.bin";
    write_text(elsewhere, json{{"user", user}}.dump());
    struct Case {
        const char* path;
        std::function<void(const std::filesystem::path&)> make;
        // Type the set-aside entry must have, read with symlink_status so that a link is seen as
        // itself and not as its target.
        std::filesystem::file_type kept_as;
    };
    const std::vector<Case> cases{
        {"folder.bin", [](const auto& at) { std::filesystem::create_directory(at); },
            std::filesystem::file_type::directory},
        // Opened without care, a FIFO would hold the load until a writer came.
        {"fifo.bin", [](const auto& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
            std::filesystem::file_type::fifo},
        {"link.bin", [&](const auto& at) { std::filesystem::create_symlink(elsewhere, at); },
            std::filesystem::file_type::symlink},
    };
    StoreRegistry registry(data_dir, keyring());
    for (const auto& [path, make, kept_as] : cases) {
        make(data_dir / path);
        // Each odd entry is renamed aside without being opened or followed, and the store starts
        // empty.
        const auto store = registry.store(registry.load(path, manual_save()));
        EXPECT_EQ(store->length(), 0u) << path;
        const auto aside = kept_aside(data_dir / path);
        ASSERT_EQ(aside.size(), 1u) << path;
        EXPECT_EQ(std::filesystem::symlink_status(aside[0]).type(), kept_as) << path;
    }
    // The folder kept aside gets mode 0700.
    EXPECT_EQ(mode_of(kept_aside(data_dir / "folder.bin").at(0)), 0700u);
    // The link's target outside the data folder was neither read into the store nor moved.
    EXPECT_EQ(json::parse(read_text(elsewhere))["user"], user);
}

std::string utc_stamp(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    std::array<char, 32> text{};
    // strftime returns the number of characters it wrote, which here sets the string's length; the
    // form is YYYYMMDDTHHMMSSZ in UTC.
    return {text.data(), std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &parts)};
}

TEST_F(StoreRegistryTest, AFileKeptAsideIsNeverWrittenOver)
{
    const auto file = data_dir / "store.bin";
    std::filesystem::create_directories(data_dir);
    // The names of this second and the next are taken: the damaged files of this
    // test must find others.
    std::vector<std::filesystem::path> taken;
    const auto now = std::chrono::system_clock::now();
    // Occupies the names for this second and the next two, so that the three loads below, which
    // run within them, must pick other names.
    for (const auto when : {now, now + 1s, now + 2s}) {
        taken.push_back(data_dir / ("store.bin.damaged-" + utc_stamp(when)));
        write_text(taken.back(), "taken " + taken.back().filename().string());
    }
    std::set<std::string> damaged;
    for (int round = 0; round < 3; ++round) {
        damaged.insert("{damaged " + std::to_string(round));
        write_text(file, "{damaged " + std::to_string(round));
        // A registry that lives only for this statement: the load alone sets the damaged file
        // aside.
        StoreRegistry(data_dir, keyring()).load("store.bin", {});
    }
    for (const auto& name : taken) {
        EXPECT_EQ(read_text(name), "taken " + name.filename().string());
    }
    std::set<std::string> kept;
    for (const auto& aside : kept_aside(file)) {
        kept.insert(read_text(aside));
    }
    for (const auto& name : taken) {
        kept.erase("taken " + name.filename().string());
    }
    // Once the three taken files are removed, what is left is exactly the three damaged contents,
    // so each was kept under a name of its own.
    EXPECT_EQ(kept, damaged);
}

TEST_F(StoreRegistryTest, ATokenThatDoesNotOpenIsLeftOutAndTheRestOfTheFileStands)
{
    const auto file = data_dir / "store.bin";
    {
        StoreRegistry registry(data_dir, keyring());
        const auto store = registry.store(registry.load("store.bin", manual_save()));
        store->set("access_token", token);
        store->set("user", user);
        store->save();
    }
    const auto stored = json::parse(read_text(file));
    auto sealed = stored["access_token"].get<std::string>();
    // Swaps A and B at the third character from the end, so the sealed value no longer opens under
    // the key.
    sealed[sealed.size() - 3] = sealed[sealed.size() - 3] == 'A' ? 'B' : 'A';
    auto tampered = stored;
    tampered["access_token"] = sealed;
    write_text(file, tampered.dump());
    {
        StoreRegistry registry(data_dir, keyring());
        const auto store = registry.store(registry.load("store.bin", {}));
        EXPECT_EQ(store->entries(), (std::vector<std::pair<std::string, json>>{{"user", user}}));
    }
    // The bad token was dropped and user kept, with nothing set aside.
    EXPECT_TRUE(kept_aside(file).empty());

    // Sealed under a key this user no longer has.
    write_text(file, stored.dump());
    // With store.key gone, this run makes a new key, which cannot open a token sealed under the
    // old one.
    std::filesystem::remove(data_dir / "store.key");
    StoreRegistry registry(data_dir, keyring());
    const auto store = registry.store(registry.load("store.bin", {}));
    EXPECT_EQ(store->entries(), (std::vector<std::pair<std::string, json>>{{"user", user}}));
    EXPECT_TRUE(kept_aside(file).empty());
}

TEST_F(StoreRegistryTest, AKeyFileThatHoldsNoKeyIsKeptAsideForANewOne)
{
    std::filesystem::create_directories(data_dir);
    // Five bytes cannot be a key, so the store must set this file aside.
    write_text(data_dir / "store.key", "short");
    {
        StoreRegistry registry(data_dir, keyring());
        const auto store = registry.store(registry.load("store.bin", manual_save()));
        store->set("access_token", token);
        store->save();
    }
    const auto aside = kept_aside(data_dir / "store.key");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read_text(aside[0]), "short");
    // The new key file holds 32 bytes, the key's size.
    EXPECT_EQ(read_text(data_dir / "store.key").size(), 32u);
    EXPECT_EQ(mode_of(data_dir / "store.key"), 0600u);
    StoreRegistry next_run(data_dir, keyring());
    EXPECT_EQ(next_run.store(next_run.load("store.bin", {}))->get("access_token"), json(token));
}

TEST_F(StoreRegistryTest, RunningOutOfDescriptorsIsReportedAndMovesNothing)
{
    const auto file = data_dir / "store.bin";
    {
        StoreRegistry registry(data_dir, keyring());
        const auto store = registry.store(registry.load("store.bin", manual_save()));
        store->set("user", user);
        store->save();
    }
    const auto good = read_text(file);
    // Exits 0 when the load failed with a plain StoreError, as a fault of the process.
    const auto load_without_descriptors = [this] {
        // From here on every open fails for want of a descriptor.
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // open returns the lowest free descriptor, say 5 when 0 to 4 are in use. A limit of 5 then
        // admits only 0 to 4, so every later open fails, the /dev/null one being already over it.
        limit.rlim_cur = static_cast<rlim_t>(::open("/dev/null", O_RDONLY));
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            // Exit 3 means the limit could not be set. In the lines below, 2 means the load
            // reported the file as damaged, 0 means any other StoreError, and 1 means it did not
            // throw.
            std::_Exit(3);
        }
        try {
            StoreRegistry(data_dir, keyring()).load("store.bin", {});
        } catch (const DamagedFileError&) {
            std::_Exit(2);
        } catch (const StoreError&) {
            std::_Exit(0);
        }
        std::_Exit(1);
    };
    // EXPECT_EXIT runs the lambda in a child process, so the lowered limit never reaches the test
    // process.
    EXPECT_EXIT(load_without_descriptors(), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(kept_aside(file).empty());
    // The failed load neither set the file aside nor changed it.
    EXPECT_EQ(read_text(file), good);
}

TEST_F(StoreRegistryTest, ReloadOfADamagedFileKeepsItAsideAndTheValuesInMemory)
{
    const auto file = data_dir / "store.bin";
    StoreRegistry registry(data_dir, keyring());
    const auto store = registry.store(registry.load("store.bin", auto_save_after(20ms)));
    store->set("user", user);
    ASSERT_TRUE(wait_for_file(file));
    write_text(file, "{broken");
    // The reload finds a damaged file: it sets it aside and keeps the values in memory rather than
    // emptying the store.
    store->reload();
    EXPECT_EQ(store->get("user"), user);
    ASSERT_EQ(kept_aside(file).size(), 1u);
    EXPECT_EQ(read_text(kept_aside(file)[0]), "{broken");
    // The 20 ms automatic save then writes the last good values back under the file's name.
    ASSERT_TRUE(wait_for_file(file)); // the last good values take the damaged file's place
    EXPECT_EQ(json::parse(read_text(file))["user"], user);
}

TEST_F(StoreRegistryTest, ReloadReadsWhatAnotherWriterLeft)
{
    StoreRegistry registry(data_dir, keyring());
    const auto store = registry.store(registry.load("store.bin", manual_save()));
    store->set("user", user);
    std::filesystem::create_directories(data_dir);
    write_text(data_dir / "store.bin", R"({"settings": {"printer": {"width": 58}}})");
    // reload replaces memory with the file's contents, so the unsaved user is gone.
    store->reload();
    EXPECT_FALSE(store->has("user"));
    EXPECT_EQ(store->get("settings"), json::parse(R"({"printer": {"width": 58}})"));
}

TEST_F(StoreRegistryTest, DefaultsFillMissingKeysAndComeBackOnReset)
{
    std::filesystem::create_directories(data_dir);
    write_text(data_dir / "store.bin", R"({"b": "from the file"})");
    StoreOptions options = manual_save();
    options.defaults = {{"a", 1}, {"b", "default"}};
    StoreRegistry registry(data_dir, keyring());
    const auto store = registry.store(registry.load("store.bin", options));
    EXPECT_EQ(store->get("a"), json(1));
    // Defaults fill only keys the file lacks: a comes from the defaults, b from the file.
    EXPECT_EQ(store->get("b"), json("from the file"));
    store->set("c", true);
    store->reset();
    // reset gives exactly the defaults: c is dropped and b goes back to its default value.
    EXPECT_EQ(store->entries(), (std::vector<std::pair<std::string, json>>{{"a", 1}, {"b", "default"}}));
    store->clear();
    // clear leaves the store empty; it does not bring the defaults back.
    EXPECT_EQ(store->length(), 0u);
}

TEST_F(StoreRegistryTest, KeysValuesAndEntriesAgree)
{
    StoreRegistry registry(data_dir, keyring());
    const auto store = registry.store(registry.load("store.bin", manual_save()));
    store->set("user", user);
    store->set("access_token", token);
    // keys and values follow key order, access_token before user, whatever the order of the sets.
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"access_token", "user"}));
    EXPECT_EQ(store->values(), (std::vector<json>{token, user}));
    EXPECT_EQ(store->length(), 2u);
    // erase answers whether the key was there, so a second erase answers false.
    EXPECT_TRUE(store->erase("access_token"));
    EXPECT_FALSE(store->erase("access_token"));
    EXPECT_FALSE(store->has("access_token"));
    EXPECT_EQ(store->get("access_token"), std::nullopt);
}

TEST_F(StoreRegistryTest, WindowsWritingAtOnceLoseNothing)
{
    constexpr int windows = 8;
    constexpr int writes = 200;
    {
        StoreRegistry registry(data_dir, keyring());
        // Declared after the registry, so these jthreads are joined before the registry is
        // destroyed and writes its final save.
        std::vector<std::jthread> threads;
        for (int window = 0; window < windows; ++window) {
            threads.emplace_back([&registry, window] {
                // Every thread loads the same path, so all of them share one store, saving after a
                // 0 ms delay.
                const auto store = registry.store(registry.load("store.bin", auto_save_after(0ms)));
                for (int write = 0; write < writes; ++write) {
                    store->set("window" + std::to_string(window), write);
                }
            });
        }
    }
    const auto stored = json::parse(read_text(data_dir / "store.bin"));
    // Eight keys, each holding 199, the last write of its thread: no write was lost to another
    // thread's save.
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(windows));
    for (const auto& [key, value] : stored.items()) {
        EXPECT_EQ(value, writes - 1) << key;
    }
}

} // namespace
} // namespace till::framework::plugins::store
