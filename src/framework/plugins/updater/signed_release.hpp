#pragma once

#include <string_view>

namespace till::framework::plugins::updater {

// The release a package must be signed as to install as the update on offer.
struct ReleaseName {
    std::string_view product;  // the product name of the packaged configuration
    std::string_view version;  // the version text the feed offered
    std::string_view platform; // "<target>-<arch>" of this build
};

// A valid signature proves who made a package, not which update it is: an old
// release or another platform's package carries a valid signature too. The signing
// script names the release in the signed trusted comment, "<product> <version>
// <platform>", one space apart; this throws UpdaterError saying what differs unless
// `trusted_comment` (already verified) names exactly `expected`.
void check_signed_release(std::string_view trusted_comment, const ReleaseName& expected);

} // namespace till::framework::plugins::updater
