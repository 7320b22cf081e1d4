/*
 * Parses version text into three core numbers plus dot-separated pre-release identifiers, and
 * orders two versions by precedence. parse splits off build metadata at the first '+', then
 * pre-release at the first '-' of what remains, checks every identifier, and requires exactly
 * three core numbers; each fault throws through reject with the whole text quoted. The comparison
 * uses only the numbers and the stored pre-release identifiers, so build metadata never changes
 * order or equality.
 */
#include "framework/config/semantic_version.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>

#include <stdexcept>

namespace till::framework {

namespace {

bool is_identifier_char(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

bool is_numeric(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string_view> split_dots(std::string_view s)
{
    std::vector<std::string_view> parts;
    // Each dot yields one part, so "1..2" gives an empty middle part and "" gives a single empty
    // part; callers refuse those as empty identifiers or failed numbers.
    for (;;) {
        const auto dot = s.find('.');
        parts.push_back(s.substr(0, dot));
        if (dot == std::string_view::npos)
            return parts;
        s.remove_prefix(dot + 1);
    }
}

[[noreturn]] void reject(std::string_view text)
{
    throw std::invalid_argument("not a semantic version: \"" + std::string(text) + "\"");
}

std::uint64_t parse_core_number(std::string_view part, std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // A core number must be all digits, fit in 64 bits (from_chars reports overflow as an error)
    // and carry no leading zero: "01" is refused while "0" passes.
    if (part.empty() || error != std::errc() || end != part.data() + part.size()
        || (part.size() > 1 && part.front() == '0'))
        reject(text);
    return value;
}

void check_identifiers(
    const std::vector<std::string_view>& identifiers, bool numbers_without_leading_zero, std::string_view text)
{
    for (const auto id : identifiers) {
        if (id.empty() || !std::all_of(id.begin(), id.end(), is_identifier_char))
            reject(text);
        // Only pre-release passes true, so "1.0.0-01" is refused while "1.0.0-0a" passes, and
        // build metadata such as "+001" is allowed.
        if (numbers_without_leading_zero && is_numeric(id) && id.size() > 1 && id.front() == '0')
            reject(text);
    }
}

// Numeric identifiers have no leading zeros, so the shorter one is the smaller.
std::strong_ordering compare_numeric(std::string_view a, std::string_view b)
{
    // For "10" and "9" the lengths 2 and 1 decide, so 9 comes first; equal lengths compare digit
    // by digit, putting "12" before "19".
    if (a.size() != b.size())
        return a.size() <=> b.size();
    return a.compare(b) <=> 0;
}

} // namespace

SemanticVersion SemanticVersion::parse(std::string_view text)
{
    SemanticVersion version;
    version.text_ = std::string(text);

    auto rest = text;
    // Cutting at '+' first matters because build metadata may hold '-', as in "1.0.0+build-5"; the
    // pre-release search then sees only "1.0.0".
    const auto plus = rest.find('+');
    if (plus != std::string_view::npos) {
        check_identifiers(split_dots(rest.substr(plus + 1)), false, text);
        rest = rest.substr(0, plus);
    }
    // Only the first '-' starts the pre-release, so "1.0.0-rc-1" has the single identifier "rc-1".
    const auto dash = rest.find('-');
    if (dash != std::string_view::npos) {
        const auto identifiers = split_dots(rest.substr(dash + 1));
        check_identifiers(identifiers, true, text);
        version.pre_release_.assign(identifiers.begin(), identifiers.end());
        rest = rest.substr(0, dash);
    }
    const auto core = split_dots(rest);
    if (core.size() != 3)
        reject(text);
    version.major_ = parse_core_number(core[0], text);
    version.minor_ = parse_core_number(core[1], text);
    version.patch_ = parse_core_number(core[2], text);
    return version;
}

std::strong_ordering SemanticVersion::operator<=>(const SemanticVersion& other) const
{
    // The three numbers compare as a tuple, major first, so 1.2.0 ranks above 1.1.9.
    if (const auto order = std::tie(major_, minor_, patch_) <=> std::tie(other.major_, other.minor_, other.patch_);
        order != 0)
        return order;
    // A release outranks every pre-release of the same numbers.
    if (pre_release_.empty() || other.pre_release_.empty())
        return pre_release_.empty() <=> other.pre_release_.empty();
    // Both sides have pre-release identifiers here; they are compared pairwise over the shorter
    // list.
    const auto common = std::min(pre_release_.size(), other.pre_release_.size());
    for (std::size_t i = 0; i < common; ++i) {
        const std::string_view a = pre_release_[i], b = other.pre_release_[i];
        const bool a_numeric = is_numeric(a), b_numeric = is_numeric(b);
        std::strong_ordering order = std::strong_ordering::equal;
        // Two numeric identifiers compare by value, a numeric one ranks below an alphanumeric one,
        // and two alphanumeric ones compare by their bytes: "alpha" before "beta".
        if (a_numeric && b_numeric)
            order = compare_numeric(a, b);
        else if (a_numeric != b_numeric)
            order = a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
        else
            order = a.compare(b) <=> 0;
        if (order != 0)
            return order;
    }
    // When all shared identifiers are equal the longer list ranks higher, so 1.0.0-alpha comes
    // before 1.0.0-alpha.1.
    return pre_release_.size() <=> other.pre_release_.size();
}

} // namespace till::framework
