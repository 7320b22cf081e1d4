#pragma once

#include <httplib.h>

#include "access_control.hpp"
#include "back_office.hpp"
#include "fault_injection.hpp"

namespace till::backoffice_sim {

// The service's 17 endpoints under /v1, each answering with the envelope. The
// server must not outlive the objects it is given.
void install_http_api(httplib::Server& server, BackOffice& office, AccessControl& access, const FaultInjection& faults);

} // namespace till::backoffice_sim
