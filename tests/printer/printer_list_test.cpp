#include <cups/cups.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printer/cups/cups_spooler.hpp"
#include "printer/printer_list.hpp"
#include "scheduler.hpp"

namespace till::printer {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Scheduler;
using ::testing::StartsWith;

class PrinterListTest : public ::testing::Test {
protected:
    void SetUp() override { Scheduler::reset(); }

    std::vector<std::string> listed()
    {
        cups::CupsSpooler spooler;
        return list_printers(spooler);
    }
};

TEST_F(PrinterListTest, NoQueueListsNothingEvenWithAPrinterAdvertisedOnTheNetwork) { EXPECT_THAT(listed(), IsEmpty()); }

TEST_F(PrinterListTest, QueuesComeInTheSchedulersOrder)
{
    Scheduler::add_queue("Caja");
    Scheduler::add_queue("Barra");
    EXPECT_THAT(listed(), ElementsAre("Barra", "Caja"));
}

// CUPS names are unique regardless of case (lpadmin -p caja changes Caja), so the one
// way two entries share a name is a queue with saved instances.
TEST_F(PrinterListTest, SavedInstancesRepeatTheirQueuesName)
{
    Scheduler::add_queue("Caja");
    Scheduler::add_queue("caja");
    Scheduler::add_queue("Barra");
    Scheduler::save_instance("Caja", "borrador", "media=iso_a4_210x297mm");
    Scheduler::save_instance("Zeta", "sin-cola", "copies=2");
    EXPECT_THAT(listed(), ElementsAre("Barra", "Caja", "Caja"));
}

TEST_F(PrinterListTest, UnreachableSchedulerFailsWithTheEnumerationMessage)
{
    Scheduler::add_queue("Caja");
    // libcups keeps the server per thread: this thread alone looks at a socket no
    // scheduler listens on.
    const std::string nowhere = std::string(std::getenv("TMPDIR")) + "/no-scheduler.sock";
    cupsSetServer(nowhere.c_str());
    try {
        listed();
        ADD_FAILURE() << "listed printers without a scheduler";
    } catch (const PrinterEnumerationError& error) {
        EXPECT_THAT(error.what(), StartsWith("Failed to get printers: "));
    }
    cupsSetServer(nullptr);
    EXPECT_THAT(listed(), ElementsAre("Caja"));
}

} // namespace
} // namespace till::printer
