#include "app/dispatch_command.hpp"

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
#include "framework/calls/command_table.hpp"
#include "framework/runtime/task_runtime.hpp"
#include "framework/runtime/work_in_hand.hpp"
#include "keno/records.hpp"

namespace till::app {

namespace {

using framework::CommandRequest;
using nlohmann::json;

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

// Hands `work` to the blocking pool, which answers the call once it is done, a
// failure in the words of task_failure.
void answer_with_task_failure(std::shared_ptr<CommandRequest> request, std::function<json()> work)
{
    framework::answer_on_pool(std::move(request->reply), std::move(work),
        [name = request->name](std::exception_ptr error) { return task_failure(name, error); });
}

template <class T> bool take(framework::Argument<T>& argument, CommandRequest& request)
{
    if (!argument.value)
        request.reply.reject(std::move(argument.error));
    return argument.value.has_value();
}

void greet(CommandRequest& request)
{
    auto name = framework::ArgumentReader(request.args, host_command_texts(request.name)).text("name", "a string");
    if (take(name, request))
        request.reply.resolve(greeting(*name.value));
}

void save_file_tmp(CommandRequest& request)
{
    auto buffer = framework::ArgumentReader(request.args, host_command_texts(request.name))
                      .bytes("buffer", "a sequence of bytes");
    if (take(buffer, request))
        answer_inline(request, [&] {
            commands::files::save_file_tmp(*buffer.value);
            return json(nullptr);
        });
}

// A ticket's print counts as work in hand from its call's arrival to its answer, so
// an update waits for it before it ends the till.
using PrintHold = std::shared_ptr<const framework::WorkInHand::Hold>;

// The asynchronous commands read their arguments on a task worker, in order, then
// run their work on the blocking pool.
using TaskCommand = void (*)(const std::shared_ptr<CommandRequest>&, const framework::ArgumentReader&, PrintHold);

void spawn_task(TaskCommand run, CommandRequest& request, PrintHold hold)
{
    framework::TaskRuntime::shared().spawn(
        [run, request = std::make_shared<CommandRequest>(std::move(request)), hold = std::move(hold)]() mutable {
            run(request, framework::ArgumentReader(request->args, host_command_texts(request->name)), std::move(hold));
        });
}

template <TaskCommand run> void on_task(CommandRequest& request) { spawn_task(run, request, {}); }

template <TaskCommand run> void print_job(CommandRequest& request)
{
    spawn_task(run, request, std::make_shared<const framework::WorkInHand::Hold>(framework::WorkInHand::hold()));
}

void printers(const std::shared_ptr<CommandRequest>& request, const framework::ArgumentReader&, PrintHold)
{
    answer_with_task_failure(request, [] { return json(commands::printer::printers()); });
}

// The exchange waits up to the client's time-out for a server that may never answer;
// on the main thread that would hold every window meanwhile.
void get_time_offset(const std::shared_ptr<CommandRequest>& request, const framework::ArgumentReader&, PrintHold)
{
    answer_with_task_failure(request, [] { return json(commands::time::get_time_offset(time_server())); });
}

void print_pdf(const std::shared_ptr<CommandRequest>& request, const framework::ArgumentReader& args, PrintHold hold)
{
    auto device = args.text("device", "a string");
    if (!take(device, *request))
        return;
    auto buffer = args.bytes("buffer", "a sequence of bytes");
    if (!take(buffer, *request))
        return;
    answer_with_task_failure(
        request, [hold, device = std::move(*device.value), buffer = std::move(*buffer.value)]() mutable {
            commands::printer::print_pdf(device, std::move(buffer));
            return json(nullptr);
        });
}

void generate_keno4min_pdf(
    const std::shared_ptr<CommandRequest>& request, const framework::ArgumentReader& args, PrintHold hold)
{
    auto ticket = args.read<keno::Keno4MinTicket>("ticket", keno::read_keno4min_ticket);
    if (!take(ticket, *request))
        return;
    auto settings = args.read<keno::PdfSettings>("settings", keno::read_pdf_settings);
    if (!take(settings, *request))
        return;
    answer_with_task_failure(request, [hold, ticket = std::move(*ticket.value), settings = std::move(*settings.value)] {
        return bytes_json(commands::pdf::generate_keno4min_pdf(ticket, settings));
    });
}

// Exact and case-sensitive.
constexpr auto host_commands = framework::command_table<void (*)(CommandRequest&)>({
    {"greet", greet},
    {"printers", on_task<printers>},
    {"print_pdf", print_job<print_pdf>},
    {"save_file_tmp", save_file_tmp},
    {"get_time_offset", on_task<get_time_offset>},
    {"generate_keno4min_pdf", print_job<generate_keno4min_pdf>},
});

} // namespace

bool dispatch_command(CommandRequest& request)
{
    const auto* command = host_commands.find(request.name);
    if (!command)
        return false;
    (*command)(request);
    return true;
}

} // namespace till::app
