// Costs the plugins add to each call, each beside the baseline it is read against:
// the scope check against libcurl's own parse of the address, and a save with the
// sealed token against the same save without one.
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "framework/plugins/http/parsed_url.hpp"
#include "framework/plugins/store/store_registry.hpp"
#include "scope_fixture.hpp"
#include "support/scratch_directory.hpp"

namespace {

using namespace till::framework::plugins;

const std::string address = http::testing::with_domain(
    "https://api.{d}/v1/keno4min/tickets?startedAt=2025-01-01T05:00:00.000Z&endedAt=2025-01-02T04:59:59.999Z&limit=15");

void parse_address_baseline(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(http::ParsedUrl::parse(address));
    }
}
BENCHMARK(parse_address_baseline);

void scope_check(benchmark::State& state)
{
    const auto scope = http::testing::deployment_scope();
    for (auto _ : state) {
        benchmark::DoNotOptimize(scope.check(address));
    }
}
BENCHMARK(scope_check);

// A session as sign-in leaves it; with_token adds the bearer token that gets sealed.
void save_store(benchmark::State& state, bool with_token)
{
    const till::testing::ScratchDirectory root;
    store::StoreRegistry registry(root.path(), store::make_secret_service_keyring("bet.velmora.orvane"));
    store::StoreOptions options;
    options.auto_save.reset();
    const auto session = registry.store(registry.load("store.bin", options));
    session->set("user", nlohmann::json::parse(R"({"userId":"u1","userName":"caja1","role":"seller",
        "isActive":true,"metadata":{"club_id":"c7","username":"caja1"}})"));
    session->set("settings", nlohmann::json::parse(R"({"printer":{"enabled":true,"device":"TM-T20","unit":"mm",
        "width":80},"ticket":{"disableLogo":false,"disableTipsQr":false,"disabledShortVersion":false,
        "showInfo":true,"textInfo":"Gracias"}})"));
    if (with_token) {
        session->set("access_token", std::string(400, 'x'));
    }
    for (auto _ : state) {
        session->save();
    }
}
BENCHMARK_CAPTURE(save_store, baseline_without_token, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(save_store, with_sealed_token, true)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
