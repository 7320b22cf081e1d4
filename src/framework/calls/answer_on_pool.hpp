#pragma once

#include <exception>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/calls/reply.hpp"

namespace till::framework {

// Words the failure of blocking work, from the exception it threw.
using FailureText = std::function<std::string(std::exception_ptr)>;

// The exception's own text.
std::string exception_text(std::exception_ptr error);

// Runs blocking work on the task runtime's pool and answers with its value, or
// rejects with the text `failure` gives for the exception it throws. Nothing the
// work throws leaves the pool: the host goes on.
void answer_on_pool(Reply reply, std::function<nlohmann::json()> work, FailureText failure = exception_text);

} // namespace till::framework
