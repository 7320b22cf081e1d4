/*
 * Parses minisign public key and signature files given as base64 text and checks a package against
 * them with libsodium. Each file is base64-decoded whole, split into lines, and its key or
 * signature line is decoded again; fixed offsets then take the two-byte algorithm, the eight-byte
 * key id and the key or signature. verify checks the algorithm and the key id before any
 * cryptography, then the Ed25519 signature over the BLAKE2b digest of the data, then the global
 * signature over the signature and trusted comment, and returns the comment only when both verify.
 * Both public entry points initialise libsodium first.
 */
#include "framework/plugins/updater/minisign_key.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <vector>

#include <sodium.h>

#include "framework/plugins/updater/updater_error.hpp"
#include "handles/sodium_library.hpp"

namespace till::framework::plugins::updater {

namespace {

// The untrusted comment is only checked for its prefix; the trusted prefix is cut off before the
// comment is signed-checked and returned.
constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";
// key_algorithm and legacy_algorithm are the same text: a public key line names "Ed", while on a
// signature line "Ed" marks the non-prehashed form, which verify refuses.
constexpr std::string_view key_algorithm = "Ed";
constexpr std::string_view prehashed_algorithm = "ED";
constexpr std::string_view legacy_algorithm = "Ed";

constexpr std::size_t algorithm_size = 2;
constexpr std::size_t key_id_size = 8;
// A public key line decodes to 2 + 8 + 32 = 42 bytes; a signature line to 2 + 8 + 64 = 74 bytes.
constexpr std::size_t key_line_size = algorithm_size + key_id_size + crypto_sign_PUBLICKEYBYTES;
constexpr std::size_t signature_line_size = algorithm_size + key_id_size + crypto_sign_BYTES;

// Runs before any libsodium call; an initialisation failure becomes an UpdaterError.
void ensure_sodium()
{
    if (!handles::ensure_sodium_initialised())
        throw UpdaterError("the signature library could not be initialised");
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text)
{
    // Four base64 characters give at most three bytes, plus three bytes of slack; a 56-character
    // key line gets a 45-byte buffer and decodes to 42 bytes, and the vector is then shrunk to
    // that length.
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // No characters are ignored, and the decoder must stop at the very end, so trailing junk or a
    // partial decode gives nullopt instead of a prefix.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
            sodium_base64_VARIANT_ORIGINAL)
            != 0
        || end != text.data() + text.size())
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

// The lines of a small text file; a final line break and CR before LF are allowed.
std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    // "a\r\nb\n" gives "a" and "b": the final break adds no empty line, but a blank line in the
    // middle yields an empty entry.
    while (!text.empty()) {
        const auto newline = text.find('\n');
        auto line = text.substr(0, newline);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    }
    return lines;
}

// Views the bytes as characters without copying; the view lasts only as long as the vector.
std::string_view as_text(const std::vector<std::uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

struct SignatureFile {
    std::string algorithm;
    std::array<std::uint8_t, key_id_size> key_id{};
    std::array<std::uint8_t, crypto_sign_BYTES> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, crypto_sign_BYTES> global_signature{};
};

SignatureFile read_signature_file(std::string_view signature_base64)
{
    const UpdaterError malformed("the update signature is not a base64 minisign signature file");
    const auto file = decode_base64(signature_base64);
    if (!file)
        throw malformed;
    const auto lines = split_lines(as_text(*file));
    // Exactly four lines: untrusted comment, signature line, trusted comment, global signature.
    if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix))
        throw malformed;
    const auto signature_line = decode_base64(lines[1]);
    const auto global_line = decode_base64(lines[3]);
    // The sizes are checked first so the fixed offsets below never read past the decoded data.
    if (!signature_line || signature_line->size() != signature_line_size || !global_line
        || global_line->size() != crypto_sign_BYTES)
        throw malformed;

    SignatureFile signature;
    const auto* p = signature_line->data();
    signature.algorithm.assign(p, p + algorithm_size);
    std::copy_n(p + algorithm_size, key_id_size, signature.key_id.begin());
    std::copy_n(p + algorithm_size + key_id_size, crypto_sign_BYTES, signature.signature.begin());
    // Any CR before the line break was already removed by split_lines, so it is neither
    // signed-checked nor returned.
    signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
    std::copy_n(global_line->begin(), crypto_sign_BYTES, signature.global_signature.begin());
    return signature;
}

} // namespace

