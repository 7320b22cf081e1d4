#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/calls/json_text.hpp"

namespace till::framework {
namespace {

using nlohmann::json;

std::string nested_arrays(std::size_t depth, const std::string& inside)
{
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

std::string nested_objects(std::size_t depth, const std::string& inside)
{
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += R"({"a":)";
    return text + inside + std::string(depth, '}');
}

// The bridge's reader must give every text exactly the value nlohmann gives it: the
// commands' refusal texts depend on the kinds of the values they are handed.
TEST(ReadJsonText, GivesEveryTextTheValueAndKindNlohmannGivesIt)
{
    const std::vector<std::string> texts{
        R"({"cmd":"greet","args":{"name":"caja"}})",
        R"({"cmd":"save_file_tmp","args":{"buffer":[0,1,127,128,255]}})",
        R"({"a":1,"a":2})", // a repeated key keeps its last value
        R"({"b":[],"a":{},"c":null,"d":true,"e":false})",
        "[-1, 0, 1, 255, 256]",
        "[1.0, 1.5, -2.25, 1E2, 1e-3, 0.1]",
        // every kind an array's element can be, numbers at the edges of each kind
        R"([9223372036854775807, 9223372036854775808, -9223372036854775808, 18446744073709551615, 0.0,)"
        R"( "a", [1, [2]], {"b": [3]}, null, true, false])",
        "9223372036854775807",
        "9223372036854775808", // beyond int64: unsigned
        "18446744073709551615",
        "18446744073709551616", // beyond uint64: floating point
        "-9223372036854775808",
        "-9223372036854775809",
        "1e400", // out of range: not JSON for nlohmann
        R"("a\u0000b")",
        R"("\u00e9\u00f1 \ud83c\udf9f \"\\\/\b\f\n\r\t")",
        "\"caf\xc3\xa9\"",
        R"("\ud800")", // a lone surrogate
        "\"\xff\"",    // not UTF-8
        "",
        "   ",
        "nul",
        "[1,]",
        "{} {}",
        "{}x",
        R"({"cmd":"greet",})",
        "[01]",
        "[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]",
        " \n\t{\"cmd\" : \"greet\" } \n",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        const json expected = json::parse(text, nullptr, false);
        const json read = read_json_text(text);
        ASSERT_EQ(read.is_discarded(), expected.is_discarded());
        if (expected.is_discarded())
            continue;
        EXPECT_EQ(read, expected);
        EXPECT_EQ(read.dump(), expected.dump());
        // Equality holds across number kinds; the kinds themselves must agree too.
        const auto kinds = [](const json& value) {
            std::string found;
            const auto walk = [&found](const auto& self, const json& item) -> void {
                found += item.type_name();
                found += item.is_number_unsigned() ? "u " : item.is_number_integer() ? "i " : " ";
                for (const auto& child : item)
                    if (item.is_structured())
                        self(self, child);
            };
            walk(walk, value);
            return found;
        };
        EXPECT_EQ(kinds(read), kinds(expected));
    }
    // The one departure: -0 is the unsigned zero, not the signed one; the same 0 to every reader.
    EXPECT_EQ(read_json_text("-0"), json::parse("-0"));
    EXPECT_EQ(read_json_text("-0").dump(), "0");
}

TEST(ReadJsonText, ReadsALongArrayOfBytesAndDeepNesting)
{
    std::string bytes = R"({"cmd":"save_file_tmp","args":{"buffer":[)";
    for (int i = 0; i < 102400; ++i)
        bytes += (i ? "," : "") + std::to_string(i % 256);
    bytes += "]}}";
    for (const auto& text : {bytes, nested_arrays(max_json_depth, "1"), nested_objects(max_json_depth, "1"),
             nested_arrays(max_json_depth, ""), nested_arrays(max_json_depth, "18446744073709551616")}) {
        const json read = read_json_text(text);
        ASSERT_FALSE(read.is_discarded());
        EXPECT_EQ(read, json::parse(text));
    }
    EXPECT_EQ(read_json_text(bytes)["args"]["buffer"].size(), 102400U);
}

// Past the bound nothing is built, whichever of the two parsers reads the text (an
// integer beyond 64 bits sends it to nlohmann's).
TEST(ReadJsonText, RefusesTextsNestedDeeperThanTheBound)
{
    const std::size_t over = max_json_depth + 1;
    for (const auto& text :
        {nested_arrays(over, "1"), nested_arrays(over, ""), nested_objects(over, "1"), nested_objects(over, "{}"),
            nested_arrays(over, "18446744073709551616"), nested_objects(over, "18446744073709551616"),
            nested_arrays(over, "x"), R"({"cmd":"greet","args":)" + nested_objects(100000, "1") + "}",
            R"({"cmd":"save_file_tmp","args":{"buffer":)" + nested_arrays(200000, "") + "}}",
            "[18446744073709551616," + nested_arrays(200000, "") + "]"}) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_THROW(read_json_text(text), JsonTooDeep);
    }
}

TEST(FreeJson, LeavesEveryKindOfValueNull)
{
    for (const auto* text : {R"({"cmd":"save_file_tmp","args":{"buffer":[1,2,3],"deep":[[1],{"a":[2]}]}})", "[1,[2]]",
             "[]", "{}", R"("text")", "7", "null"}) {
        SCOPED_TRACE(text);
        json value = json::parse(text);
        free_json(value);
        EXPECT_TRUE(value.is_null());
    }
}

// Values built by hand may be deeper than any text the reader takes.
TEST(FreeJson, FreesNestingOfAnyDepthWithoutRecursing)
{
    for (const bool objects : {false, true}) {
        json value = 1;
        for (int level = 0; level < 200000; ++level)
            value
                = objects ? json{{"a", std::move(value)}, {"b", json::array({1, 2})}} : json::array({std::move(value)});
        free_json(value);
        EXPECT_TRUE(value.is_null());
    }
}

} // namespace
} // namespace till::framework
