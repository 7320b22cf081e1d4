#include "pdf/image.hpp"

#include "pdf/pdf_error.hpp"

namespace till::pdf {

EncodedImage encode_image(const Image& picture) {
    if (picture.width == 0 || picture.height == 0 ||
        picture.samples.size() != picture.width * picture.height * components_of(picture.color_space)) {
        throw PdfError("the picture's samples do not match its size");
    }
    return {picture.width, picture.height, picture.color_space, encode_stream(picture.samples)};
}

} // namespace till::pdf
