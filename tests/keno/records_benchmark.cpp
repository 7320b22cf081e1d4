// The cost of reading a ticket record, set against the JSON parse of the same text
// that every command call pays anyway (the baseline).
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "keno/records.hpp"

namespace {

// A ticket with ten bet lines of ten numbers each, the largest the front end sends.
std::string ticket_text()
{
    nlohmann::json bets = nlohmann::json::array();
    for (int line = 0; line < 10; ++line) {
        nlohmann::json nums = nlohmann::json::array();
        for (int n = 1; n <= 10; ++n)
            nums.push_back(line * 7 + n);
        bets.push_back({{"nums", nums}, {"money", 2000}});
    }
    return nlohmann::json{{"id", "01JN5Z8V2Q3R4S5T6V7W8X9Y0Z"}, {"round", 48213}, {"cupon", "000123"},
        {"createdAt", "2025-03-01T19:05:00.123-05:00"}, {"bets", bets}, {"state", "PENDING"}, {"total", 20000}}
        .dump();
}

void baseline_parse_ticket_text(benchmark::State& state)
{
    const std::string text = ticket_text();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
}
BENCHMARK(baseline_parse_ticket_text);

void read_ticket_record(benchmark::State& state)
{
    const auto value = nlohmann::json::parse(ticket_text());
    for (auto _ : state)
        benchmark::DoNotOptimize(till::keno::read_keno4min_ticket(value));
}
BENCHMARK(read_ticket_record);

} // namespace

BENCHMARK_MAIN();
