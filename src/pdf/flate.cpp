#include "pdf/flate.hpp"

#include <string>

#include <zlib.h>

#include "pdf/pdf_error.hpp"

namespace till::pdf {

std::vector<std::uint8_t> flate_compress(std::span<const std::uint8_t> data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(size);
    const int status = compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()),
                                 Z_DEFAULT_COMPRESSION);
    if (status != Z_OK) {
        throw PdfError("stream compression failed: " + std::string(zError(status)));
    }
    out.resize(size);
    return out;
}

EncodedStream encode_stream(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> compressed = flate_compress(data);
    if (compressed.size() < data.size()) {
        return {std::move(compressed), true};
    }
    return {{data.begin(), data.end()}, false};
}

} // namespace till::pdf
