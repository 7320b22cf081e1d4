/*
 * Checks percent_decode_utf8. It first turns each "%" followed by two hexadecimal digits, in
 * either case, into its byte, then replaces ill-formed UTF-8 with U+FFFD. A "+" stays a plus, and
 * raw non-ASCII bytes pass through.
 */
#include "framework/assets/percent_decoding.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::string_view encoded;
    std::string_view decoded;
};

class PercentDecoding : public testing::TestWithParam<Case> { };

TEST_P(PercentDecoding, DecodesBytesThenReplacesInvalidUtf8)
{
    EXPECT_EQ(till::framework::assets::percent_decode_utf8(GetParam().encoded), GetParam().decoded);
}

// In "%%41", the first "%" is followed by "%4", not two hex digits, so it stays and "%41" becomes
// "A". In "%E2%28%A1", "(" is not a continuation byte, so the lone E2 and the lone A1 each become
// one U+FFFD. "%00" takes an explicit length because a plain literal would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(Cases, PercentDecoding,
    testing::Values(Case{"", ""}, Case{"/orvane%2Freport", "/orvane/report"}, Case{"%3f%3F", "??"},
        Case{"a%20b+c", "a b+c"}, Case{"caf%C3%A9", "café"}, Case{"caf\xC3\xA9", "café"},
        Case{"%E2%82%AC %F0%9F%8E%B2", "€ 🎲"},
        // A "%" without two hexadecimal digits after it stays.
        Case{"%", "%"}, Case{"%4", "%4"}, Case{"100%", "100%"}, Case{"%zz%4g", "%zz%4g"}, Case{"%%41", "%A"},
        // Invalid UTF-8: one replacement per maximal ill-formed part.
        Case{"caf%E9", "caf\uFFFD"}, Case{"%C3", "\uFFFD"}, Case{"%E2%82", "\uFFFD"}, Case{"%E2%82x", "\uFFFDx"},
        Case{"%F0%9F%8E", "\uFFFD"}, Case{"%80%BF", "\uFFFD\uFFFD"}, Case{"%C0%AF", "\uFFFD\uFFFD"}, // overlong "/"
        Case{"%E0%80%AF", "\uFFFD\uFFFD\uFFFD"},          // overlong, three bytes
        Case{"%ED%A0%80", "\uFFFD\uFFFD\uFFFD"},          // a surrogate
        Case{"%F4%90%80%80", "\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        Case{"%FF%FE", "\uFFFD\uFFFD"}, Case{"%E2%28%A1", "\uFFFD(\uFFFD"}, Case{"%00", std::string_view("\0", 1)}));

} // namespace
