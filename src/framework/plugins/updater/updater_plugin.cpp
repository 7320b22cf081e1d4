/*
 * Exposes the updater to page script as four commands: check offers an update and gives it a
 * numeric id, download fetches and verifies its package under that id, install starts the verified
 * package's installer and ends the program, and download_and_install does both. An Offers store,
 * shared by pointer with every job, carries updates and packages from one call to the next, so
 * download needs the id a check returned, and install needs an earlier download under that id.
 * Each command's work runs through answer_on_pool, and progress events go back to page script
 * through the main thread.
 */
#include "framework/plugins/updater/updater_plugin.hpp"

#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>

#include "framework/calls/answer_on_pool.hpp"
#include "framework/calls/command_arguments.hpp"
#include "framework/calls/command_table.hpp"
#include "framework/plugins/updater/updater.hpp"
#include "framework/plugins/updater/updater_error.hpp"
#include "framework/runtime/main_thread.hpp"
#include "framework/runtime/work_in_hand.hpp"

namespace till::framework::plugins::updater {

namespace {

// The longest an install waits for work in hand to finish; after it the installer starts anyway,
// whatever wait_until_idle returned.
constexpr std::chrono::seconds work_in_hand_bound{30};

// Space-separated version texts; a text that is no version names none.
std::vector<SemanticVersion> versions_in(std::string_view list)
{
    std::vector<SemanticVersion> versions;
    std::istringstream words{std::string(list)};
    // Splits on whitespace; a word for which parse throws std::invalid_argument is dropped, so one
    // bad word does not cost the others, and a blank text gives an empty list.
    for (std::string word; words >> word;) {
        try {
            versions.push_back(SemanticVersion::parse(word));
        } catch (const std::invalid_argument&) {
        }
    }
    return versions;
}

nlohmann::json describe(int rid, const Update& update)
{
    // date and body become JSON null when the update carries none, so page script sees every key
    // each time; rid is the id it hands back to download or install.
    return {{"rid", rid}, {"currentVersion", update.current_version}, {"version", update.version},
        {"date", update.date ? nlohmann::json(*update.date) : nlohmann::json(nullptr)},
        {"body", update.notes ? nlohmann::json(*update.notes) : nlohmann::json(nullptr)}, {"rawJson", update.raw_json}};
}

// What page script holds between its calls: offered updates and verified packages.
class Offers {
public:
    // Ids start at 1 and only grow, so an id is never reused, even when a second check offers the
    // same version again.
    int add(Update update)
    {
        std::lock_guard lock(mutex_);
        updates_.emplace(next_, std::move(update));
        return next_++;
    }
    // Returns a copy taken under the lock, so the caller works on it after the lock is released;
    // an unknown id is refused with an UpdaterError.
    Update update(int rid) const
    {
        std::lock_guard lock(mutex_);
        const auto it = updates_.find(rid);
        if (it == updates_.end())
            throw UpdaterError("no update with the id " + std::to_string(rid));
        return it->second;
    }
    // A second download under the same id replaces the package kept before.
    void keep(int rid, std::shared_ptr<VerifiedPackage> package)
    {
        std::lock_guard lock(mutex_);
        packages_[rid] = std::move(package);
    }
    // An install whose id has no kept package, such as one sent before its download, is refused
    // here.
    std::shared_ptr<VerifiedPackage> package(int rid) const
    {
        std::lock_guard lock(mutex_);
        const auto it = packages_.find(rid);
        if (it == packages_.end())
            throw UpdaterError("the update " + std::to_string(rid) + " has not been downloaded");
        return it->second;
    }

private:
    // Mutable so the const readers can lock it; pool jobs of several calls can reach these maps at
    // the same time.
    mutable std::mutex mutex_;
    std::map<int, Update> updates_;
    std::map<int, std::shared_ptr<VerifiedPackage>> packages_;
    int next_ = 1;
};

class UpdaterPlugin final : public Plugin {
public:
    std::string_view name() const override { return "updater"; }

    void initialize(AppHandle app) override
    {
        // Without an updater section the plugin does not start, and app_ stays empty because it is
        // only set at the end.
        const auto& plugins = app.context().config.plugins;
        const auto section = plugins.find("updater");
        if (section == plugins.end())
            throw UpdaterError("the packaged configuration has no updater section");
        UpdaterOptions options;
        // A test feed's own certificate authority; certificate checks stay on.
        if (const char* ca = std::getenv("ORVANE_UPDATER_CA_FILE"); ca && *ca)
            options.extra_ca_file = ca;
        // The launcher names the versions that failed to start again and again.
        if (const char* refused = std::getenv("ORVANE_REFUSED_VERSIONS"))
            options.refused_versions = versions_in(refused);
        const auto& config = app.context().config;
        // The settings are read before app_ is set, so a section that cannot be read throws out of
        // initialize with nothing kept.
        updater_ = std::make_shared<Updater>(UpdaterSettings::from_json(section->second), config.product_name,
            config.version.text(), std::move(options));
        app_.emplace(std::move(app));
    }

