/*
 * Verifies MinisignKey against signatures that the minisign tool makes. A fixture creates two key
 * pairs in a scratch directory, loads our public key, writes a small package file and signs it
 * with either pair. Tests that accept a signature compare the trusted comment that verify returns.
 * Tests that refuse one compare the exact UpdaterError message through refusal(). A parameterised
 * suite builds key files by hand to check how key ids are printed.
 */
#include <gtest/gtest.h>

#include "framework/plugins/updater/minisign_key.hpp"
#include "framework/plugins/updater/updater_error.hpp"
#include "support/base64_text.hpp"
#include "support/command_line.hpp"
#include "support/minisign_key_pair.hpp"
#include "support/scratch_directory.hpp"

namespace till::framework::plugins::updater {
namespace {

using namespace till::framework::plugins::updater::testing;
using till::testing::ScratchDirectory;

// Signatures made by the minisign tool itself, checked against keys it made.
class MinisignSignatures : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    MinisignKeyPair ours{scratch.path(), "ours"};
    MinisignKeyPair theirs{scratch.path(), "theirs"};
    // Members initialise in declaration order, so the scratch directory and both pairs exist
    // before this key is read from our public key.
    MinisignKey key = MinisignKey::from_base64_key_file(ours.public_key_base64());
    std::filesystem::path package = scratch.path() / "package.run";
    std::string contents = "#!/bin/sh\necho installing\n";

    // The pairs sign the file on disk, but verify checks bytes() in memory. That lets a test
    // change contents after signing.
    void SetUp() override { write_file(package, contents); }

    std::span<const std::uint8_t> bytes() const
    {
        return {reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()};
    }

    // Signatures are handled as base64 of the whole minisign file. The second line of that file is
    // itself base64, and its first two decoded bytes name the algorithm.
    static std::string algorithm_of(const std::string& signature)
    {
        const auto file = base64_decode(signature);
        const auto line_start = file.find('\n') + 1;
        return base64_decode(file.substr(line_start, file.find('\n', line_start) - line_start)).substr(0, 2);
    }

    // Returning "accepted" when nothing throws makes an unexpected acceptance fail as a readable
    // string mismatch.
    std::string refusal(const std::string& signature) const
    {
        try {
            key.verify(bytes(), signature);
        } catch (const UpdaterError& error) {
            return error.what();
        }
        return "accepted";
    }
};

TEST_F(MinisignSignatures, AcceptsAPrehashedSignatureByTheKey)
{
    // The false argument asks for the prehashed form, and the last argument becomes the trusted
    // comment that verify hands back.
    const auto signature = ours.sign(package, false, "orvane 0.1.37 linux-x86_64");
    ASSERT_EQ(algorithm_of(signature), "ED");
    EXPECT_EQ(key.verify(bytes(), signature), "orvane 0.1.37 linux-x86_64");
}

TEST_F(MinisignSignatures, AcceptsASignatureOfAnEmptyPackage)
{
    // The file is rewritten before signing because sign reads it from disk.
    contents.clear();
    write_file(package, contents);
    EXPECT_EQ(key.verify(bytes(), ours.sign(package)), "package package.run");
}

TEST_F(MinisignSignatures, ReadsTheKeyIdThatMinisignPrints)
{
    const auto key_file = base64_decode(ours.public_key_base64());
    // The id that key_id_text gives must match the one the tool wrote into the public key's
    // untrusted comment.
    EXPECT_EQ(key_file.substr(0, key_file.find('\n')), "untrusted comment: minisign public key " + key.key_id_text());
}

struct KeyIdCase {
    std::string bytes; // as the key file holds them, least significant first
    std::string text;
};

class KeyIdText : public ::testing::TestWithParam<KeyIdCase> { };

// minisign drops the leading zeros of the number: one key in sixteen has fewer digits.
TEST_P(KeyIdText, IsTheNumberAsMinisignPrintsIt)
{
    const auto& [id, text] = GetParam();
    // The key line is hand-built as the "Ed" algorithm bytes, the eight id bytes and a 32-byte
    // public key of filler.
    const auto key_line = base64_encode("Ed" + id + std::string(32, '\x5a'));
    const auto key_file = base64_encode("untrusted comment: minisign public key " + text + "\n" + key_line + "\n");
    EXPECT_EQ(MinisignKey::from_base64_key_file(key_file).key_id_text(), text);
}

INSTANTIATE_TEST_SUITE_P(KeyIds, KeyIdText,
    ::testing::Values(KeyIdCase{std::string("\xa6\xb8\x99\x91\x13\xe6\x76\x40", 8), "4076E6139199B8A6"},
        KeyIdCase{std::string("\x50\xc5\x03\xb7\x1a\xb3\x1d\x07", 8), "71DB31AB703C550"},
        KeyIdCase{std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8), "1"}, KeyIdCase{std::string(8, '\0'), "0"}));

