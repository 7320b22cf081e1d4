/*
 * Builds a text function for one command's argument refusals. A missing key gets the short form;
 * every other fault gets the "invalid args" prefix plus a description chosen by the fault kind.
 */
#include "app/command_arguments.hpp"

namespace till::app {

framework::ArgumentTexts host_command_texts(std::string command)
{
    using Fault = framework::Refusal::Fault;
    return [command = std::move(command)](const framework::Refusal& refusal) -> std::string {
        const std::string key(refusal.key);
        if (refusal.fault == Fault::missing)
            return "command " + command + " missing required key " + key;
        const std::string invalid = "invalid args `" + key + "` for command `" + command + "`: ";
        switch (refusal.fault) {
        case Fault::bad_element:
            return invalid + "invalid value: " + refusal.found->dump() + ", expected a byte (an integer from 0 to 255)";
        case Fault::refused:
            return invalid + std::string(refusal.reason);
        default:
            // Any remaining fault is a type mismatch; a refusal with no found value is described
            // as null.
            return invalid + "invalid type: " + (refusal.found ? refusal.found->type_name() : "null") + ", expected "
                + std::string(refusal.expected);
        }
    };
}

} // namespace till::app
