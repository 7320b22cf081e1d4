#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace till::framework {

// One command: its name as page script calls it, and what runs it.
template <class Handler> struct NamedCommand {
    std::string_view name;
    Handler handler;
};

// The commands of a plugin or of the host, from name to handler. Made and sorted at
// compile time, so that a lookup is a binary search and a name given twice does not
// build. Names match exactly, case and all.
template <class Handler, std::size_t N> class CommandTable {
public:
    consteval explicit CommandTable(std::array<NamedCommand<Handler>, N> commands) : commands_(commands)
    {
        std::sort(commands_.begin(), commands_.end(),
            [](const NamedCommand<Handler>& a, const NamedCommand<Handler>& b) { return a.name < b.name; });
        if (std::adjacent_find(commands_.begin(), commands_.end(),
                [](const NamedCommand<Handler>& a, const NamedCommand<Handler>& b) { return a.name == b.name; })
            != commands_.end())
            throw "a command name is given twice";
    }

    // The handler of the command `name`; null when the table has none.
    constexpr const Handler* find(std::string_view name) const
    {
        const auto found = std::lower_bound(commands_.begin(), commands_.end(), name,
            [](const NamedCommand<Handler>& command, std::string_view wanted) { return command.name < wanted; });
        return found != commands_.end() && found->name == name ? &found->handler : nullptr;
    }

private:
    std::array<NamedCommand<Handler>, N> commands_;
};

// command_table<Handler>({{"name", handler}, ...}), its size counted from the list.
template <class Handler, std::size_t N>
consteval CommandTable<Handler, N> command_table(NamedCommand<Handler> (&&commands)[N])
{
    return CommandTable<Handler, N>(std::to_array(std::move(commands)));
}

// The answer to a name that no table holds, for the host's commands and every
// plugin's alike.
inline std::string command_not_found(std::string_view name) { return "command " + std::string(name) + " not found"; }

} // namespace till::framework
