#pragma once

#include "printer/spooler.hpp"

namespace till::printer::cups {

// The spooler of the CUPS scheduler named by the user's CUPS settings (cupsServer()):
// its queues and the user's saved instances of them (lpoptions), in the scheduler's
// order. Printers only advertised on the network are not the user's and are left out.
// An instance is listed under its queue's name, so a queue with saved instances shows
// its name more than once.
class CupsSpooler final : public Spooler {
public:
    std::vector<std::unique_ptr<Printer>> printers() override;
};

} // namespace till::printer::cups
