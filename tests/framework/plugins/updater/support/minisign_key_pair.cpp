#include "support/minisign_key_pair.hpp"

#include <sstream>
#include <vector>

#include "support/base64_text.hpp"
#include "support/command_line.hpp"

namespace till::framework::plugins::updater::testing {

MinisignKeyPair::MinisignKeyPair(const std::filesystem::path& folder, const std::string& name)
    : public_key_(folder / (name + ".pub")),
      secret_key_(folder / (name + ".key"))
{
    // Runs in the constructor, so a failing or absent minisign tool fails the test setup; -W gives
    // a key without a password, so signing needs no input.
    run_command("minisign -G -W -p " + quoted(public_key_) + " -s " + quoted(secret_key_));
}

std::string MinisignKeyPair::public_key_base64() const { return base64_encode(read_file(public_key_)); }

std::string MinisignKeyPair::sign(
    const std::filesystem::path& file, bool legacy, const std::string& trusted_comment) const
{
    const auto signature = file.string() + ".minisig";
    const auto comment = trusted_comment.empty() ? "package " + file.filename().string() : trusted_comment;
    // -l asks for the legacy form; without it minisign writes its prehashed form.
    run_command("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + quoted(secret_key_) + " -m " + quoted(file)
        + " -x " + quoted(signature) + " -t " + quoted(comment));
    return base64_encode(read_file(signature));
}

namespace signature_file {

namespace {

std::vector<std::string> lines_of(const std::string& signature_base64)
{
    // Splits on newlines; joined puts a newline after every line, so a file ending in one newline
    // comes back unchanged.
    std::istringstream in(base64_decode(signature_base64));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return base64_encode(text);
}

} // namespace

std::string with_key_id_of(const std::string& signature_base64, const std::string& key_base64)
{
    auto lines = lines_of(signature_base64);
    const auto key_lines = lines_of(key_base64);
    // at() throws std::out_of_range if either text has fewer lines than this.
    auto signature_line = base64_decode(lines.at(1));
    const auto key_line = base64_decode(key_lines.at(1));
    // Copies the eight key id bytes that follow the two algorithm bytes of the public key line
    // over the same bytes of the signature line. The signature bytes stay the same, so only
    // verification can refuse the result.
    signature_line.replace(2, 8, key_line.substr(2, 8));
    lines.at(1) = base64_encode(signature_line);
    return joined(lines);
}

std::string with_trusted_comment(const std::string& signature_base64, const std::string& comment)
{
    auto lines = lines_of(signature_base64);
    // Only the comment line changes; the global signature line after it still covers the old
    // comment.
    lines.at(2) = "trusted comment: " + comment;
    return joined(lines);
}

std::string with_algorithm(const std::string& signature_base64, const std::string& algorithm)
{
    auto lines = lines_of(signature_base64);
    auto signature_line = base64_decode(lines.at(1));
    // Overwrites the two algorithm bytes; an algorithm text of another length would shift the rest
    // of the line.
    signature_line.replace(0, 2, algorithm);
    lines.at(1) = base64_encode(signature_line);
    return joined(lines);
}

} // namespace signature_file

} // namespace till::framework::plugins::updater::testing
