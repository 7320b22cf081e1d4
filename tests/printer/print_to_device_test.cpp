/*
 * Tests print_to_device and print_pdf_file against a real CUPS scheduler driven by the Scheduler
 * helper, which each test resets to a single queue named "Caja". Prints go through CupsSpooler.
 * Tests then wait until the scheduler is idle and read the landed job back with read_landed_pdf,
 * checking that its pages fill an 80 × 1000 mm roll from the corner. Other tests change the
 * surroundings of a print: a stuck clock, a file size limit, a TMPDIR that is a plain file, an
 * unreachable server, a second printer with the same name and a latch holding concurrent prints.
 * They check which PrintFailure comes back and which print files stay in the temporary directory.
 */
#include <cups/cups.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <latch>
#include <memory>
#include <set>
#include <thread>

#include "pdf_samples.hpp"
#include "printer/cups/cups_spooler.hpp"
#include "printer/pdf_file_printing.hpp"
#include "printer/print_to_device.hpp"
#include "printer/printer_list.hpp"
#include "scheduler.hpp"

namespace till::printer {
namespace {

using namespace testing;
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// The sheet every landed page is expected to have: 80 mm wide, 1000 mm long.
constexpr double roll_width_mm = 80;
constexpr double roll_length_mm = 1000;
constexpr double tolerance_mm = 0.5;

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Answers `instant` to the first `times` readings, then the system clock.
PrintFile::Clock stuck_clock(std::chrono::system_clock::time_point instant, int times)
{
    // The counter is shared, so every copy of the returned Clock draws on one count, and atomic
    // because threads read it at once. With times = 4, fetch_sub returns 4, 3, 2 and 1, and those
    // readings get `instant`; the fifth sees 0 and gets now().
    auto remaining = std::make_shared<std::atomic<int>>(times);
    return [=] { return remaining->fetch_sub(1) > 0 ? instant : std::chrono::system_clock::now(); };
}

std::chrono::system_clock::time_point an_instant()
{
    // Whole seconds plus 123456789 ns, so the instant has a sub-second part that is not zero.
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())
        + std::chrono::nanoseconds(123456789);
}

// The page must be the whole roll, with ink from the top left corner out to the given width and
// height.
void expect_on_roll(const LandedPage& page, double ink_width_mm, double ink_height_mm)
{
    EXPECT_THAT(page.size.width_mm, DoubleNear(roll_width_mm, tolerance_mm));
    EXPECT_THAT(page.size.height_mm, DoubleNear(roll_length_mm, tolerance_mm));
    EXPECT_THAT(page.ink_left_mm, DoubleNear(0, tolerance_mm));
    EXPECT_THAT(page.ink_top_mm, DoubleNear(0, tolerance_mm));
    EXPECT_THAT(page.ink_right_mm, DoubleNear(ink_width_mm, tolerance_mm));
    EXPECT_THAT(page.ink_bottom_mm, DoubleNear(ink_height_mm, tolerance_mm));
}

class PrintToDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Scheduler::reset();
        Scheduler::add_queue("Caja");
    }

    std::optional<PrintFailure> print(std::string_view device, const std::vector<std::uint8_t>& pdf,
        const PrintFile::Clock& clock = std::chrono::system_clock::now)
    {
        cups::CupsSpooler spooler;
        return print_to_device(spooler, device, pdf, clock);
    }

    // The one job that landed, once the scheduler has sent everything.
    std::filesystem::path only_landed_job()
    {
        // Waiting first counts jobs that are still being sent. Throwing instead of asserting lets
        // this helper return a value.
        Scheduler::wait_until_idle();
        const auto landed = Scheduler::landed_jobs();
        if (landed.size() != 1)
            throw std::runtime_error(std::to_string(landed.size()) + " jobs landed instead of one");
        return landed.front();
    }
};

