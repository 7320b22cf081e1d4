// Reading a small bridge call and one that carries 100 KB as the front end passes it
// (a JSON array of numbers), with simdjson against nlohmann's own parser as the
// baseline, and the answer of a ticket's PDF written out as the page gets it. Each
// read includes freeing the value it made.
#include <string>

#include <benchmark/benchmark.h>

#include "framework/calls/json_text.hpp"
#include "framework/runtime/heap_tuning.hpp"

namespace {

std::string byte_array(int count)
{
    std::string text = "[";
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + std::to_string(i % 256);
    return text + "]";
}

const std::string call = R"({"id":7,"cmd":"save_file_tmp","args":{"buffer":)" + byte_array(102400) + "}}";

void read_call_nlohmann_baseline(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(call, nullptr, false));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * call.size()));
}
BENCHMARK(read_call_nlohmann_baseline)->Unit(benchmark::kMillisecond);

// As the bridge reads and frees a call's arguments.
void read_call(benchmark::State& state)
{
    for (auto _ : state) {
        auto value = till::framework::read_json_text(call);
        benchmark::DoNotOptimize(value);
        till::framework::free_json(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * call.size()));
}
BENCHMARK(read_call)->Unit(benchmark::kMillisecond);

const std::string small_call = R"({"id":7,"cmd":"greet","args":{"name":"caja"}})";

void read_small_call_nlohmann_baseline(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(small_call, nullptr, false));
}
BENCHMARK(read_small_call_nlohmann_baseline);

void read_small_call(benchmark::State& state)
{
    for (auto _ : state) {
        auto value = till::framework::read_json_text(small_call);
        benchmark::DoNotOptimize(value);
        till::framework::free_json(value);
    }
}
BENCHMARK(read_small_call);

// A ticket's PDF is about 30 KB.
void write_pdf_answer(benchmark::State& state)
{
    const nlohmann::json bytes = nlohmann::json::parse(byte_array(30000));
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes.dump());
}
BENCHMARK(write_pdf_answer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // As the till's process does at start: without it every large tree faults its pages in afresh.
    till::framework::keep_freed_heap_memory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
