/*
 * Gives each ticket state the upper-case name that the JSON output uses.
 */
#include "records.hpp"

namespace till::backoffice_sim {

const char* state_name(TicketState state)
{
    switch (state) {
    case TicketState::pending:
        return "PENDING";
    case TicketState::drawing:
        return "DRAWING";
    case TicketState::loss:
        return "LOSS";
    case TicketState::winning:
        return "WINNING";
    case TicketState::canceled:
        return "CANCELED";
    case TicketState::payed:
        return "PAYED";
    }
    // Reached only for a value outside the enumerators, such as a cast integer, which then reads
    // as PENDING.
    return "PENDING";
}

} // namespace till::backoffice_sim
