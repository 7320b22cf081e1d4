// Verifying a package against copying it once: the verification reads the package
// once for its BLAKE2b digest, so the ratio shows what the check costs beyond
// touching the bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "framework/plugins/updater/minisign_key.hpp"
#include "support/command_line.hpp"
#include "support/minisign_key_pair.hpp"
#include "support/scratch_directory.hpp"

namespace {

using namespace till::framework::plugins::updater::testing;
using till::testing::ScratchDirectory;

// 32 MiB is large enough that reading the bytes dominates fixed per-call costs.
constexpr std::size_t package_size = 32 * 1024 * 1024;

// Member order matters here: the directory comes before the key pair, and the pair before the key
// loaded from it.
struct SignedPackage {
    ScratchDirectory scratch;
    MinisignKeyPair pair{scratch.path(), "bench"};
    std::string contents = std::string(package_size, 'p');
    std::string signature;
    till::framework::plugins::updater::MinisignKey key
        = till::framework::plugins::updater::MinisignKey::from_base64_key_file(pair.public_key_base64());

    // Signing reads a file, so the contents are written out once and the resulting signature is
    // kept for every iteration.
    SignedPackage()
    {
        const auto file = scratch.path() / "package.run";
        write_file(file, contents);
        signature = pair.sign(file);
    }
};

// A function-local static builds the key pair and signature once, on first use, outside any timed
// loop, and both benchmarks share it.
const SignedPackage& signed_package()
{
    static const SignedPackage package;
    return package;
}

void BM_CopyPackage(benchmark::State& state)
{
    const auto& package = signed_package();
    // The destination is allocated before the loop so that only the memcpy is timed.
    std::string copy(package.contents.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), package.contents.data(), copy.size());
        // These calls keep the compiler from eliding a copy whose result is never read.
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    // Reporting bytes as iterations times package_size gives both benchmarks comparable throughput
    // figures.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * package_size));
}
BENCHMARK(BM_CopyPackage)->Unit(benchmark::kMillisecond);

void BM_VerifyPackage(benchmark::State& state)
{
    const auto& package = signed_package();
    // The span views the in-memory contents, so the file on disk is not read during timing.
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(package.contents.data()), package.contents.size());
    for (auto _ : state)
        package.key.verify(bytes, package.signature);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * package_size));
}
BENCHMARK(BM_VerifyPackage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
