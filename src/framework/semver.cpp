/*
 * Parses version texts of the form major.minor.patch with an optional pre-release after '-' and
 * build metadata after '+', and orders them with a release above its pre-releases and pre-release
 * identifiers compared field by field.
 */
#include <charconv>
#include <stdexcept>

#include "framework/app_context.hpp"

namespace till::framework {

namespace {

std::uint64_t read_number(std::string_view& rest, const std::string& whole)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    const auto length = static_cast<std::size_t>(end - rest.data());
    // Refuses an empty number, one beyond 64 bits (from_chars reports it out of range) and a
    // leading zero, so "01" fails while "0" passes.
    if (error != std::errc() || length == 0 || (length > 1 && rest.front() == '0'))
        throw std::invalid_argument("invalid version text: " + whole);
    rest.remove_prefix(length);
    return value;
}

void expect(std::string_view& rest, char c, const std::string& whole)
{
    if (rest.empty() || rest.front() != c)
        throw std::invalid_argument("invalid version text: " + whole);
    rest.remove_prefix(1);
}

bool all_digits(std::string_view s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

SemVer parse_semver(const std::string& text)
{
    // rest shrinks as each part is read; "1.2.3-rc.1+b5" gives 1, 2, 3 and pre-release "rc.1", and
    // its build part is dropped.
    std::string_view rest = text;
    SemVer v;
    v.major = read_number(rest, text);
    expect(rest, '.', text);
    v.minor = read_number(rest, text);
    expect(rest, '.', text);
    v.patch = read_number(rest, text);
    if (!rest.empty() && rest.front() == '-') {
        rest.remove_prefix(1);
        const auto plus = rest.find('+');
        v.pre_release = std::string(rest.substr(0, plus));
        rest = plus == std::string_view::npos ? std::string_view() : rest.substr(plus);
        // An empty pre-release, as in "1.2.3-" or "1.2.3-+b", or one with a character other than a
        // letter, digit, '-' or '.', is refused.
        if (v.pre_release.empty() || v.pre_release.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-.") != std::string::npos)
            throw std::invalid_argument("invalid version text: " + text);
    }
    if (!rest.empty() && rest.front() == '+')
        rest = {}; // build metadata takes no part in precedence
    // Trailing text that is neither pre-release nor build, as in "1.2.3x", is refused here.
    if (!rest.empty())
        throw std::invalid_argument("invalid version text: " + text);
    return v;
}

std::string SemVer::text() const
{
    auto s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    // The build part is not kept, so "1.2.3-rc.1+b5" comes back as "1.2.3-rc.1".
    return pre_release.empty() ? s : s + "-" + pre_release;
}

int compare(const SemVer& a, const SemVer& b)
{
    for (auto [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}})
        if (x != y)
            return x < y ? -1 : 1;
    if (a.pre_release == b.pre_release)
        return 0;
    // A release outranks any of its pre-releases.
    if (a.pre_release.empty())
        return 1;
    if (b.pre_release.empty())
        return -1;
    // Dot-separated identifiers are compared pair by pair: two all-digit ones by length, then by
    // digits, so "2" comes before "10"; a numeric one before an alphanumeric one; others by byte
    // order.
    std::string_view ra = a.pre_release, rb = b.pre_release;
    while (!ra.empty() && !rb.empty()) {
        const auto ia = ra.substr(0, ra.find('.')), ib = rb.substr(0, rb.find('.'));
        ra.remove_prefix(std::min(ra.size(), ia.size() + 1));
        rb.remove_prefix(std::min(rb.size(), ib.size() + 1));
        if (ia == ib)
            continue;
        const bool na = all_digits(ia), nb = all_digits(ib);
        if (na && nb)
            return ia.size() != ib.size() ? (ia.size() < ib.size() ? -1 : 1) : (ia < ib ? -1 : 1);
        if (na != nb)
            return na ? -1 : 1;
        return ia < ib ? -1 : 1;
    }
    // When every pair matched, the shorter list is lower: "alpha" comes before "alpha.1".
    return ra.empty() == rb.empty() ? 0 : (ra.empty() ? -1 : 1);
}

} // namespace till::framework