TEST_F(MinisignSignatures, RefusesATamperedPackage)
{
    // The signature covers the original contents, and appending afterwards changes only the bytes
    // that verify sees.
    const auto signature = ours.sign(package);
    contents += "rm -rf /\n";
    EXPECT_EQ(refusal(signature), "the update package does not match its signature");
}

TEST_F(MinisignSignatures, RefusesASignatureByAnotherKey)
{
    const auto their_key = MinisignKey::from_base64_key_file(theirs.public_key_base64());
    EXPECT_EQ(refusal(theirs.sign(package)),
        "the update was signed with key " + their_key.key_id_text() + ", not with the configured key "
            + key.key_id_text());
}

TEST_F(MinisignSignatures, RefusesAnotherKeysSignatureCarryingOurKeyId)
{
    // The key id is rewritten to ours, so the id check passes and the refusal has to come from the
    // signature check itself.
    const auto forged = signature_file::with_key_id_of(theirs.sign(package), ours.public_key_base64());
    EXPECT_EQ(refusal(forged), "the update package does not match its signature");
}

TEST_F(MinisignSignatures, RefusesTheLegacyNonPrehashedForm)
{
    // Passing true asks the tool for the legacy form, whose algorithm bytes are "Ed" rather than
    // "ED".
    const auto legacy = ours.sign(package, true);
    ASSERT_EQ(algorithm_of(legacy), "Ed");
    EXPECT_EQ(refusal(legacy),
        "the update signature uses the legacy non-prehashed algorithm \"Ed\"; only prehashed \"ED\" signatures are "
        "accepted");
}

TEST_F(MinisignSignatures, RefusesAnAlteredTrustedComment)
{
    // Only the trusted comment changes and the global signature over it stays, so that check fails
    // while the package signature still matches.
    const auto altered = signature_file::with_trusted_comment(ours.sign(package), "package 9.9.9");
    EXPECT_EQ(refusal(altered), "the trusted comment of the update signature does not verify");
}

TEST_F(MinisignSignatures, RefusesAnUnknownAlgorithm)
{
    EXPECT_EQ(refusal(signature_file::with_algorithm(ours.sign(package), "EC")),
        "the update signature uses an unknown algorithm");
}

TEST_F(MinisignSignatures, RefusesTextsThatAreNoSignatureFile)
{
    const auto signature = ours.sign(package);
    const auto file = base64_decode(signature);
    // The file ends with a newline, so searching back from the character before it finds the end
    // of the third line. Cutting there drops the global signature line.
    const auto without_last_line = file.substr(0, file.rfind('\n', file.size() - 2) + 1);
    // Searching for "trusted comment:" past the first line finds the third line. The rebuilt file
    // then keeps every line except the signature, which is swapped for a short one.
    const auto untrusted_end = file.find('\n');
    // The list covers empty text, text that is not base64, truncated base64 and a trailing
    // newline. It also covers a missing or extra line, a first line renamed to "comment", a short
    // signature line and a public key file.
    for (const auto& text : {
             std::string(),
             std::string("not base64!"),
             signature.substr(0, signature.size() - 4),
             signature + "\n",
             base64_encode(without_last_line),
             base64_encode(file + "extra line\n"),
             base64_encode("comment" + file.substr(file.find(':'))),
             base64_encode(file.substr(0, untrusted_end + 1) + "RWQ=\n"
                 + file.substr(file.find("trusted comment:", untrusted_end + 2))),
             ours.public_key_base64(),
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(refusal(text), "the update signature is not a base64 minisign signature file");
    }
}

} // namespace
} // namespace till::framework::plugins::updater