    void handle(PluginCall call) override
    {
        using Command = void (UpdaterPlugin::*)(PluginCall&);
        static constexpr auto commands = command_table<Command>({
            {"check", &UpdaterPlugin::check},
            {"download", &UpdaterPlugin::update<Steps::download>},
            {"install", &UpdaterPlugin::update<Steps::install>},
            {"download_and_install", &UpdaterPlugin::update<Steps::download_and_install>},
        });
        // Each known command maps to a member that takes the call; an unknown one is rejected on
        // the reply.
        if (const auto* command = commands.find(call.command))
            std::invoke(*command, this, call);
        else
            call.request.reply.reject(command_not_found(call.command));
    }

private:
    enum class Steps { download, install, download_and_install };

    void check(PluginCall& call)
    {
        // The job captures its own shared pointers, not this, so the Updater and the Offers stay
        // alive while it runs on the pool; it answers null when there is no update.
        answer_on_pool(std::move(call.request.reply), [updater = updater_, offers = offers_]() -> nlohmann::json {
            auto update = updater->check();
            if (!update)
                return nullptr;
            const int rid = offers->add(*update);
            return describe(rid, *update);
        });
    }

    template <Steps steps> void update(PluginCall& call)
    {
        // download is true for download and download_and_install, install for install and
        // download_and_install, so the combined command runs both parts in that order.
        constexpr bool download = steps != Steps::install;
        constexpr bool install = steps != Steps::download;
        auto& request = call.request;
        const ArgumentReader arguments(request.args, command_argument_texts(call.command));
        // A missing or malformed rid rejects the call with the reader's error before any work
        // starts; onEvent is optional.
        const auto rid = arguments.integer("rid", "the id of an update");
        if (!rid)
            return request.reply.reject(rid.error);
        const auto progress
            = progress_callback(request.window_label, arguments.integer("onEvent", "a callback id").value);
        // A copy of the handle, taken on the calling thread, goes into the job so it can end the
        // program after install.
        const AppHandle app = *app_;

        answer_on_pool(std::move(request.reply),
            [=, updater = updater_, offers = offers_, rid = static_cast<int>(*rid)]() -> nlohmann::json {
                if (download) {
                    // The length is sent as null: the total the download callback receives is
                    // ignored, and each chunk is reported by its own length.
                    progress({{"event", "Started"}, {"data", {{"contentLength", nullptr}}}});
                    auto package = std::make_shared<VerifiedPackage>(
                        updater->download(offers->update(rid), [&](std::size_t chunk, std::optional<std::uint64_t>) {
                            progress({{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}});
                        }));
                    progress({{"event", "Finished"}});
                    // Reached only when download returned, so a failed download keeps nothing and
                    // sends no Finished event.
                    offers->keep(rid, std::move(package));
                }
                if (install) {
                    const auto package = offers->package(rid);
                    // The sales' exchanges and print jobs in hand finish first; one that
                    // hangs does not keep the update out for good.
                    WorkInHand::wait_until_idle(work_in_hand_bound);
                    updater->install(*package);
                    // The installer runs on its own; this program makes way for it.
                    app.exit(0);
                }
                return nullptr;
            });
    }

    std::function<void(const nlohmann::json&)> progress_callback(
        const std::string& label, std::optional<std::int64_t> callback) const
    {
        // With no onEvent the events are dropped, so the update code can call the callback
        // unconditionally.
        if (!callback)
            return [](const nlohmann::json&) {};
        // The callback holds copies of the app handle and the resolved target, so it stays usable
        // on pool threads after the call has returned.
        return [app = *app_, target = app_->page_callback(label, static_cast<int>(*callback))](
                   const nlohmann::json& event) {
            // Page script is reached from the main thread only.
            dispatch_to_main([app, target, event] { app.call_back(target, event); });
        };
    }

    // Empty until initialize succeeds; the commands dereference it.
    std::optional<AppHandle> app_;
    std::shared_ptr<Updater> updater_;
    // Made with the plugin, so every command's job can share it from the first check on.
    std::shared_ptr<Offers> offers_ = std::make_shared<Offers>();
};

} // namespace

std::unique_ptr<Plugin> make_updater_plugin() { return std::make_unique<UpdaterPlugin>(); }

} // namespace till::framework::plugins::updater
