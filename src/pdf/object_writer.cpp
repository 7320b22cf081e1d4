/*
 * Builds a whole PDF file in one growing byte buffer. reserve hands out object numbers before
 * their objects exist. begin_object records the byte offset where each numbered object starts, and
 * the write methods append bodies through append. finish then writes the cross-reference table
 * from those offsets and a trailer naming the root and info objects. Every reserved number must be
 * written before finish, which consumes the writer.
 */
#include "pdf/object_writer.hpp"

#include <cstdio>

#include "pdf/pdf_error.hpp"

namespace till::pdf {

namespace {

// The second line's bytes above 127 tell transfer programs that the file is binary.
constexpr std::string_view header = "%PDF-1.3\n%\xE2\xE3\xCF\xD3\n";

// Each byte becomes two uppercase hex digits, so a 16-byte identifier becomes 32 characters.
std::string hex(std::span<const std::uint8_t> bytes)
{
    std::string out;
    for (const auto byte : bytes) {
        std::array<char, 3> digits{};
        std::snprintf(digits.data(), digits.size(), "%02X", byte);
        out += digits.data();
    }
    return out;
}

} // namespace

std::string ObjectRef::reference() const { return std::to_string(number) + " 0 R"; }

ObjectWriter::ObjectWriter()
{
    out_.reserve(64 * 1024);
    append(header);
}

ObjectRef ObjectWriter::reserve()
{
    // Numbers start at 1 because the table keeps object 0 as the head of its free list. Offset 0
    // marks an object not yet written; no written object can have it, since the header occupies
    // the start of the file.
    offsets_.push_back(0);
    return {offsets_.size()};
}

void ObjectWriter::begin_object(ObjectRef ref)
{
    // at() throws std::out_of_range for a number that was never reserved, including 0, whose index
    // wraps around.
    offsets_.at(ref.number - 1) = out_.size();
    append(std::to_string(ref.number) + " 0 obj\n");
}

void ObjectWriter::append(std::string_view text) { out_.insert(out_.end(), text.begin(), text.end()); }

void ObjectWriter::write_object(ObjectRef ref, std::string_view body)
{
    begin_object(ref);
    append(body);
    append("\nendobj\n");
}

void ObjectWriter::begin_stream(ObjectRef ref, std::string_view dictionary_entries, std::size_t length, bool flate)
{
    begin_object(ref);
    append("<< ");
    append(dictionary_entries);
    append(" /Length " + std::to_string(length));
    if (flate) {
        append(" /Filter /FlateDecode");
    }
    append(" >>\nstream\n");
}

void ObjectWriter::end_stream() { append("\nendstream\nendobj\n"); }

void ObjectWriter::write_stream(ObjectRef ref, std::string_view dictionary_entries, const EncodedStream& data)
{
    begin_stream(ref, dictionary_entries, data.bytes.size(), data.flate);
    out_.insert(out_.end(), data.bytes.begin(), data.bytes.end());
    end_stream();
}

void ObjectWriter::write_stream(ObjectRef ref, std::string_view dictionary_entries, std::string_view data)
{
    write_stream(ref, dictionary_entries, [data](const StreamSink& put) { put(data); });
}

void ObjectWriter::write_stream(
    ObjectRef ref, std::string_view dictionary_entries, const std::function<void(const StreamSink&)>& produce)
{
    FlateStream flate;
    std::size_t plain_length = 0;
    produce([&](std::string_view piece) {
        flate.append(piece);
        plain_length += piece.size();
    });
    std::vector<std::uint8_t> compressed = std::move(flate).finish();
    // Empty data compresses to some bytes while its plain length is 0, so it is always written
    // uncompressed.
    if (compressed.size() < plain_length) {
        write_stream(ref, dictionary_entries, EncodedStream{std::move(compressed), true});
        return;
    }
    begin_stream(ref, dictionary_entries, plain_length, false);
    produce([this](std::string_view piece) { append(piece); });
    end_stream();
}

std::vector<std::uint8_t> ObjectWriter::finish(
    ObjectRef root, ObjectRef info, const std::array<std::array<std::uint8_t, 16>, 2>& ids) &&
{
    const std::size_t table_offset = out_.size();
    append("xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n");
    for (std::size_t i = 0; i < offsets_.size(); ++i) {
        if (offsets_[i] == 0) {
            throw PdfError("object " + std::to_string(i + 1) + " was never written");
        }
        std::array<char, 21> entry{};
        // Each entry is exactly 20 bytes: a ten-digit offset, generation 00000, "n", a space and a
        // newline.
        std::snprintf(entry.data(), entry.size(), "%010zu 00000 n \n", offsets_[i]);
        append(entry.data());
    }
    // /Size counts object 0 too, so three objects give 4.
    append("trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " + root.reference() + " /Info "
        + info.reference() + " /ID [<" + hex(ids[0]) + "> <" + hex(ids[1]) + ">] >>\nstartxref\n"
        + std::to_string(table_offset) + "\n%%EOF\n");
    return std::move(out_);
}

} // namespace till::pdf
