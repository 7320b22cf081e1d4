#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/flate.hpp"

namespace till::pdf {

// The number of an indirect object; "N 0 R" refers to it.
struct ObjectRef {
    std::size_t number = 0;
    std::string reference() const;
};

// Writes a PDF 1.3 file body front to back: objects as they come, then the
// cross-reference table and the trailer. Object numbers are handed out first, so
// that objects can refer to ones written later.
class ObjectWriter {
public:
    ObjectWriter();

    ObjectRef reserve();
    void write_object(ObjectRef ref, std::string_view body);
    // `dictionary_entries` go into the stream's dictionary beside /Length and /Filter.
    void write_stream(ObjectRef ref, std::string_view dictionary_entries, const EncodedStream& data);
    // Flate-compressed where that makes it smaller.
    void write_stream(ObjectRef ref, std::string_view dictionary_entries, std::string_view data);
    // The same for data that `produce` hands to its sink piece by piece, so that it
    // is never whole in memory. `produce` must give the same pieces each time: it
    // runs a second time in the rare case that compression does not pay.
    using StreamSink = std::function<void(std::string_view piece)>;
    void write_stream(
        ObjectRef ref, std::string_view dictionary_entries, const std::function<void(const StreamSink&)>& produce);

    // Throws PdfError when a reserved object was never written.
    std::vector<std::uint8_t> finish(
        ObjectRef root, ObjectRef info, const std::array<std::array<std::uint8_t, 16>, 2>& ids) &&;

private:
    void begin_object(ObjectRef ref);
    void begin_stream(ObjectRef ref, std::string_view dictionary_entries, std::size_t length, bool flate);
    void end_stream();
    void append(std::string_view text);

    std::vector<std::uint8_t> out_;
    std::vector<std::size_t> offsets_; // by object number - 1; 0 while unwritten
};

} // namespace till::pdf
