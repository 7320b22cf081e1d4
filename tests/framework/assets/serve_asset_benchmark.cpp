// serve_asset against a plain copy of the same number of bytes, in the same run:
// the ratio says what decompressing afresh on every request costs.
#include <cstring>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <brotli/encode.h>

#include "framework/assets/serve_asset.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using till::framework::assets::AssetTable;
using till::framework::assets::StoredAsset;

// Compresses at the highest Brotli quality into a buffer sized by the encoder's worst-case bound,
// then trims the buffer to the written length.
Bytes compress(const Bytes& data)
{
    Bytes stream(BrotliEncoderMaxCompressedSize(data.size()));
    std::size_t size = stream.size();
    BrotliEncoderCompress(
        BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(), data.data(), &size, stream.data());
    stream.resize(size);
    return stream;
}

// Script-like text: words of a small vocabulary in a random order, so it
// compresses about as well as a bundled module does.
Bytes script_text(std::size_t size)
{
    const std::vector<std::string> words{"const ", "function ", "return ", "this.", "await ", "if (", ") {\n", "}\n",
        "bola", "apuesta", "ticket", " = ", "=> ", "[0]", ".map(", "null", "export ", "import "};
    // A fixed seed means every run measures the same text.
    std::mt19937 generator(1);
    Bytes text;
    while (text.size() < size) {
        const auto& word = words[generator() % words.size()];
        text.insert(text.end(), word.begin(), word.end());
    }
    // The last word may overshoot the target, so the text is cut back to exactly `size`.
    text.resize(size);
    return text;
}

// Already compressed pictures gain nothing, like random bytes.
Bytes picture_like(std::size_t size)
{
    std::mt19937 generator(2);
    Bytes data(size);
    for (auto& byte : data) {
        byte = static_cast<std::uint8_t>(generator());
    }
    return data;
}

struct Fixture {
    // The fixture holds a 1 MiB script, a 1 MiB picture of random bytes and a 2 KiB page. Each is
    // kept uncompressed so copy() can move the same number of bytes that serve() decodes.
    std::map<std::string, Bytes> files{
        {"/_app/immutable/chunks/grande.js", script_text(1 << 20)},
        {"/assets/images/grande.png", picture_like(1 << 20)},
        {"/index.html", script_text(2 << 10)},
    };
    std::vector<Bytes> streams;
    std::vector<StoredAsset> entries;

    Fixture()
    {
        // Both passes walk the map in sorted key order. The entries therefore come out sorted, as
        // AssetTable requires, and `streams[i]` lines up with the i-th key.
        for (const auto& [key, data] : files) {
            streams.push_back(compress(data));
        }
        std::size_t i = 0;
        for (const auto& [key, data] : files) {
            entries.push_back({key, streams[i++]});
        }
    }
};

const Fixture& fixture()
{
    // Built once on first use and shared by every benchmark, so compression never falls inside a
    // timed loop.
    static const Fixture instance;
    return instance;
}

void serve(benchmark::State& state, std::string_view key)
{
    // The table is built before timing starts. The empty origin makes the key itself the requested
    // path.
    const AssetTable table(fixture().entries, {});
    for (auto _ : state) {
        // Each iteration decompresses afresh, and DoNotOptimize keeps the answer from being
        // optimised away.
        auto answer = till::framework::assets::serve_asset(table, key, "");
        benchmark::DoNotOptimize(answer);
    }
    // Counts uncompressed bytes, so the throughput reads directly against copy() for the same
    // asset.
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * fixture().files.at(std::string(key)).size()));
}

void copy(benchmark::State& state, std::string_view key)
{
    const auto& source = fixture().files.at(std::string(key));
    for (auto _ : state) {
        // A new buffer is allocated each iteration, so each copy, like each served body, lands in
        // fresh memory.
        Bytes target(source.size());
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

// These produce run names such as "serve/large_script" and "copy/large_script". The reporter
// splits them at the slash to pair the two runs.
BENCHMARK_CAPTURE(serve, large_script, "/_app/immutable/chunks/grande.js");
BENCHMARK_CAPTURE(copy, large_script, "/_app/immutable/chunks/grande.js");
BENCHMARK_CAPTURE(serve, large_picture, "/assets/images/grande.png");
BENCHMARK_CAPTURE(copy, large_picture, "/assets/images/grande.png");
BENCHMARK_CAPTURE(serve, small_shell, "/index.html");
BENCHMARK_CAPTURE(copy, small_shell, "/index.html");

// Prints, after the usual table, each asset's serve time over its copy time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            const auto name = run.benchmark_name();
            const auto slash = name.find('/');
            // Files each run's time under asset, then kind: "serve/small_shell" lands in
            // times_["small_shell"]["serve"].
            times_[name.substr(slash + 1)][name.substr(0, slash)] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [asset, by_kind] : times_) {
            if (by_kind.contains("serve") && by_kind.contains("copy")) {
                GetOutputStream() << "serve_asset / memcpy, " << asset << ": "
                                  << by_kind.at("serve") / by_kind.at("copy") << '\n';
            }
        }
    }

private:
    // Maps asset name to kind ("serve" or "copy") to adjusted real time.
    std::map<std::string, std::map<std::string, double>> times_;
};

} // namespace

int main(int argc, char** argv)
{
    // Runs every selected benchmark through RatioReporter, so the ratios follow the usual console
    // table.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
