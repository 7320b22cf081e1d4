/*
 * Maps each page-script command name to a function through a constant table; run_store_command
 * looks the name up and calls it with the registry and the JSON arguments. Every function reads
 * its arguments by name through a fresh ArgumentReader whose error texts start with "the argument
 * ", and take turns a failed argument into a StoreError. All commands but load and get_store first
 * find their store by the integer argument "rid". Each answer is JSON, with null for commands that
 * answer nothing.
 */
#include "framework/plugins/store/store_commands.hpp"

#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/calls/command_arguments.hpp"
#include "framework/calls/command_table.hpp"
#include "framework/plugins/store/store_error.hpp"
#include "framework/plugins/store/store_options.hpp"

namespace till::framework::plugins::store {
namespace {

template <class T> T take(framework::Argument<T> argument)
{
    return framework::value_or_throw<StoreError>(std::move(argument));
}

framework::ArgumentReader reader(const nlohmann::json& args)
{
    return framework::ArgumentReader(args, framework::named_argument_texts("the argument "));
}

nlohmann::json argument(const nlohmann::json& args, const char* name) { return take(reader(args).value(name)); }

std::string text_argument(const nlohmann::json& args, const char* name)
{
    return take(reader(args).text(name, "a text"));
}

std::shared_ptr<Store> store_of(const StoreRegistry& registry, const nlohmann::json& args)
{
    // The id is read as an integer bounded from 0 to the largest ResourceId, so the cast cannot
    // wrap: a rid of -1, or one past that maximum, is refused as an argument before any store is
    // looked up.
    return registry.store(static_cast<ResourceId>(
        take(reader(args).integer("rid", "a resource id", 0, std::numeric_limits<ResourceId>::max()))));
}

nlohmann::json options_of(const nlohmann::json& args)
{
    // A call without "options" passes null on to read_store_options rather than failing as a
    // missing argument.
    const auto found = args.find("options");
    return found == args.end() ? nlohmann::json() : *found;
}

using Command = nlohmann::json (*)(StoreRegistry&, const nlohmann::json&);

constexpr auto commands = command_table<Command>({
    {"load",
        [](StoreRegistry& registry, const nlohmann::json& args) -> nlohmann::json {
            return registry.load(text_argument(args, "path"), read_store_options(options_of(args)));
        }},
    {"get_store",
        [](StoreRegistry& registry, const nlohmann::json& args) -> nlohmann::json {
            // Null when the registry finds no store for the path, else its resource id.
            const auto id = registry.find(text_argument(args, "path"));
            return id ? nlohmann::json(*id) : nlohmann::json();
        }},
    {"set",
        [](StoreRegistry& registry, const nlohmann::json& args) -> nlohmann::json {
            // The store is found before the key and value are read, so a wrong rid is reported
            // first even when the other arguments are wrong too.
            store_of(registry, args)->set(text_argument(args, "key"), argument(args, "value"));
            return nullptr;
        }},
    {"get",
        [](StoreRegistry& registry, const nlohmann::json& args) -> nlohmann::json {
            const auto value = store_of(registry, args)->get(text_argument(args, "key"));
            // The answer pairs the value with whether the key was there, so a stored null can be
            // told from a missing key: a key set to null answers [null, true], a missing one
            // [null, false].
            return nlohmann::json::array({value.value_or(nullptr), value.has_value()});
        }},
    {"has",
        [](StoreRegistry& registry, const nlohmann::json& args) -> nlohmann::json {
            return store_of(registry, args)->has(text_argument(args, "key"));
        }},
    {"delete",
        [](StoreRegistry& registry, const nlohmann::json& args) -> nlohmann::json {
            return store_of(registry, args)->erase(text_argument(args, "key"));
        }},
    {"clear",
        [](StoreRegistry& registry, const nlohmann::json& args) -> nlohmann::json {
            store_of(registry, args)->clear();
            return nullptr;
        }},
    {"reset",
        [](StoreRegistry& registry, const nlohmann::json& args) -> nlohmann::json {
            store_of(registry, args)->reset();
            return nullptr;
        }},
    {"keys",
        [](StoreRegistry& registry, const nlohmann::json& args) -> nlohmann::json {
            return store_of(registry, args)->keys();
        }},
    {"values",
        [](StoreRegistry& registry, const nlohmann::json& args) -> nlohmann::json {
            return store_of(registry, args)->values();
        }},
    {"entries",
        [](StoreRegistry& registry, const nlohmann::json& args) -> nlohmann::json {
            // Each entry becomes a two-element array [key, value], in the order entries gives
            // them.
            auto list = nlohmann::json::array();
            for (auto& [key, value] : store_of(registry, args)->entries()) {
                list.push_back({std::move(key), std::move(value)});
            }
            return list;
        }},
    {"length",
        [](StoreRegistry& registry, const nlohmann::json& args) -> nlohmann::json {
            return store_of(registry, args)->length();
        }},
    {"reload",
        [](StoreRegistry& registry, const nlohmann::json& args) -> nlohmann::json {
            store_of(registry, args)->reload();
            return nullptr;
        }},
    {"save",
        [](StoreRegistry& registry, const nlohmann::json& args) -> nlohmann::json {
            store_of(registry, args)->save();
            return nullptr;
        }},
});

} // namespace

nlohmann::json run_store_command(StoreRegistry& registry, std::string_view command, const nlohmann::json& args)
{
    // An unknown command name is answered with a StoreError whose text comes from
    // command_not_found.
    const auto* run = commands.find(command);
    if (!run) {
        throw StoreError(command_not_found(command));
    }
    return (*run)(registry, args);
}

} // namespace till::framework::plugins::store
