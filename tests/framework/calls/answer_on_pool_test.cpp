/*
 * Checks answer_on_pool, which runs a piece of work and answers a Reply with the value the work
 * returns or, if it throws, with a failure text. The helper waits on an AnswerSlot for that
 * answer. The cases pin the wording for a thrown std::exception, for any other thrown value, and
 * for a caller-supplied FailureText that words the exception itself.
 */
#include <stdexcept>

#include "framework/calls/answer_on_pool.hpp"
#include "framework/fake_app.hpp"

namespace till::framework::testing {
namespace {

using nlohmann::json;

// Passes a failure wording only when one is given, so the plain path exercises answer_on_pool's
// default wording.
Answer answer(std::function<json()> work, std::optional<FailureText> failure = std::nullopt)
{
    AnswerSlot slot;
    if (failure)
        answer_on_pool(slot.reply(), std::move(work), std::move(*failure));
    else
        answer_on_pool(slot.reply(), std::move(work));
    return slot.get();
}

TEST(AnswerOnPool, AnswersWithTheValueOrTheTextOfWhatTheWorkThrew)
{
    struct Case {
        const char* name;
        std::function<json()> work;
        bool ok;
        json value;
    };
    // A thrown runtime_error answers with its own message; a thrown int carries no text, so it
    // gets the generic the call failed.
    for (const auto& [name, work, ok, value] : std::vector<Case>{
             {"value",
                 [] {
                     return json{{"a", 1}};
                 },
                 true, {{"a", 1}}},
             {"exception", []() -> json { throw std::runtime_error("the store file is damaged"); }, false,
                 "the store file is damaged"},
             {"anything else", []() -> json { throw 42; }, false, "the call failed"},
         }) {
        const auto got = answer(work);
        EXPECT_EQ(got.ok, ok) << name;
        EXPECT_EQ(got.value, value) << name;
    }
}

TEST(AnswerOnPool, TheCallerWordsTheFailure)
{
    // exception_text gives the stored exception's message, and the caller puts its own task prefix
    // in front of it.
    const auto got = answer([]() -> json { throw std::runtime_error("boom"); },
        [](std::exception_ptr error) { return "task print_pdf failed: " + exception_text(error); });
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.value, "task print_pdf failed: boom");
}

} // namespace
} // namespace till::framework::testing