MinisignKey MinisignKey::from_base64_key_file(std::string_view base64_text)
{
    ensure_sodium();
    const UpdaterError malformed("the updater public key is not the base64 text of a minisign public key file");
    const auto file = decode_base64(base64_text);
    if (!file)
        throw malformed;
    const auto lines = split_lines(as_text(*file));
    // Exactly two lines: the comment and the key line.
    if (lines.size() != 2 || !lines[0].starts_with(untrusted_prefix))
        throw malformed;
    const auto key_line = decode_base64(lines[1]);
    if (!key_line || key_line->size() != key_line_size)
        throw malformed;
    // The first two bytes of the key line must be "Ed"; the signature's algorithm is checked
    // separately in verify.
    if (as_text(*key_line).substr(0, algorithm_size) != key_algorithm)
        throw UpdaterError("the updater public key is not an Ed25519 minisign key");

    MinisignKey key;
    std::copy_n(key_line->begin() + algorithm_size, key_id_size, key.key_id_.begin());
    std::copy_n(key_line->begin() + algorithm_size + key_id_size, crypto_sign_PUBLICKEYBYTES, key.public_key_.begin());
    return key;
}

std::string MinisignKey::key_id_text(const KeyId& id)
{
    // minisign prints the key id as a little-endian 64-bit number in hex, without leading zeros.
    std::uint64_t number = 0;
    // The last byte is shifted in first, so the first byte ends up lowest: an id of 01 followed by
    // seven zero bytes gives 1 and prints "1". The buffer holds 16 hex digits plus the terminator.
    for (auto byte = id.rbegin(); byte != id.rend(); ++byte)
        number = number << 8 | *byte;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%" PRIX64, number);
    return hex;
}

std::string MinisignKey::key_id_text() const { return key_id_text(key_id_); }

std::string MinisignKey::verify(std::span<const std::uint8_t> data, std::string_view signature_base64) const
{
    ensure_sodium();
    const auto signature = read_signature_file(signature_base64);
    // The legacy name is tested before the general one so that case gets its own message.
    if (signature.algorithm == legacy_algorithm)
        throw UpdaterError("the update signature uses the legacy non-prehashed algorithm \"Ed\"; only prehashed \"ED\" "
                           "signatures are accepted");
    if (signature.algorithm != prehashed_algorithm)
        throw UpdaterError("the update signature uses an unknown algorithm");
    // The key id is compared before any cryptography, and the message names both ids.
    if (signature.key_id != key_id_)
        throw UpdaterError("the update was signed with key " + key_id_text(signature.key_id)
            + ", not with the configured key " + key_id_text());

    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    // Unkeyed BLAKE2b at its largest output, 64 bytes: the prehash that "ED" signatures sign.
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    if (crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(), public_key_.data()) != 0)
        throw UpdaterError("the update package does not match its signature");

    // The global signature covers the 64 signature bytes followed by the trusted comment text, so
    // a comment moved onto another valid signature fails here.
    std::vector<std::uint8_t> signed_comment(signature.signature.begin(), signature.signature.end());
    signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (crypto_sign_verify_detached(
            signature.global_signature.data(), signed_comment.data(), signed_comment.size(), public_key_.data())
        != 0)
        throw UpdaterError("the trusted comment of the update signature does not verify");
    return signature.trusted_comment;
}

} // namespace till::framework::plugins::updater
