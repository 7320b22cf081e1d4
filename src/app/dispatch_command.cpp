#include "app/dispatch_command.hpp"

#include <array>
#include <string_view>

namespace till::app {

namespace {

using framework::CommandRequest;

enum class Command { greet, printers, print_pdf, save_file_tmp, get_time_offset, generate_keno4min_pdf };

// Matched by length first, then by bytes; exact and case-sensitive.
constexpr std::array<std::pair<std::string_view, Command>, 6> command_table{{
    {"greet", Command::greet},
    {"printers", Command::printers},
    {"print_pdf", Command::print_pdf},
    {"save_file_tmp", Command::save_file_tmp},
    {"get_time_offset", Command::get_time_offset},
    {"generate_keno4min_pdf", Command::generate_keno4min_pdf},
}};

std::optional<Command> find_command(std::string_view name)
{
    for (const auto& [entry, command] : command_table)
        if (entry.size() == name.size() && entry == name)
            return command;
    return std::nullopt;
}

std::string greeting(const std::string& name) { return "Hello, " + name + "! You've been greeted from the host."; }

} // namespace

bool dispatch_command(CommandRequest& request)
{
    const auto command = find_command(request.name);
    if (!command)
        return false;
    switch (*command) {
    case Command::greet: {
        const auto name = request.args.find("name");
        if (name == request.args.end())
            request.reply.reject("command greet missing required key name");
        else if (!name->is_string())
            request.reply.reject("invalid args `name` for command `greet`: expected a string");
        else
            request.reply.resolve(greeting(name->get<std::string>()));
        break;
    }
    default:
        request.reply.reject("command " + request.name + " is not available yet");
        break;
    }
    return true;
}

} // namespace till::app
