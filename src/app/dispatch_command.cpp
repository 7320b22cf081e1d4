#include "app/dispatch_command.hpp"

#include <array>
#include <memory>
#include <string_view>

#include "app/command_arguments.hpp"
#include "app/time_server_setting.hpp"
#include "commands/command_error.hpp"
#include "commands/files/save_file_tmp.hpp"
#include "commands/pdf/generate_keno4min_pdf.hpp"
#include "commands/printer/printer_commands.hpp"
#include "commands/time/time_offset.hpp"
#include "framework/calls/answer_on_pool.hpp"
#include "framework/runtime/task_runtime.hpp"
#include "framework/runtime/work_in_hand.hpp"
#include "keno/records.hpp"

namespace till::app {

namespace {

using framework::CommandRequest;
using nlohmann::json;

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

json bytes_json(const std::vector<std::uint8_t>& bytes) { return json(bytes); }

// Runs inline work: its value resolves the call, a CommandError rejects it.
template <class Work> void answer_inline(CommandRequest& request, Work&& work)
{
    try {
        request.reply.resolve(work());
    } catch (const commands::CommandError& error) {
        request.reply.reject(error.what());
    }
}

// A CommandError is the command's own error; any other exception is a crash of the
// task, answered with the join-failure text; the host goes on either way.
std::string task_failure(const std::string& name, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const commands::CommandError& failure) {
        return failure.what();
    } catch (const std::exception& failure) {
        return "task " + name + " failed: " + failure.what();
    } catch (...) {
        return "task " + name + " failed";
    }
}

// Hands `work` to the blocking pool, which answers the call once it is done.
void answer_from_pool(std::shared_ptr<CommandRequest> request, std::function<json()> work)
{
    framework::answer_on_pool(std::move(request->reply), std::move(work),
        [name = request->name](std::exception_ptr error) { return task_failure(name, error); });
}

// A ticket's print counts as work in hand from its call's arrival to its answer, so
// an update waits for it before it ends the till.
using PrintHold = std::shared_ptr<const framework::WorkInHand::Hold>;

bool is_print_job(Command command)
{
    return command == Command::print_pdf || command == Command::generate_keno4min_pdf;
}

template <class T> bool take(framework::Argument<T>& argument, CommandRequest& request)
{
    if (!argument.value)
        request.reply.reject(std::move(argument.error));
    return argument.value.has_value();
}

// The asynchronous commands read their arguments on a task worker, in order, then
// run their work on the blocking pool.
void run_task(std::shared_ptr<CommandRequest> request, Command command, const PrintHold& hold)
{
    const framework::ArgumentReader args(request->args, host_command_texts(request->name));
    switch (command) {
    case Command::printers:
        answer_from_pool(request, [] { return json(commands::printer::printers()); });
        break;
    // The exchange waits up to the client's time-out for a server that may never
    // answer; on the main thread that would hold every window meanwhile.
    case Command::get_time_offset:
        answer_from_pool(request, [] { return json(commands::time::get_time_offset(time_server())); });
        break;
    case Command::print_pdf: {
        auto device = args.text("device", "a string");
        if (!take(device, *request))
            return;
        auto buffer = args.bytes("buffer", "a sequence of bytes");
        if (!take(buffer, *request))
            return;
        answer_from_pool(
            request, [hold, device = std::move(*device.value), buffer = std::move(*buffer.value)]() mutable {
                commands::printer::print_pdf(device, std::move(buffer));
                return json(nullptr);
            });
        break;
    }
    case Command::generate_keno4min_pdf: {
        auto ticket = args.read<keno::Keno4MinTicket>("ticket", keno::read_keno4min_ticket);
        if (!take(ticket, *request))
            return;
        auto settings = args.read<keno::PdfSettings>("settings", keno::read_pdf_settings);
        if (!take(settings, *request))
            return;
        answer_from_pool(request, [hold, ticket = std::move(*ticket.value), settings = std::move(*settings.value)] {
            return bytes_json(commands::pdf::generate_keno4min_pdf(ticket, settings));
        });
        break;
    }
    default:
        break;
    }
}

} // namespace

bool dispatch_command(CommandRequest& request)
{
    const auto command = find_command(request.name);
    if (!command)
        return false;
    const framework::ArgumentReader args(request.args, host_command_texts(request.name));
    switch (*command) {
    case Command::greet: {
        auto name = args.text("name", "a string");
        if (take(name, request))
            request.reply.resolve(greeting(*name.value));
        break;
    }
    case Command::save_file_tmp: {
        auto buffer = args.bytes("buffer", "a sequence of bytes");
        if (take(buffer, request))
            answer_inline(request, [&] {
                commands::files::save_file_tmp(*buffer.value);
                return json(nullptr);
            });
        break;
    }
    case Command::get_time_offset:
    case Command::printers:
    case Command::print_pdf:
    case Command::generate_keno4min_pdf: {
        PrintHold hold;
        if (is_print_job(*command))
            hold = std::make_shared<const framework::WorkInHand::Hold>(framework::WorkInHand::hold());
        framework::TaskRuntime::shared().spawn(
            [request = std::make_shared<CommandRequest>(std::move(request)), command = *command,
                hold = std::move(hold)]() mutable { run_task(std::move(request), command, hold); });
        break;
    }
    }
    return true;
}

} // namespace till::app
