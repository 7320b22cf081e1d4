/*
 * Moves blocking work onto the shared pool and turns its result, or anything it throws, into the
 * reply's answer.
 */
#include "framework/calls/answer_on_pool.hpp"

#include <memory>

#include "framework/runtime/task_runtime.hpp"

namespace till::framework {

std::string exception_text(std::exception_ptr error)
{
    // Rethrowing is the only way to read an exception_ptr; anything not derived from
    // std::exception gets a fixed text.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return thrown.what();
    } catch (...) {
        return "the call failed";
    }
}

void answer_on_pool(Reply reply, std::function<nlohmann::json()> work, FailureText failure)
{
    auto shared_reply = std::make_shared<Reply>(std::move(reply));
    TaskRuntime::shared().spawn_blocking(
        [shared_reply, work = std::move(work), failure = std::move(failure)] {
            try {
                shared_reply->resolve(work());
            } catch (...) {
                shared_reply->reject(failure(std::current_exception()));
            }
        },
        [] {});
}

} // namespace till::framework
