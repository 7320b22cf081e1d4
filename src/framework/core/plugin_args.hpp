#pragma once

#include <string>

#include "framework/command_arguments.hpp"

namespace till::framework::core {

// The framework's own commands word every refusal alike, "invalid args `key` for
// command `name`: expected ...", naming both as the host commands do.
ArgumentTexts argument_texts(std::string command);

} // namespace till::framework::core