TEST_F(PrintToDeviceTest, TicketLandsAsOneJobNamedByDigitsAcrossTheWholeRoll)
{
    const auto ticket = black_pages_pdf({{58, 100}});

    EXPECT_EQ(print("Caja", ticket), std::nullopt);

    const auto landed = only_landed_job();
    EXPECT_TRUE(all_digits(job_name(landed))) << landed;
    const auto pages = read_landed_pdf(landed);
    ASSERT_THAT(pages, SizeIs(1));
    // A 58 × 100 ticket scaled by 80/58 prints 80 × 137.9 mm.
    expect_on_roll(pages[0], roll_width_mm, 100 * roll_width_mm / 58);
    EXPECT_THAT(Scheduler::temporary_files(), IsEmpty());
}

TEST_F(PrintToDeviceTest, EveryPageIsFittedToTheSheetKeepingItsProportions)
{
    const auto document = black_pages_pdf({{58, 100}, {100, 50}, {40, 2000}});

    EXPECT_EQ(print("Caja", document), std::nullopt);

    const auto pages = read_landed_pdf(only_landed_job());
    ASSERT_THAT(pages, SizeIs(3));
    // 100 × 50 scales by 0.8 to 80 × 40. For 40 × 2000 the quotients are 2 and 0.5, so it prints
    // 20 × 1000.
    expect_on_roll(pages[0], 80, 100 * 80.0 / 58);
    expect_on_roll(pages[1], 80, 40);
    expect_on_roll(pages[2], 20, 1000);
}

TEST_F(PrintToDeviceTest, NameMustMatchExactly)
{
    // Other case, a leading or trailing space, an accented letter and the empty name all fail, so
    // names are neither folded nor trimmed.
    for (const std::string device : {"caja", "CAJA", "Caja ", " Caja", "Cajá", ""}) {
        SCOPED_TRACE("device \"" + device + "\"");
        EXPECT_EQ(print(device, black_pages_pdf({{58, 100}})), PrintFailure::printer_not_found);
    }
    Scheduler::wait_until_idle();
    EXPECT_THAT(Scheduler::landed_jobs(), IsEmpty());
    EXPECT_THAT(Scheduler::temporary_files(), IsEmpty());
}

TEST_F(PrintToDeviceTest, BytesThatAreNoPdfPrintNoPageAndSucceed)
{
    // Begins with the PDF header but holds nothing else.
    const std::string not_pdf = "%PDF-1.7 but nothing else";
    for (const auto& bytes : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(not_pdf.begin(), not_pdf.end())}) {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(print("Caja", bytes), std::nullopt);
    }
    Scheduler::wait_until_idle();
    EXPECT_THAT(Scheduler::landed_jobs(), IsEmpty());
    EXPECT_THAT(Scheduler::temporary_files(), IsEmpty());
}

