/*
 * Builds a formatter that captures the command name and turns a refused key and its expected form
 * into one message.
 */
#include "framework/core/plugin_args.hpp"

namespace till::framework::core {

ArgumentTexts argument_texts(std::string command)
{
    return [command = std::move(command)](const Refusal& refusal) {
        return "invalid args `" + std::string(refusal.key) + "` for command `" + command + "`: expected "
            + std::string(refusal.expected);
    };
}

} // namespace till::framework::core
