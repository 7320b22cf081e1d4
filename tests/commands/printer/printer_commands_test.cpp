/*
 * Tests printers() and print_pdf against a test scheduler. Each test resets the scheduler and adds
 * the queues Caja and Barra. The failure cases check which errors come out as a CommandError with
 * a fixed text and which escape as other exceptions. NoScheduler points CUPS at a socket that
 * nothing listens on, SmallFileLimit caps the size of written files, and one test points TMPDIR at
 * a plain file.
 */
#include <cups/cups.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "commands/command_error.hpp"
#include "commands/printer/printer_commands.hpp"
#include "pdf_samples.hpp"
#include "scheduler.hpp"

namespace till::commands::printer {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using till::printer::testing::black_pages_pdf;
using till::printer::testing::Scheduler;

// Sends this thread's CUPS requests to a socket no scheduler listens on.
class NoScheduler {
public:
    // TMPDIR must be set, because its value is used to build the socket path.
    NoScheduler() : socket_(std::string(std::getenv("TMPDIR")) + "/no-scheduler.sock")
    {
        cupsSetServer(socket_.c_str());
    }
    NoScheduler(const NoScheduler&) = delete;
    NoScheduler& operator=(const NoScheduler&) = delete;
    // Passing nullptr to cupsSetServer puts the default server back for later tests.
    ~NoScheduler() { cupsSetServer(nullptr); }

private:
    std::string socket_;
};

// Makes every file write past 512 bytes fail.
class SmallFileLimit {
public:
    // handler_ keeps the old SIGXFSZ handler for the destructor. Ignoring the signal makes a write
    // past the limit fail with an error instead of killing the process.
    SmallFileLimit() : handler_(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = 512;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    SmallFileLimit(const SmallFileLimit&) = delete;
    SmallFileLimit& operator=(const SmallFileLimit&) = delete;
    ~SmallFileLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, handler_);
    }

private:
    rlimit saved_{};
    void (*handler_)(int);
};

class PrinterCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Scheduler::reset();
        Scheduler::add_queue("Caja");
        Scheduler::add_queue("Barra");
    }
};

// The names come back in alphabetical order, not in the order the queues were added.
TEST_F(PrinterCommandsTest, PrintersAnswersTheNames) { EXPECT_THAT(printers(), ElementsAre("Barra", "Caja")); }

// When no scheduler can be reached, the failure must not be a CommandError. The CommandError
// clause comes first, so such an error is caught there and reported as a failure rather than
// matched by the std::exception clause.
TEST_F(PrinterCommandsTest, PrintersFailsAsATaskWhenTheSpoolerCannotList)
{
    NoScheduler no_scheduler;
    try {
        printers();
        ADD_FAILURE() << "listed printers without a scheduler";
    } catch (const CommandError& error) {
        ADD_FAILURE() << "answered as a command error: " << error.what();
    } catch (const std::exception& error) {
        EXPECT_THAT(error.what(), StartsWith("Failed to get printers"));
    }
}

TEST_F(PrinterCommandsTest, PrintPdfPrintsAndAnswersNothing)
{
    EXPECT_NO_THROW(print_pdf("Caja", black_pages_pdf({{58, 100}})));
    Scheduler::wait_until_idle();
    EXPECT_THAT(Scheduler::landed_jobs(), ::testing::SizeIs(1));
}

struct Failure {
    const char* name;
    std::function<void()> print;
    const char* answer;
};

class PrintPdfFailureTest : public PrinterCommandsTest, public ::testing::WithParamInterface<Failure> { };

// Each case must throw a CommandError whose text equals the expected answer exactly.
TEST_P(PrintPdfFailureTest, AnswersTheFixedText)
{
    try {
        GetParam().print();
        ADD_FAILURE() << "printed";
    } catch (const CommandError& error) {
        EXPECT_STREQ(error.what(), GetParam().answer);
    }
}

// Builds a fresh PDF of three pages, each made with the arguments {58, 100}.
const auto ticket = [] { return black_pages_pdf({{58, 100}, {58, 100}, {58, 100}}); };

INSTANTIATE_TEST_SUITE_P(FourTexts, PrintPdfFailureTest,
    ::testing::Values(Failure{"NoScheduler",
                          [] {
                              NoScheduler no_scheduler;
                              print_pdf("Caja", ticket());
                          },
                          "Failed to get printers"},
        Failure{"OtherCase", [] { print_pdf("CAJA", ticket()); }, "Printer not found"},
        Failure{"FileTooSmall",
            [] {
                // The PDF is built before the file size limit takes effect, so only print_pdf's
                // own temporary file is cut short.
                const auto pdf = ticket();
                SmallFileLimit limit;
                print_pdf("Caja", pdf);
            },
            "Failed to write to temp file"},
        Failure{"QueueRefuses",
            [] {
                // The queue exists but refuses the job, which gives a different text from a
                // missing queue.
                Scheduler::reject_jobs("Caja");
                print_pdf("Caja", ticket());
            },
            "Failed to print PDF"}),
    [](const auto& test) { return std::string(test.param.name); });

// With TMPDIR pointing at a regular file, the temporary file cannot be created. That failure must
// escape as an exception that is not a CommandError and has a non-empty message.
TEST_F(PrinterCommandsTest, PrintFileThatCannotBeCreatedFailsAsATask)
{
    const std::string temp_dir = std::getenv("TMPDIR");
    const std::string not_a_directory = temp_dir + "/plain-file";
    std::ofstream(not_a_directory) << "";
    setenv("TMPDIR", not_a_directory.c_str(), 1);
    bool failed_as_task = false;
    try {
        print_pdf("Caja", ticket());
    } catch (const CommandError& error) {
        ADD_FAILURE() << "answered as a command error: " << error.what();
    } catch (const std::exception& error) {
        failed_as_task = true;
        EXPECT_THAT(std::string(error.what()), Not(IsEmpty()));
    }
    // TMPDIR is restored before the last check, so later tests see the scratch directory again.
    setenv("TMPDIR", temp_dir.c_str(), 1);
    EXPECT_TRUE(failed_as_task);
}

} // namespace
} // namespace till::commands::printer
