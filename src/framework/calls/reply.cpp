#include "framework/calls/reply.hpp"

#include "framework/runtime/main_thread.hpp"

namespace till::framework {

Reply::Reply(Sink deliver) : sink_(std::move(deliver)) { }

Reply::~Reply()
{
    if (sink_)
        send(false, "the host dropped this call without an answer");
}

void Reply::resolve(nlohmann::json value) { send(true, std::move(value)); }

void Reply::reject(std::string message) { send(false, std::move(message)); }

void Reply::send(bool ok, nlohmann::json value)
{
    if (!sink_)
        return;
    auto sink = std::exchange(sink_, nullptr);
    // The page can only be answered from the main loop; an answer made there goes at
    // once, without waiting for another turn of the loop.
    if (on_main_thread()) {
        sink(ok, std::move(value));
        return;
    }
    dispatch_to_main([sink = std::move(sink), ok, value = std::move(value)]() mutable { sink(ok, std::move(value)); });
}

} // namespace till::framework
