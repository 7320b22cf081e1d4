// The cost of printing a PDF file on a printer whose job discards the stream, set
// against handing the same file's bytes to the job unchanged (the baseline: what a
// print that only passed the document through would pay).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "pdf_samples.hpp"
#include "printer/pdf_file_printing.hpp"

namespace {

using till::printer::Sheet;
using till::printer::Spooler;
using till::printer::testing::points_per_mm;

// Job that takes every byte and drops it, so the timing covers the printing path and not a
// spooler; DoNotOptimize stops the write from being optimised away.
class DiscardingJob final : public Spooler::Job {
public:
    bool write(std::span<const unsigned char> bytes) override
    {
        benchmark::DoNotOptimize(bytes.data());
        return true;
    }
    bool finish() override { return true; }
};

class RollPrinter final : public Spooler::Printer {
public:
    const std::string& name() const override { return name_; }
    // Sheet size in points: a roll 80 mm wide and 1000 mm long.
    std::optional<Sheet> load_defaults() override { return Sheet{80 * points_per_mm, 1000 * points_per_mm}; }
    std::unique_ptr<Spooler::Job> start_job(const std::string&) override { return std::make_unique<DiscardingJob>(); }

private:
    std::string name_ = "Caja";
};

// Writes a PDF of `pages` pages, each 58 × 150 mm, into the system temporary directory. The file
// is named by page count, so the 1-page and 10-page runs use different files.
std::filesystem::path sample_file(int pages)
{
    const auto path
        = std::filesystem::temp_directory_path() / ("till-print-benchmark-" + std::to_string(pages) + ".pdf");
    const auto pdf = till::printer::testing::black_pages_pdf(
        std::vector<till::printer::testing::PageSize>(static_cast<std::size_t>(pages), {58, 150}));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
    return path;
}

void baseline_pass_file_through(benchmark::State& state)
{
    const auto path = sample_file(static_cast<int>(state.range(0)));
    RollPrinter printer;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        // The file is read again on every iteration, so the baseline pays for the same read of the
        // file that printing from a path does.
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto job = printer.start_job("0");
        benchmark::DoNotOptimize(job->write(bytes) && job->finish());
    }
    std::filesystem::remove(path);
}
// state.range(0) is the page count: each benchmark runs with 1 page and with 10.
BENCHMARK(baseline_pass_file_through)->Arg(1)->Arg(10);

void print_pdf_file_on_roll(benchmark::State& state)
{
    const auto path = sample_file(static_cast<int>(state.range(0)));
    RollPrinter printer;
    for (auto _ : state)
        benchmark::DoNotOptimize(till::printer::print_pdf_file(printer, path, "0"));
    std::filesystem::remove(path);
}
BENCHMARK(print_pdf_file_on_roll)->Arg(1)->Arg(10);

} // namespace

BENCHMARK_MAIN();
