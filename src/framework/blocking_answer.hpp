#pragma once

#include <functional>

#include <nlohmann/json.hpp>

#include "framework/reply.hpp"

namespace till::framework {

// Runs a plugin's blocking work on the task runtime's pool and answers with its
// value, or rejects with the text of the exception it throws.
void answer_on_pool(Reply reply, std::function<nlohmann::json()> work);

} // namespace till::framework
