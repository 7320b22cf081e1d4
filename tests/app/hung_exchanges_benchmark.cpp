// How long laying out a ticket and printing it take through the host's command
// dispatch while fifty of page script's exchanges hang on a back office that has
// gone silent, set against the same calls with nothing hung, in the same run. Run
// it under tests/printer/with_cups_scheduler.sh.
#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/dispatch_command.hpp"
#include "fault_server.hpp"
#include "framework/plugins/http/http_plugin.hpp"
#include "scheduler.hpp"

namespace {

using nlohmann::json;
using till::framework::plugins::http::testing::FaultServer;
using till::printer::testing::Scheduler;

constexpr int hung_count = 50;

struct Answer {
    bool ok = false;
    json value;
};

// Answers come from the main loop, as every answer to a page does.
Answer wait_for(const std::shared_ptr<std::optional<Answer>>& answer)
{
    while (!*answer) {
        g_main_context_iteration(nullptr, TRUE);
    }
    return **answer;
}

till::framework::Reply recorder(const std::shared_ptr<std::optional<Answer>>& answer)
{
    return till::framework::Reply([answer](bool ok, json value) { *answer = Answer{ok, std::move(value)}; });
}

Answer call(const std::string& name, json args)
{
    auto answer = std::make_shared<std::optional<Answer>>();
    till::framework::CommandRequest request{name, std::move(args), "main", recorder(answer)};
    till::app::dispatch_command(request);
    return wait_for(answer);
}

const json& ticket_args()
{
    static const json args{
        {"ticket",
            {{"id", "01JF3Z8Q4WQ6R4X3V2B1N0M9K8"}, {"round", 4021}, {"cupon", "000123"},
                {"createdAt", "2026-12-16T09:30:00-05:00"},
                {"bets", {{{"nums", {3, 17, 42}}, {"money", 2000}}, {{"nums", {1, 2, 3, 4, 5}}, {"money", 1000}}}}}},
        {"settings",
            {{"printer", {{"width", 80}}},
                {"ticket",
                    {{"disableLogo", false}, {"disableTipsQr", false}, {"showInfo", false}, {"textInfo", ""}}}}}};
    return args;
}

// The HTTP plugin as the till runs it, with `hung_count` of its exchanges sent to a
// peer that takes each request and never answers. The plugin ends each after its
// stall bound; keep_hanging sends a new one for each that ended, as a page that
// tries again would.
class HungExchanges {
public:
    HungExchanges()
    {
        keep_hanging();
        while (silent_.accepted() < hung_count) {
            g_main_context_iteration(nullptr, FALSE);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    HungExchanges(const HungExchanges&) = delete;
    HungExchanges& operator=(const HungExchanges&) = delete;
    ~HungExchanges() { http_->page_gone("main"); }

    void keep_hanging()
    {
        std::erase_if(sends_, [](const auto& answer) { return answer->has_value(); });
        while (sends_.size() < hung_count) {
            const auto rid = plugin_call("fetch",
                {{"clientConfig",
                    {{"method", "GET"}, {"url", silent_.url("/keno4min/tickets")}, {"headers", json::array()},
                        {"data", nullptr}}}});
            if (!rid.ok) {
                throw std::runtime_error("fetch failed: " + rid.value.dump());
            }
            sends_.push_back(std::make_shared<std::optional<Answer>>());
            http_->handle(till::framework::PluginCall{"fetch_send",
                {"plugin:http|fetch_send", {{"rid", rid.value}}, "main", recorder(sends_.back())}, &scope_});
        }
    }

private:
    Answer plugin_call(const std::string& command, json args)
    {
        auto answer = std::make_shared<std::optional<Answer>>();
        http_->handle(till::framework::PluginCall{
            command, {"plugin:http|" + command, std::move(args), "main", recorder(answer)}, &scope_});
        return wait_for(answer);
    }

    const till::framework::UrlScope scope_{.allow = {json{{"url", "http://localhost:*"}}}, .deny = {}};
    FaultServer silent_{FaultServer::Fault::silent};
    std::unique_ptr<till::framework::Plugin> http_ = till::framework::plugins::http::make_http_plugin();
    std::vector<std::shared_ptr<std::optional<Answer>>> sends_;
};

std::vector<std::uint8_t> ticket_pdf()
{
    const auto answer = call("generate_keno4min_pdf", ticket_args());
    return answer.value.get<std::vector<std::uint8_t>>();
}

void ready_queue()
{
    static const bool ready = [] {
        Scheduler::reset();
        Scheduler::add_queue("Caja");
        // The queue takes its media from the printer a moment after it is added.
        for (int attempt = 0; attempt < 60 && !call("print_pdf", {{"device", "Caja"}, {"buffer", ticket_pdf()}}).ok;
             ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        Scheduler::wait_until_idle();
        return true;
    }();
    static_cast<void>(ready);
}

void generate_keno4min_pdf(benchmark::State& state)
{
    std::optional<HungExchanges> hung;
    if (state.range(0) != 0) {
        hung.emplace();
    }
    for (auto _ : state) {
        if (!call("generate_keno4min_pdf", ticket_args()).ok) {
            state.SkipWithError("the ticket was not laid out");
            break;
        }
        if (hung) {
            state.PauseTiming();
            hung->keep_hanging();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(generate_keno4min_pdf)
    ->ArgName("hung")
    ->Arg(0)
    ->Arg(hung_count)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void print_pdf(benchmark::State& state)
{
    ready_queue();
    const json args{{"device", "Caja"}, {"buffer", ticket_pdf()}};
    std::optional<HungExchanges> hung;
    if (state.range(0) != 0) {
        hung.emplace();
    }
    for (auto _ : state) {
        if (!call("print_pdf", args).ok) {
            state.SkipWithError("the ticket was not printed");
            break;
        }
        // The printer takes jobs more slowly than they come: each goes to an idle queue.
        state.PauseTiming();
        Scheduler::wait_until_idle();
        if (hung) {
            hung->keep_hanging();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(print_pdf)->ArgName("hung")->Arg(0)->Arg(hung_count)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints each command's median time with exchanges hung as a ratio to its median
// time without: the repetitions of both run interleaved, so that a change of the
// machine's load meets both alike. print_pdf's real time is mostly the scheduler's
// own; its CPU time is the host's part.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times_[run.run_name.str()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* command : {"generate_keno4min_pdf", "print_pdf"}) {
            const auto quiet = times_.find(std::string(command) + "/hung:0/real_time");
            const auto busy = times_.find(std::string(command) + "/hung:" + std::to_string(hung_count) + "/real_time");
            if (quiet != times_.end() && busy != times_.end()) {
                std::cout << command << " with " << hung_count
                          << " exchanges hung, as a ratio to none (medians): " << busy->second.real / quiet->second.real
                          << " in real time, " << busy->second.cpu / quiet->second.cpu << " in CPU time\n";
            }
        }
    }

private:
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    std::map<std::string, Times> times_;
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=8";
    std::string interleaved = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    // Defaults first: options given on the command line come after and win.
    args.insert(args.begin() + 1, {repetitions.data(), interleaved.data(), aggregates.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
