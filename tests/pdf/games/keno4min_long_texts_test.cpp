// Texts of the records many megabytes long: the work and the memory they cost grow
// with their length, no faster. Memory is measured as a coarse bound on the peak
// resident size of this process, never time.
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "commands/command_error.hpp"
#include "commands/pdf/generate_keno4min_pdf.hpp"
#include "keno/records.hpp"
#include "pdf/qr_code.hpp"

namespace till::pdf::testing {
namespace {

// The process's resident size now and its peak since the last reset, from /proc.
class ResidentMemory {
public:
    // Linux sets the peak back to the present size on "5" (since 4.0). The heap's free
    // pages go back to the system first, or work reusing them would not show.
    static void reset_peak()
    {
        malloc_trim(0);
        std::ofstream clear_refs("/proc/self/clear_refs");
        clear_refs << "5";
        clear_refs.flush();
        if (!clear_refs) {
            throw std::runtime_error("cannot reset the peak resident size");
        }
    }
    static std::size_t current_bytes() { return field_kib("VmRSS:") * 1024; }
    static std::size_t peak_bytes() { return field_kib("VmHWM:") * 1024; }

private:
    static std::size_t field_kib(const std::string& name)
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with(name)) {
                return std::stoull(line.substr(name.size()));
            }
        }
        throw std::runtime_error("no " + name + " in /proc/self/status");
    }
};

// What a ticket costs besides its texts: the font, the logo, the libraries' tables.
constexpr std::size_t fixed_allowance = 48u << 20;
constexpr std::size_t megabyte = 1u << 20;

struct LongTextCase {
    const char* name;
    const char* record; // "ticket" or "settings"
    const char* field;
    const char* unit; // repeated to the length
    std::size_t bytes;
    const char* error; // nullptr: a ticket
};

class LongText : public ::testing::TestWithParam<LongTextCase> { };

// The whole road of the command's arguments: the JSON text as page script sends it,
// its parse, the records and the layout.
TEST_P(LongText, CostsMemoryInProportionToItsLength)
{
    const auto& c = GetParam();
    nlohmann::json arguments = {
        {"ticket",
            {{"id", "01JNQ3ZK8X9V2M4T6B7C8D9E0F"}, {"round", 4711}, {"cupon", "000123-4567"},
                {"createdAt", "2025-03-01T19:05:00-05:00"}, {"bets", {{{"nums", {1, 2, 3, 4, 5}}, {"money", 1000}}}}}},
        {"settings",
            {{"printer", {{"width", 80}}},
                {"ticket",
                    {{"disableLogo", false}, {"disableTipsQr", false}, {"showInfo", true}, {"textInfo", "Gracias"}}}}}};
    std::string text;
    text.reserve(c.bytes);
    while (text.size() < c.bytes) {
        text += c.unit;
    }
    std::string& target = std::string(c.record) == "ticket"
        ? arguments["ticket"][c.field].get_ref<std::string&>()
        : arguments["settings"]["ticket"][c.field].get_ref<std::string&>();
    target = std::move(text);
    std::string message = arguments.dump();
    arguments = nullptr;
    const std::size_t input = message.size();

    ResidentMemory::reset_peak();
    const std::size_t before = ResidentMemory::current_bytes();
    std::vector<std::uint8_t> pdf;
    std::string error;
    {
        const auto parsed = nlohmann::json::parse(message);
        try {
            const auto ticket = keno::read_keno4min_ticket(parsed.at("ticket"));
            const auto settings = keno::read_pdf_settings(parsed.at("settings"));
            pdf = commands::pdf::generate_keno4min_pdf(ticket, settings);
        } catch (const commands::CommandError& failure) {
            error = failure.what();
        }
    }
    const std::size_t growth = ResidentMemory::peak_bytes() - before;

    if (c.error != nullptr) {
        EXPECT_EQ(error, c.error);
    } else {
        EXPECT_EQ(error, "");
        EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 8), "%PDF-1.3");
    }
    EXPECT_LT(growth, 10 * input + fixed_allowance)
        << "peak growth " << growth / megabyte << " MB for " << input / megabyte << " MB of arguments";
}

INSTANTIATE_TEST_SUITE_P(Keno4MinTicket, LongText,
    ::testing::Values(
        // ULID letters and digits cost the encoder the most.
        LongTextCase{"id_of_six_megabytes", "ticket", "id", "01JNQ3ZK8X9V2M4T6B7C8D9E0F", 6 * megabyte,
            "QR code error: the text is too long for any QR code version at level M"},
        LongTextCase{"cupon_of_sixteen_megabytes", "ticket", "cupon", "000123-4567", 16 * megabyte, nullptr},
        LongTextCase{"text_info_of_sixteen_megabytes", "settings", "textInfo", "Año nuevo, señor: ¡suerte! ",
            16 * megabyte, nullptr}),
    [](const auto& test) { return std::string(test.param.name); });

// The length check refuses only what the encoder itself could not take: 5596 digits
// fill the largest symbol at level M, and one more fits in none.
TEST(QrCode, TheLongestTextThatFitsIsEncodedAndOneByteMoreIsRefused)
{
    const Image largest = qr_code_image(std::string(5596, '7'), 1);
    EXPECT_EQ(largest.width, 177u); // version 40
    try {
        qr_code_image(std::string(5597, '7'), 1);
        FAIL() << "no error";
    } catch (const QrError& error) {
        EXPECT_STREQ(error.what(), "the text is too long for any QR code version at level M");
    }
}

} // namespace
} // namespace till::pdf::testing
