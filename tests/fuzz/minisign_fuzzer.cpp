// The updater's minisign readers on any file: a public key file and a package's
// signature file, each given as the feed and the settings give them (base64 text)
// and, for a deeper reach, as the file itself base64-encoded here. Each reader
// gives a key or a verdict, or an UpdaterError, never another exception.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "framework/plugins/updater/minisign_key.hpp"
#include "framework/plugins/updater/updater_error.hpp"
#include "support/base64_text.hpp"

namespace {

using till::framework::plugins::updater::MinisignKey;
using till::framework::plugins::updater::UpdaterError;

// A throwaway key pair made with `minisign -G -W` for the seed inputs; the secret
// half was not kept. corpus/minisign_fuzzer/ holds its signature of `signed_package`.
constexpr std::string_view seed_public_key
    = "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNDA3NkU2MTM5MTk5QjhBNgpSV1NtdUptUkUrWjJRRFlzckdFdmFwUkta"
      "K2Yzc2xuYjM5MGZ0WHNwNFM0L3F3T0gxSjNQV2ZSeAo=";
constexpr std::string_view signed_package = "orvane update package\n";

void read_both(std::string_view base64_text)
{
    static const auto seed_key = MinisignKey::from_base64_key_file(seed_public_key);
    try {
        MinisignKey::from_base64_key_file(base64_text).key_id_text();
    } catch (const UpdaterError&) {
    }
    try {
        const auto* package = reinterpret_cast<const std::uint8_t*>(signed_package.data());
        seed_key.verify(std::span(package, signed_package.size()), base64_text);
    } catch (const UpdaterError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    read_both(file);
    read_both(till::framework::plugins::updater::testing::base64_encode(file));
    return 0;
}