TEST_F(PrintToDeviceTest, QueueRefusingTheJobFailsAndKeepsTheCompleteFile)
{
    Scheduler::reject_jobs("Caja");
    const auto ticket = black_pages_pdf({{58, 100}});

    EXPECT_EQ(print("Caja", ticket), PrintFailure::print_failed);

    const auto kept = Scheduler::temporary_files();
    ASSERT_THAT(kept, SizeIs(1));
    EXPECT_TRUE(all_digits(kept[0].filename().string())) << kept[0];
    EXPECT_EQ(read_bytes(kept[0]), ticket);
    // The kept file can be read and written by its owner only.
    EXPECT_EQ(std::filesystem::status(kept[0]).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    Scheduler::wait_until_idle();
    EXPECT_THAT(Scheduler::landed_jobs(), IsEmpty());
}

TEST_F(PrintToDeviceTest, FirstOfTwoPrintersOfTheSameNamePrints)
{
    // Adds an instance "borrador" of Caja with A4 media, so two printers named Caja are listed;
    // the checks confirm the second prints on A4 before showing the print used the first's 80 mm
    // roll.
    Scheduler::save_instance("Caja", "borrador", "media=iso_a4_210x297mm");
    cups::CupsSpooler spooler;
    auto printers = spooler.printers();
    ASSERT_THAT(printers, SizeIs(2));
    const auto instance_sheet = printers[1]->load_defaults();
    ASSERT_TRUE(instance_sheet);
    ASSERT_THAT(instance_sheet->width / points_per_mm, DoubleNear(210, tolerance_mm)) << "the instance prints on A4";

    EXPECT_EQ(print("Caja", black_pages_pdf({{58, 100}})), std::nullopt);

    const auto pages = read_landed_pdf(only_landed_job());
    ASSERT_THAT(pages, SizeIs(1));
    EXPECT_THAT(pages[0].size.width_mm, DoubleNear(roll_width_mm, tolerance_mm));
}

// Hands out the scheduler's printers, each holding its print until `latch` counts down,
// so that every print file of the test exists at the same time.
class LatchedSpooler final : public Spooler {
public:
    explicit LatchedSpooler(std::latch& latch) : latch_(latch) { }

    std::vector<std::unique_ptr<Printer>> printers() override
    {
        std::vector<std::unique_ptr<Printer>> latched;
        for (auto& printer : real_.printers())
            latched.push_back(std::make_unique<LatchedPrinter>(std::move(printer), latch_));
        return latched;
    }

private:
    class LatchedPrinter final : public Printer {
    public:
        LatchedPrinter(std::unique_ptr<Printer> real, std::latch& latch) : real_(std::move(real)), latch_(latch) { }
        const std::string& name() const override { return real_->name(); }
        std::optional<Sheet> load_defaults() override
        {
            // Every print blocks here until all `prints` threads have arrived.
            latch_.arrive_and_wait();
            return real_->load_defaults();
        }
        std::unique_ptr<Job> start_job(const std::string& title) override { return real_->start_job(title); }

    private:
        std::unique_ptr<Printer> real_;
        std::latch& latch_;
    };

    cups::CupsSpooler real_;
    std::latch& latch_;
};

TEST_F(PrintToDeviceTest, PrintsAtTheSameTimeAndClockStepWriteDifferentFiles)
{
    constexpr int prints = 4;
    // The first four clock readings give the same instant, so the prints cannot tell their files
    // apart by time alone.
    const auto clock = stuck_clock(an_instant(), prints);
    const auto ticket = black_pages_pdf({{58, 100}});
    std::latch all_files_written(prints);
    // Each result starts as print_failed, so a thread that never stores its result fails the Each
    // check.
    std::vector<std::optional<PrintFailure>> results(prints, PrintFailure::print_failed);
    {
        // jthreads join when this block ends, so all results are stored before they are checked.
        std::vector<std::jthread> threads;
        for (int index = 0; index < prints; ++index)
            threads.emplace_back([&, index] {
                LatchedSpooler spooler(all_files_written);
                results[index] = print_to_device(spooler, "Caja", ticket, clock);
            });
    }

    EXPECT_THAT(results, ::testing::Each(::testing::Eq(std::nullopt)));
    Scheduler::wait_until_idle();
    std::set<std::string> names;
    for (const auto& landed : Scheduler::landed_jobs()) {
        EXPECT_TRUE(all_digits(job_name(landed))) << landed;
        names.insert(job_name(landed));
        EXPECT_THAT(read_landed_pdf(landed), SizeIs(1));
    }
    // Four different digit-only names mean no two prints shared a job name.
    EXPECT_THAT(names, SizeIs(prints));
    EXPECT_THAT(Scheduler::temporary_files(), IsEmpty());
}

TEST_F(PrintToDeviceTest, FileLeftByAnEarlierJobIsNeitherReusedNorTouched)
{
    const auto instant = an_instant();
    // A file left under the name a print at `instant` would use, holding someone else's content.
    const auto left_behind = std::filesystem::temp_directory_path() / print_file_name(instant);
    std::ofstream(left_behind) << "left by a failed print";

    // Only the first clock reading is `instant`; later readings come from the system clock.
    EXPECT_EQ(print("Caja", black_pages_pdf({{58, 100}}), stuck_clock(instant, 1)), std::nullopt);

    EXPECT_NE(job_name(only_landed_job()), left_behind.filename().string());
    EXPECT_THAT(Scheduler::temporary_files(), ElementsAre(left_behind));
    const auto kept = read_bytes(left_behind);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "left by a failed print");
}

