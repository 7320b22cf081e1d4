/*
 * Moves a reply and its work onto the shared pool, where the work's result, or a std::exception's
 * text, answers it.
 */
#include "framework/blocking_answer.hpp"

#include <memory>

#include "framework/task_runtime.hpp"

namespace till::framework {

void answer_on_pool(Reply reply, std::function<nlohmann::json()> work)
{
    auto shared_reply = std::make_shared<Reply>(std::move(reply));
    // The completion callback does nothing; the answer is given inside the work.
    TaskRuntime::shared().spawn_blocking(
        [shared_reply, work = std::move(work)] {
            try {
                shared_reply->resolve(work());
            } catch (const std::exception& error) {
                shared_reply->reject(error.what());
            }
        },
        [] {});
}

} // namespace till::framework
