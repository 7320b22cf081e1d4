/*
 * Builds the application context on a dedicated pthread with an 8 MiB stack and blocks until it
 * finishes. The caller and the thread share the job by address. The thread writes the context into
 * it, and the caller reads it only after pthread_join, so no lock is needed.
 */
#include "app/context_thread.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <pthread.h>

#include "app/build_app_context.hpp"
#include "framework/runtime/fatal_error.hpp"

namespace till::app {

namespace {

constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

struct ContextJob {
    const PackagedData* data;
    std::optional<framework::AppContext> context;
};

void* build_on_thread(void* argument)
{
    auto& job = *static_cast<ContextJob*>(argument);
    pthread_setname_np(pthread_self(), "app-context");
    try {
        job.context = build_app_context(*job.data);
    } catch (const std::exception& error) {
        framework::report_fatal_error(error.what());
    }
    return nullptr;
}

} // namespace

framework::AppContext build_context_on_own_thread(const PackagedData& data)
{
    ContextJob job{&data, std::nullopt};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, context_stack_size);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, build_on_thread, &job);
    pthread_attr_destroy(&attributes);
    if (error != 0)
        framework::fatal_error(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
    pthread_join(thread, nullptr);

    // An empty context after the join means the build did not complete. _Exit ends the process at
    // once, without exit handlers or static destructors.
    if (!job.context) {
        std::fputs("failed to create the generated application context\n", stderr);
        std::fflush(stderr);
        std::_Exit(framework::fatal_exit_code);
    }
    return std::move(*job.context);
}

} // namespace till::app