TEST_F(PrintToDeviceTest, FailedWriteKeepsThePartialFileAndPrintsNothing)
{
    // 512 bytes is less than the three-page document, as the assertion below checks.
    constexpr rlim_t file_size_limit = 512;
    const auto document = black_pages_pdf({{58, 100}, {58, 100}, {58, 100}});
    ASSERT_GT(document.size(), file_size_limit);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Past the limit write() fails with EFBIG instead of raising SIGXFSZ.
    const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = file_size_limit;
    setrlimit(RLIMIT_FSIZE, &limited);

    const auto result = print("Caja", document);

    // The limit and the handler are restored before any assertion, since an ASSERT that fails
    // returns early and would leave them in place.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, saved_handler);
    EXPECT_EQ(result, PrintFailure::temp_file_unwritable);
    const auto kept = Scheduler::temporary_files();
    ASSERT_THAT(kept, SizeIs(1));
    // The kept file holds exactly the first 512 bytes of the document.
    EXPECT_EQ(read_bytes(kept[0]), std::vector<std::uint8_t>(document.begin(), document.begin() + file_size_limit));
    Scheduler::wait_until_idle();
    EXPECT_THAT(Scheduler::landed_jobs(), IsEmpty());
}

TEST_F(PrintToDeviceTest, PrintFileThatCannotBeCreatedFailsTheWholeJob)
{
    const std::string temp_dir = std::getenv("TMPDIR");
    const std::string not_a_directory = temp_dir + "/plain-file";
    // A regular file at this path makes creating any file under it fail.
    std::ofstream(not_a_directory) << "";
    setenv("TMPDIR", not_a_directory.c_str(), 1);

    // Expected to throw rather than return a PrintFailure.
    EXPECT_THROW(print("Caja", black_pages_pdf({{58, 100}})), std::exception);

    setenv("TMPDIR", temp_dir.c_str(), 1);
    // Only the plain file is left in the temporary directory.
    EXPECT_THAT(Scheduler::temporary_files(), ElementsAre(not_a_directory));
    Scheduler::wait_until_idle();
    EXPECT_THAT(Scheduler::landed_jobs(), IsEmpty());
}

TEST_F(PrintToDeviceTest, UnreachableSchedulerFailsBeforeAnyFileIsWritten)
{
    const std::string nowhere = std::string(std::getenv("TMPDIR")) + "/no-scheduler.sock";
    // Points CUPS at a socket path where no scheduler listens; passing nullptr afterwards restores
    // the default server.
    cupsSetServer(nowhere.c_str());
    const auto result = print("Caja", black_pages_pdf({{58, 100}}));
    cupsSetServer(nullptr);

    EXPECT_EQ(result, PrintFailure::printers_unavailable);
    EXPECT_THAT(Scheduler::temporary_files(), IsEmpty());
}

TEST_F(PrintToDeviceTest, FileOfFourGibibytesIsNotPrinted)
{
    const auto huge = std::filesystem::temp_directory_path() / "huge";
    std::ofstream(huge) << "";
    // 2^32 bytes is 4294967296, one more than the largest 32-bit unsigned value.
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 32);
    cups::CupsSpooler spooler;
    const auto printer = find_printer(spooler.printers(), "Caja");
    ASSERT_TRUE(printer);

    // print_pdf_file is called directly on the printer find_printer found, with a digit-only
    // title.
    EXPECT_FALSE(print_pdf_file(*printer, huge, "4294967296"));

    std::filesystem::remove(huge);
    Scheduler::wait_until_idle();
    EXPECT_THAT(Scheduler::landed_jobs(), IsEmpty());
}

} // namespace
} // namespace till::printer
