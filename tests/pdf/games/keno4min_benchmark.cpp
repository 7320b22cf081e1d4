// build_keno4min_pdf against two baselines measured in the same run: one zlib
// compression of the finished ticket's bytes, and the ticket without its logo.
#include <cstdio>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "pdf/flate.hpp"
#include "pdf/games/keno4min.hpp"
#include "ticket_fixture.hpp"

namespace {

using namespace till;

// One fixed ticket with three bet lines, shared by all three benchmarks so their times compare.
keno::Keno4MinTicket sample_ticket()
{
    return pdf::testing::ticket_with(
        {pdf::testing::bet_of(1, 2000), pdf::testing::bet_of(5, 1000), pdf::testing::bet_of(10, 500)});
}

void ticket_with_logo(benchmark::State& state)
{
    const auto ticket = sample_ticket();
    // The second settings field is the logo switch; false here keeps the logo, and this is the
    // only difference from ticket_without_logo.
    const auto settings = pdf::testing::settings_of({80, false, false, true, "Gracias por su compra"});
    for (auto _ : state) {
        benchmark::DoNotOptimize(pdf::games::build_keno4min_pdf(ticket, settings));
    }
}

void ticket_without_logo(benchmark::State& state)
{
    const auto ticket = sample_ticket();
    const auto settings = pdf::testing::settings_of({80, true, false, true, "Gracias por su compra"});
    for (auto _ : state) {
        benchmark::DoNotOptimize(pdf::games::build_keno4min_pdf(ticket, settings));
    }
}

// The PDF is built once outside the timed loop, so only flate_compress of its finished bytes is
// measured.
void compress_finished_ticket(benchmark::State& state)
{
    const auto bytes = pdf::games::build_keno4min_pdf(
        sample_ticket(), pdf::testing::settings_of({80, false, false, true, "Gracias por su compra"}));
    for (auto _ : state) {
        benchmark::DoNotOptimize(pdf::flate_compress(bytes));
    }
    // Reports the compressed input's size next to its time.
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

BENCHMARK(compress_finished_ticket);
BENCHMARK(ticket_with_logo);
BENCHMARK(ticket_without_logo);

// Prints each result and, at the end, the ratios to the baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) { }
    // Remembers each run's adjusted real time by benchmark name before printing as usual, so
    // Finalize can divide them after all benchmarks have run.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // If the baseline never ran, operator[] inserts 0 and the baseline > 0 check then
        // suppresses every ratio.
        const double baseline = times_["compress_finished_ticket"];
        for (const char* name : {"ticket_with_logo", "ticket_without_logo"}) {
            if (baseline > 0 && times_.count(name) != 0) {
                std::printf("%s / compress_finished_ticket = %.2f\n", name, times_[name] / baseline);
            }
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

// The custom reporter replaces the default console output, so ratios appear after the usual table.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
