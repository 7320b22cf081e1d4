/*
 * Tests print_to_device against FakeSpooler. Its printers and jobs all write into one Script owned
 * by the fixture: fields set before a print choose the failures, while titles, streamed, finished
 * and cancelled record what happened. The fixture points TMPDIR at a scratch directory, so
 * temporary_files lists only the print files that print_to_device leaves behind. Parameterised
 * suites inject one spooler fault at each step, check how pages are fitted to sheets of several
 * sizes, and check rotated pages by rendering the streamed bytes back with read_landed_pdf. A last
 * test calls fit_to_sheet directly with zero sides.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "pdf_samples.hpp"
#include "printer/pdf_file_printing.hpp"
#include "printer/print_to_device.hpp"
#include "printer/sheet_placement.hpp"
#include "support/scratch_directory.hpp"

// Spooler failures that a real scheduler cannot be made to show, and the rendering
// seen from the spooler's side.
namespace till::printer {
namespace {

using testing::black_pages_pdf;
using ::testing::DoubleNear;
using ::testing::IsEmpty;
using testing::points_per_mm;
using testing::read_landed_pdf;
using ::testing::SizeIs;

// Sample pages are read back at 4 pixels per mm, so ink edges can land a pixel or two away from
// the exact value.
constexpr double tolerance_mm = 0.5;

// What the fake spooler was asked to do, and how it answers.
struct Script {
    bool enumeration_fails = false;
    // Answer of load_defaults, in points, 80 × 1000 mm by default; an empty optional is a printer
    // that has no defaults.
    std::optional<Sheet> sheet = Sheet{80 * points_per_mm, 1000 * points_per_mm};
    bool refuses_job = false;
    // Byte budget for the whole job. A write that would take streamed past it fails and stores
    // nothing, so 100 cuts a stream off early; SIZE_MAX means no limit.
    std::size_t takes_bytes = SIZE_MAX;
    bool refuses_finish = false;

    // Titles are recorded even when start_job then refuses the job.
    std::vector<std::string> titles;
    std::vector<std::uint8_t> streamed;
    bool finished = false;
    // Set by the job's destructor to whether finish never succeeded.
    bool cancelled = false;
};

class FakeSpooler final : public Spooler {
public:
    explicit FakeSpooler(Script& script) : script_(script) { }

    std::vector<std::unique_ptr<Printer>> printers() override
    {
        if (script_.enumeration_fails)
            throw PrinterEnumerationError("Failed to get printers: no spooler");
        std::vector<std::unique_ptr<Printer>> printers;
        printers.push_back(std::make_unique<FakePrinter>(script_));
        return printers;
    }

private:
    class FakeJob final : public Job {
    public:
        explicit FakeJob(Script& script) : script_(script) { }
        // A job destroyed without a successful finish counts as cancelled. The tests read this
        // after print returns, so the job must be gone by then.
        ~FakeJob() override { script_.cancelled = !script_.finished; }
        bool write(std::span<const unsigned char> bytes) override
        {
            // A write that would overrun the budget is refused whole, never stored in part.
            if (script_.streamed.size() + bytes.size() > script_.takes_bytes)
                return false;
            script_.streamed.insert(script_.streamed.end(), bytes.begin(), bytes.end());
            return true;
        }
        bool finish() override
        {
            script_.finished = !script_.refuses_finish;
            return script_.finished;
        }

    private:
        Script& script_;
    };

    class FakePrinter final : public Printer {
    public:
        explicit FakePrinter(Script& script) : script_(script) { }
        const std::string& name() const override { return name_; }
        std::optional<Sheet> load_defaults() override { return script_.sheet; }
        std::unique_ptr<Job> start_job(const std::string& title) override
        {
            script_.titles.push_back(title);
            // A refused job is reported as a null job.
            if (script_.refuses_job)
                return nullptr;
            return std::make_unique<FakeJob>(script_);
        }

    private:
        Script& script_;
        std::string name_ = "Caja";
    };

    Script& script_;
};

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PrintFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saves TMPDIR for TearDown. An unset variable is saved as empty and unset again
        // afterwards, and a variable set to an empty string is unset too.
        saved_tmpdir_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        // Print files put in the temporary directory then land in the scratch directory, where
        // temporary_files looks.
        setenv("TMPDIR", temp_dir_.c_str(), 1);
    }
    void TearDown() override
    {
        if (saved_tmpdir_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", saved_tmpdir_.c_str(), 1);
    }

    std::vector<std::filesystem::path> temporary_files() const
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(temp_dir_))
            files.push_back(entry.path());
        return files;
    }

    std::optional<PrintFailure> print(const std::vector<std::uint8_t>& pdf)
    {
        // A new spooler for each call shares script_, so the Script keeps everything this print
        // did.
        FakeSpooler spooler(script_);
        return print_to_device(spooler, "Caja", pdf);
    }

    // The streamed document, read back as the printer would.
    std::vector<testing::LandedPage> streamed_pages() const
    {
        // The file is written inside the scratch directory and removed before returning, so it
        // never appears among temporary_files.
        const auto path = temp_dir_ / "streamed.pdf";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(script_.streamed.data()),
                static_cast<std::streamsize>(script_.streamed.size()));
        auto pages = read_landed_pdf(path);
        std::filesystem::remove(path);
        return pages;
    }

    Script script_;
    till::testing::ScratchDirectory scratch_;
    // Members are built in declaration order, so this must stay below scratch_; placed above it,
    // it would read a directory that does not exist yet.
    const std::filesystem::path temp_dir_ = scratch_.path();
    std::string saved_tmpdir_;
};

TEST_F(PrintFaultsTest, EnumerationFailureWritesNoFile)
{
    script_.enumeration_fails = true;
    EXPECT_EQ(print(black_pages_pdf({{58, 100}})), PrintFailure::printers_unavailable);
    EXPECT_THAT(temporary_files(), IsEmpty());
}

// One fault: the case name, a function that sets the fault in the Script, and whether a job exists
// by the time the print fails.
struct SpoolerFault {
    const char* name;
    void (*inject)(Script&);
    bool job_started;
};

class SpoolerFaultTest : public PrintFaultsTest, public ::testing::WithParamInterface<SpoolerFault> { };

TEST_P(SpoolerFaultTest, FailsThePrintKeepsTheCompleteFileAndPrintsNothing)
{
    // The fault is injected before the print, on the fixture's Script.
    GetParam().inject(script_);
    const auto ticket = black_pages_pdf({{58, 100}});

    EXPECT_EQ(print(ticket), PrintFailure::print_failed);

    const auto kept = temporary_files();
    ASSERT_THAT(kept, SizeIs(1));
    EXPECT_EQ(read_bytes(kept[0]), ticket);
    EXPECT_FALSE(script_.finished);
    // A started job is destroyed unfinished, so cancelled is true. With NoDefaults or JobRefused
    // no FakeJob is ever built, so cancelled stays false.
    EXPECT_EQ(script_.cancelled, GetParam().job_started);
}

// StreamCutOff lets the job start and fails the write once the stream passes 100 bytes;
// FinishRefused fails only at the last step.
INSTANTIATE_TEST_SUITE_P(EveryStep, SpoolerFaultTest,
    ::testing::Values(SpoolerFault{"NoDefaults", [](Script& s) { s.sheet.reset(); }, false},
        SpoolerFault{"JobRefused", [](Script& s) { s.refuses_job = true; }, false},
        SpoolerFault{"StreamCutOff", [](Script& s) { s.takes_bytes = 100; }, true},
        SpoolerFault{"FinishRefused", [](Script& s) { s.refuses_finish = true; }, true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PrintFaultsTest, JobIsNamedByItsPrintFileAndTheFileIsDeletedAfterwards)
{
    EXPECT_EQ(print(black_pages_pdf({{58, 100}})), std::nullopt);

    ASSERT_THAT(script_.titles, SizeIs(1));
    // The job's title is digits only.
    EXPECT_THAT(script_.titles[0], ::testing::MatchesRegex("[0-9]+"));
    EXPECT_TRUE(script_.finished);
    EXPECT_THAT(temporary_files(), IsEmpty());
}

TEST_F(PrintFaultsTest, BytesThatAreNoPdfFinishAJobWithNothingInIt)
{
    // Empty input still opens and finishes a job, but nothing is streamed into it.
    EXPECT_EQ(print({}), std::nullopt);
    EXPECT_TRUE(script_.finished);
    EXPECT_THAT(script_.streamed, IsEmpty());
}

// sheet_mm is in millimetres here and is turned into points by the test; printed_* give the
// expected ink box.
struct Fit {
    const char* name;
    Sheet sheet_mm;
    testing::PageSize page;
    double printed_width_mm;
    double printed_height_mm;
};

class FitTest : public PrintFaultsTest, public ::testing::WithParamInterface<Fit> { };

TEST_P(FitTest, PageFillsTheSheetFromItsCornerKeepingProportions)
{
    const Fit& fit = GetParam();
    // Converts the millimetre sheet to points, the unit load_defaults answers in.
    script_.sheet = Sheet{fit.sheet_mm.width * points_per_mm, fit.sheet_mm.height * points_per_mm};

    EXPECT_EQ(print(black_pages_pdf({fit.page})), std::nullopt);

    const auto pages = streamed_pages();
    ASSERT_THAT(pages, SizeIs(1));
    EXPECT_THAT(pages[0].size.width_mm, DoubleNear(fit.sheet_mm.width, tolerance_mm));
    EXPECT_THAT(pages[0].size.height_mm, DoubleNear(fit.sheet_mm.height, tolerance_mm));
    EXPECT_THAT(pages[0].ink_left_mm, DoubleNear(0, tolerance_mm));
    EXPECT_THAT(pages[0].ink_top_mm, DoubleNear(0, tolerance_mm));
    EXPECT_THAT(pages[0].ink_right_mm, DoubleNear(fit.printed_width_mm, tolerance_mm));
    EXPECT_THAT(pages[0].ink_bottom_mm, DoubleNear(fit.printed_height_mm, tolerance_mm));
}

// The smaller of the two side quotients wins. A 58 × 150 page on an 80 mm roll scales by 80/58 ≈
// 1.379, giving 80 × 206.9 mm. A 58 × 594 page on a 210 × 297 sheet has quotients 3.62 and 0.5, so
// it prints at 29 × 297.
INSTANTIATE_TEST_SUITE_P(Sheets, FitTest,
    ::testing::Values(Fit{"NarrowTicketOnWideRoll", {80, 1000}, {58, 150}, 80, 150 * 80.0 / 58},
        Fit{"WideTicketOnNarrowRoll", {58, 1000}, {80, 150}, 58, 150 * 58.0 / 80},
        Fit{"LongPageOnShortSheet", {210, 297}, {58, 297 * 2}, 29, 297},
        Fit{"SamePage", {80, 200}, {80, 200}, 80, 200}),
    [](const auto& test) { return std::string(test.param.name); });

struct Turn {
    const char* name;
    int rotate;
    // The black quarter as the sheet shows it, in millimetres from the sheet's corner.
    double ink_left_mm, ink_top_mm, ink_right_mm, ink_bottom_mm;
};

class TurnedPageTest : public PrintFaultsTest, public ::testing::WithParamInterface<Turn> { };

// A page of 40 x 100 mm on a roll 80 mm wide: upright it prints twice its size, turned
// a quarter it shows 100 x 40 and prints at 0.8.
TEST_P(TurnedPageTest, PrintsAsAViewerShowsItFromTheSheetsCorner)
{
    const Turn& turn = GetParam();

    // The sample page has black only over its top left 20 × 50 mm.
    EXPECT_EQ(print(testing::corner_marked_pdf({40, 100}, turn.rotate)), std::nullopt);

    const auto pages = streamed_pages();
    ASSERT_THAT(pages, SizeIs(1));
    EXPECT_THAT(pages[0].ink_left_mm, DoubleNear(turn.ink_left_mm, tolerance_mm));
    EXPECT_THAT(pages[0].ink_top_mm, DoubleNear(turn.ink_top_mm, tolerance_mm));
    EXPECT_THAT(pages[0].ink_right_mm, DoubleNear(turn.ink_right_mm, tolerance_mm));
    EXPECT_THAT(pages[0].ink_bottom_mm, DoubleNear(turn.ink_bottom_mm, tolerance_mm));
}

// Upright scales by 80/40 = 2, giving ink 0..40 × 0..100. A quarter clockwise shows 100 × 40 at
// 0.8, which is 80 × 32, and the black corner moves to the top right: 40..80 × 0..16. A half turn
// gives 80 × 200 with ink at the bottom right. 270 and -90 both put it at the bottom left, and 450
// acts as 90.
INSTANTIATE_TEST_SUITE_P(Rotations, TurnedPageTest,
    ::testing::Values(Turn{"Upright", 0, 0, 0, 40, 100}, Turn{"QuarterClockwise", 90, 40, 0, 80, 16},
        Turn{"HalfTurn", 180, 40, 100, 80, 200}, Turn{"ThreeQuarters", 270, 0, 16, 40, 32},
        Turn{"QuarterAnticlockwise", -90, 0, 16, 40, 32}, Turn{"FullTurn", 450, 40, 0, 80, 16}),
    [](const auto& test) { return std::string(test.param.name); });

// Read as sheet side over page side, 0/0 is not a number and is passed over, leaving 100/50 = 2.
// In the second call the height quotient is 200/0, infinite, so the width quotient 2 is the
// smaller.
TEST(FitToSheetTest, QuotientThatIsNotANumberIsPassedOver)
{
    const Sheet empty_sheet{0, 100};
    EXPECT_DOUBLE_EQ(fit_to_sheet(empty_sheet, 0, 50), 2);
    EXPECT_DOUBLE_EQ(fit_to_sheet(Sheet{100, 200}, 50, 0), 2);
}

} // namespace
} // namespace till::printer
