/*
 * Tests ArgumentReader, which reads named values from a call's JSON args. On failure it returns a
 * refusal text prefixed with the family given by named_argument_texts. Each accessor takes the key
 * and a description that ends its refusal; the result is dereferenced for the value or read
 * through .error for the text. The cases pin which faults say missing and which say must be, and
 * show that a custom reader's exception text is kept.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "framework/calls/command_arguments.hpp"

namespace till::framework {
namespace {

using nlohmann::json;

// Every refusal starts with clientConfig. and the key, as in clientConfig.url is missing.
ArgumentReader reader(const json& args) { return ArgumentReader(args, named_argument_texts("clientConfig.")); }

TEST(ArgumentReader, RefusesWithTheFamilysWordsForEachFault)
{
    struct Case {
        const char* name;
        json args;
        std::function<std::string(const ArgumentReader&)> read; // the refusal text
        std::string text;
    };
    // Each reader returns only the refusal text, so one table of cases covers text, byte-list and
    // integer fields alike.
    const auto text = [](const ArgumentReader& args) { return args.text("url", "a text").error; };
    const auto bytes = [](const ArgumentReader& args) { return args.bytes("data", "a list of bytes or null").error; };
    // The range is inclusive, so -1 and 4294967296, one past each end, are refused with the
    // description's wording.
    const auto rid
        = [](const ArgumentReader& args) { return args.integer("rid", "a resource id", 0, 4294967295).error; };
    // Args that are not an object, such as an array, read as if the key were absent. A present
    // value of the wrong kind, null included, gives must be plus the description. A bad element in
    // a byte list gives the fixed 0 to 255 text, and 1.0 is refused like 1.5 because only
    // integer-kind JSON numbers count.
    for (const auto& [name, args, read, expected] : std::vector<Case>{
             {"absent", json::object(), text, "clientConfig.url is missing"},
             {"not an object around it", json::array({"url"}), text, "clientConfig.url is missing"},
             {"null", {{"url", nullptr}}, text, "clientConfig.url must be a text"},
             {"number for a text", {{"url", 1}}, text, "clientConfig.url must be a text"},
             {"text for bytes", {{"data", "abc"}}, bytes, "clientConfig.data must be a list of bytes or null"},
             {"byte too large", {{"data", {1, 256}}}, bytes, "clientConfig.data must hold numbers from 0 to 255"},
             {"negative byte", {{"data", {-1}}}, bytes, "clientConfig.data must hold numbers from 0 to 255"},
             {"fraction for a byte", {{"data", {1.5}}}, bytes, "clientConfig.data must hold numbers from 0 to 255"},
             {"a number that is not an integer", {{"data", {1.0}}}, bytes,
                 "clientConfig.data must hold numbers from 0 to 255"},
             {"text for a byte", {{"data", {"1"}}}, bytes, "clientConfig.data must hold numbers from 0 to 255"},
             {"below the range", {{"rid", -1}}, rid, "clientConfig.rid must be a resource id"},
             {"above the range", {{"rid", 4294967296}}, rid, "clientConfig.rid must be a resource id"},
             {"text for an integer", {{"rid", "1"}}, rid, "clientConfig.rid must be a resource id"},
         }) {
        EXPECT_EQ(read(reader(args)), expected) << name;
    }
}

TEST(ArgumentReader, TakesValuesOfTheKindAskedFor)
{
    const json args{
        {"url", "http://localhost:8787/v1"}, {"data", {0, 255}}, {"rid", 7}, {"flag", false}, {"value", nullptr}};
    const auto arguments = reader(args);
    EXPECT_EQ(*arguments.text("url", "a text"), "http://localhost:8787/v1");
    EXPECT_EQ(*arguments.bytes("data", "bytes"), (std::vector<std::uint8_t>{0, 255}));
    // A range of 7 to 7 admits exactly 7.
    EXPECT_EQ(*arguments.integer("rid", "an id", 7, 7), 7);
    EXPECT_EQ(*arguments.boolean("flag", "a flag"), false);
    // value() hands back a present null as a value, while has() on the next line counts that null
    // as absent, so the two disagree on the same key.
    EXPECT_EQ(*arguments.value("value"), nullptr) << "null is a value";
    EXPECT_FALSE(arguments.has("value")) << "null counts as left out";
    EXPECT_TRUE(arguments.has("rid"));
    EXPECT_EQ(arguments.value("other").error, "clientConfig.other is missing");
}

TEST(ArgumentReader, AReadersOwnRefusalKeepsItsText)
{
    const auto read = [](const json& value) -> int {
        if (!value.is_object())
            throw std::invalid_argument("expected a ticket");
        return 1;
    };
    const json args{{"ticket", 5}};
    // The message of the thrown invalid_argument follows the key and a colon. A key that is absent
    // still gets the plain missing text.
    EXPECT_EQ(reader(args).read<int>("ticket", read).error, "clientConfig.ticket: expected a ticket");
    EXPECT_EQ(reader(args).read<int>("settings", read).error, "clientConfig.settings is missing");
    EXPECT_EQ(*reader({{"ticket", json::object()}}).read<int>("ticket", read), 1);
}

} // namespace
} // namespace till::framework
