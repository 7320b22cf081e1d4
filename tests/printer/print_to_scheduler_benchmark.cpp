// How long `print_pdf` takes from the call until the scheduler has accepted the job,
// for a ticket laid out by the ticket command, set against `lp` submitting the same
// PDF to the same queue in the same run. Run it under with_cups_scheduler.sh.
#include <benchmark/benchmark.h>

#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include <nlohmann/json.hpp>

#include "commands/pdf/generate_keno4min_pdf.hpp"
#include "commands/printer/printer_commands.hpp"
#include "framework/runtime/heap_tuning.hpp"
#include "keno/records.hpp"
#include "scheduler.hpp"

extern char** environ;

namespace {

using till::printer::testing::Scheduler;

std::vector<std::uint8_t> ticket_pdf()
{
    const auto ticket = till::keno::read_keno4min_ticket(nlohmann::json{{"id", "01JF3Z8Q4WQ6R4X3V2B1N0M9K8"},
        {"round", 4021}, {"cupon", "000123"}, {"createdAt", "2026-12-16T09:30:00-05:00"},
        {"bets",
            {{{"nums", {3, 17, 42}}, {"money", 2000}}, {{"nums", {1, 2, 3, 4, 5}}, {"money", 1000}},
                {{"nums", {80}}, {"money", 500}}}}});
    const auto settings = till::keno::read_pdf_settings(nlohmann::json{{"printer", {{"width", 58}}},
        {"ticket", {{"disableLogo", false}, {"disableTipsQr", false}, {"showInfo", false}, {"textInfo", ""}}}});
    return till::commands::pdf::generate_keno4min_pdf(ticket, settings);
}

struct Queue {
    Queue()
    {
        // As the till's process does at start, so that print_pdf runs as it runs there.
        till::framework::keep_freed_heap_memory();
        Scheduler::reset();
        Scheduler::add_queue("Caja");
        // The queue takes its media from the printer a moment after it is added.
        for (int attempt = 0; attempt < 60; ++attempt) {
            try {
                till::commands::printer::print_pdf("Caja", pdf);
                break;
            } catch (const std::exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        }
        Scheduler::wait_until_idle();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
    }
    std::vector<std::uint8_t> pdf = ticket_pdf();
    std::string file = (std::filesystem::temp_directory_path() / "till-lp-benchmark.pdf").string();
};

Queue& queue()
{
    static Queue ready;
    return ready;
}

// Every job is submitted to an idle queue: the printer takes jobs more slowly than they
// are submitted, and a scheduler holding its most jobs refuses new ones.
void let_the_printer_catch_up(benchmark::State& state)
{
    state.PauseTiming();
    Scheduler::wait_until_idle();
    state.ResumeTiming();
}

void lp_submits_the_same_pdf(benchmark::State& state)
{
    const std::string& file = queue().file;
    for (auto _ : state) {
        char* argv[] = {const_cast<char*>("lp"), const_cast<char*>("-s"), const_cast<char*>("-d"),
            const_cast<char*>("Caja"), const_cast<char*>(file.c_str()), nullptr};
        pid_t child = 0;
        if (posix_spawnp(&child, "lp", nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("lp cannot be started");
            break;
        }
        int status = 0;
        waitpid(child, &status, 0);
        let_the_printer_catch_up(state);
    }
}
BENCHMARK(lp_submits_the_same_pdf)->Unit(benchmark::kMillisecond)->UseRealTime();

void print_pdf_command(benchmark::State& state)
{
    for (auto _ : state) {
        till::commands::printer::print_pdf("Caja", queue().pdf);
        let_the_printer_catch_up(state);
    }
}
BENCHMARK(print_pdf_command)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
