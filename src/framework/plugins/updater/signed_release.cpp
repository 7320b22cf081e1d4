/*
 * Checks that an already verified trusted comment names exactly the expected product, version and
 * platform. It splits the comment at its two spaces, compares each field as plain text, and throws
 * at the first field that differs.
 */
#include "framework/plugins/updater/signed_release.hpp"

#include <string>

#include "framework/plugins/updater/updater_error.hpp"

namespace till::framework::plugins::updater {

namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

} // namespace

void check_signed_release(std::string_view trusted_comment, const ReleaseName& expected)
{
    constexpr auto none = std::string_view::npos;
    const auto first_space = trusted_comment.find(' ');
    const auto second_space = first_space == none ? none : trusted_comment.find(' ', first_space + 1);
    // Exactly two spaces are needed; a wrong count and a wrong product give the same message.
    if (second_space == none || trusted_comment.find(' ', second_space + 1) != none
        || trusted_comment.substr(0, first_space) != expected.product)
        throw UpdaterError("the update package is not signed as a release of " + std::string(expected.product)
            + " (its trusted comment is " + quoted(trusted_comment) + ")");
    // For "app 1.2.0 linux-x86_64" the spaces are at 3 and 9, so the version is the five
    // characters from 4, "1.2.0". It must equal the offered text exactly, so "1.2.0+b1" differs.
    const auto version = trusted_comment.substr(first_space + 1, second_space - first_space - 1);
    if (version != expected.version)
        throw UpdaterError("the update package is signed as version " + quoted(version)
            + ", not as the offered version " + std::string(expected.version));
    const auto platform = trusted_comment.substr(second_space + 1);
    if (platform != expected.platform)
        throw UpdaterError("the update package is signed for the platform " + quoted(platform) + ", not for "
            + std::string(expected.platform));
}

} // namespace till::framework::plugins::updater
