/*
 * Drives dispatch_command as the bridge does and reads each answer off the GLib main loop,
 * checking which names it takes, the order in which each command checks its arguments, and what it
 * answers. call builds a CommandRequest whose Reply fills a shared slot, then iterates the default
 * main context until the slot is set. Tests that change TMPDIR or ORVANE_TIME_SERVER unset them at
 * the end.
 */
#include <filesystem>
#include <optional>

#include <glib.h>
#include <gtest/gtest.h>

#include "app/dispatch_command.hpp"
#include "support/scratch_directory.hpp"

namespace till::app {
namespace {

using nlohmann::json;

// handled is false only when dispatch_command declined the request; ok and value are what the
// Reply was called with.
struct Answer {
    bool handled = true;
    bool ok = false;
    json value;
};

// Calls one host command as the bridge does and waits for its answer, which comes
// from the main loop like every answer to a page.
Answer call(const std::string& name, json args = json::object())
{
    // The Reply's lambda holds its own copy of this pointer, so the slot outlives this call if
    // needed.
    auto answer = std::make_shared<std::optional<Answer>>();
    framework::CommandRequest request{name, std::move(args), "main", framework::Reply([answer](bool ok, json value) {
                                          *answer = Answer{true, ok, std::move(value)};
                                      })};
    if (!dispatch_command(request)) {
        // A declined request is still answered here, and the loop waits for that answer, before
        // the call reports handled as false.
        request.reply.reject("not handled");
        while (!*answer)
            g_main_context_iteration(nullptr, TRUE);
        return Answer{false, false, {}};
    }
    while (!*answer)
        g_main_context_iteration(nullptr, TRUE);
    return **answer;
}

TEST(Greet, AnswersWithTheNameExactlyAsSent)
{
    EXPECT_EQ(
        call("greet", {{"name", "  Ana María "}}).value, "Hello,   Ana María ! You've been greeted from the host.");
    // An empty name is accepted and leaves nothing between the comma's space and the exclamation
    // mark.
    EXPECT_EQ(call("greet", {{"name", ""}}).value, "Hello, ! You've been greeted from the host.");
    EXPECT_EQ(call("greet", {{"name", "x"}, {"other", 1}}).value, "Hello, x! You've been greeted from the host.");
}

TEST(Greet, RejectsAMissingOrMistypedName)
{
    const auto missing = call("greet");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.value, "command greet missing required key name");
    const auto mistyped = call("greet", {{"name", 5}});
    EXPECT_FALSE(mistyped.ok);
    EXPECT_EQ(mistyped.value, "invalid args `name` for command `greet`: invalid type: number, expected a string");
}

TEST(Dispatch, TakesOnlyTheSixNamesExactly)
{
    // Case, a trailing space, an added or dropped letter and a plugin-style name are all refused.
    for (const char* name : {"Greet", "greeT", "greet ", "greets", "printer", "print_pdfs", "Print_pdf",
             "get_time_offset_", "generate_keno4min_pdf_", "generate_keno4min_pdfxx", "", "plugin:store|get"})
        EXPECT_FALSE(call(name).handled) << name;
}

TEST(PrintPdf, RefusesABufferThatIsNotBytesBeforeAnythingIsPrinted)
{
    // Each element must be a whole number from 0 to 255, so 1.0 is refused like 1.5; the error
    // names the buffer, not the device.
    for (const json& element : {json(256), json(-1), json(1.5), json(1.0), json("1"), json(nullptr)}) {
        const auto answer = call("print_pdf", {{"device", "nowhere"}, {"buffer", json::array({1, element})}});
        EXPECT_FALSE(answer.ok);
        const std::string text = answer.value.get<std::string>();
        EXPECT_TRUE(text.starts_with("invalid args `buffer` for command `print_pdf`: ")) << text;
    }
}

TEST(PrintPdf, NamesTheMissingDeviceAndDoesNotReadTheBuffer)
{
    const auto answer = call("print_pdf", {{"buffer", "not even bytes"}});
    // The device is checked before the buffer, whose string value would otherwise be refused too.
    EXPECT_EQ(answer.value, "command print_pdf missing required key device");
}

TEST(SaveFileTmp, WritesNoFileWithoutABuffer)
{
    const testing::ScratchDirectory scratch;
    const auto& folder = scratch.path();
    // TMPDIR points the saved file into the scratch folder, so is_empty shows whether anything was
    // written.
    setenv("TMPDIR", folder.c_str(), 1);
    const auto answer = call("save_file_tmp");
    EXPECT_EQ(answer.value, "command save_file_tmp missing required key buffer");
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    const auto saved = call("save_file_tmp", {{"buffer", {1, 2, 3}}});
    EXPECT_TRUE(saved.ok) << saved.value;
    EXPECT_EQ(saved.value, nullptr);
    EXPECT_FALSE(std::filesystem::is_empty(folder));
    unsetenv("TMPDIR");
}

TEST(GetTimeOffset, AnswersWithTheClientsErrorWhenTheServerCannotBeReached)
{
    // Names under .invalid never resolve, so the SNTP exchange fails; the extra argument is
    // ignored.
    setenv("ORVANE_TIME_SERVER", "time.invalid", 1);
    const auto answer = call("get_time_offset", {{"extra", true}});
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(answer.value.get<std::string>().starts_with("Error al sincronizar con el servidor SNTP: "))
        << answer.value;
    unsetenv("ORVANE_TIME_SERVER");
}

const json ticket = {{"id", "01JF0000000000000000000000"}, {"round", 1234}, {"cupon", "C-1"},
    {"createdAt", "2025-03-01T19:05:00-05:00"}, {"bets", {{{"nums", {1, 2, 3}}, {"money", 2000}}}}};
const json settings = {{"printer", {{"width", 58}}},
    {"ticket", {{"disableLogo", false}, {"disableTipsQr", false}, {"showInfo", false}, {"textInfo", ""}}}};

TEST(GenerateKeno4minPdf, ReadsTheTicketBeforeTheSettings)
{
    // The ticket fails on its id type and settings are missing too, yet only the ticket is named.
    const auto bad_ticket = call("generate_keno4min_pdf", {{"ticket", {{"id", 1}}}});
    EXPECT_FALSE(bad_ticket.ok);
    EXPECT_TRUE(
        bad_ticket.value.get<std::string>().starts_with("invalid args `ticket` for command `generate_keno4min_pdf`: "));
    const auto no_settings = call("generate_keno4min_pdf", {{"ticket", ticket}});
    EXPECT_EQ(no_settings.value, "command generate_keno4min_pdf missing required key settings");
}

TEST(GenerateKeno4minPdf, AnswersTwoCallsMadeTogetherEachWithItsOwnDocument)
{
    // Both requests are dispatched before the loop runs, so the two generations are pending
    // together.
    auto first = std::make_shared<std::optional<Answer>>(), second = std::make_shared<std::optional<Answer>>();
    json other = ticket;
    other["cupon"] = "C-2";
    for (auto [slot, record] : {std::pair{first, ticket}, std::pair{second, other}}) {
        framework::CommandRequest request{"generate_keno4min_pdf", {{"ticket", record}, {"settings", settings}}, "main",
            framework::Reply([slot](bool ok, json value) {
                *slot = Answer{true, ok, std::move(value)};
            })};
        ASSERT_TRUE(dispatch_command(request));
    }
    while (!*first || !*second)
        g_main_context_iteration(nullptr, TRUE);
    ASSERT_TRUE((*first)->ok) << (*first)->value;
    ASSERT_TRUE((*second)->ok) << (*second)->value;
    const auto pdf_start = json::array({'%', 'P', 'D', 'F'});
    for (const auto& answer : {**first, **second}) {
        ASSERT_TRUE(answer.value.is_array());
        // Each answer is a byte array whose first four elements must match the PDF header.
        EXPECT_EQ(json(std::vector<json>(answer.value.begin(), answer.value.begin() + 4)), pdf_start);
    }
    // The tickets differ only in their coupon, so unequal documents show neither reply got the
    // other's bytes.
    EXPECT_NE((*first)->value, (*second)->value);
}

} // namespace
} // namespace till::app
