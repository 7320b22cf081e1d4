/*
 * Checks content_type_for, which maps an asset key to a MIME type by its extension. The Kinds
 * suite covers the recognised extensions, matched regardless of letter case as "/LOGO.SVG" shows.
 * The Others suite covers keys that fall back to application/octet-stream.
 */
#include "framework/assets/content_type.hpp"

#include <gtest/gtest.h>

namespace {

// One key and the content type it has to map to.
struct Case {
    std::string_view key;
    std::string_view content_type;
};

class ContentType : public testing::TestWithParam<Case> { };

TEST_P(ContentType, FollowsTheExtension)
{
    EXPECT_EQ(till::framework::assets::content_type_for(GetParam().key), GetParam().content_type);
}

// Hashed build names such as "start.DdLv4V0y.js" still resolve by their final extension alone, and
// ".jpg" and ".jpeg" give the same type.
INSTANTIATE_TEST_SUITE_P(Kinds, ContentType,
    testing::Values(Case{"/index.html", "text/html"}, Case{"/_app/immutable/assets/0.dDQjIOle.css", "text/css"},
        Case{"/_app/immutable/entry/start.DdLv4V0y.js", "text/javascript"},
        Case{"/_app/immutable/workers/timer.worker-BXkv-3m3.js", "text/javascript"},
        Case{"/_app/version.json", "application/json"}, Case{"/assets/logo.svg", "image/svg+xml"},
        Case{"/favicon.png", "image/png"}, Case{"/assets/images/login-bgImage.jpg", "image/jpeg"},
        Case{"/assets/images/foto.jpeg", "image/jpeg"}, Case{"/assets/sounds/jackpot.mp3", "audio/mpeg"},
        Case{"/assets/sounds/jackpot.wav", "audio/wav"}, Case{"/fonts/ClashDisplay-Variable.woff2", "font/woff2"},
        Case{"/fonts/ClashDisplay-Variable.woff", "font/woff"}, Case{"/fonts/Inter-VariableFont.ttf", "font/ttf"},
        Case{"/LOGO.SVG", "image/svg+xml"}));

// Several kinds of key all get the generic binary type: an unlisted extension, no extension, a dot
// inside a folder name, a trailing dot, a bare word equal to a type's name, and the empty key.
INSTANTIATE_TEST_SUITE_P(Others, ContentType,
    testing::Values(Case{"/robots.txt", "application/octet-stream"}, Case{"/LICENSE", "application/octet-stream"},
        Case{"/v1.2/LICENSE", "application/octet-stream"}, Case{"/fonts/.woff2/readme", "application/octet-stream"},
        Case{"/archivo.", "application/octet-stream"}, Case{"/html", "application/octet-stream"},
        Case{"", "application/octet-stream"}));

} // namespace
