// Draws the window icon, a 32 x 32 RGBA casino token: a dark navy disc with a ring
// of faint lighter marks and a gold centre holding a navy 7; transparent corners.
// Writes the raw pixels, rows from the top, R G B A each; or, for the desktop's
// menus, a PNG file of the same drawing at another size.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string_view>
#include <vector>

#include <png.h>

namespace {

struct Colour {
    double r, g, b, a;
};

constexpr int side = 32;   // the drawing's own units
constexpr int samples = 4; // per axis, for smooth edges
constexpr Colour navy{0.09, 0.13, 0.27, 1};
constexpr Colour mark{0.36, 0.42, 0.58, 1};
constexpr Colour gold{0.85, 0.66, 0.20, 1};

double distance_to_segment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

Colour colour_at(double x, double y)
{
    const double cx = side / 2.0, cy = side / 2.0;
    const double r = std::hypot(x - cx, y - cy);
    if (r > 15.5)
        return {0, 0, 0, 0};
    if (r < 8.5) {
        // The digit: a top bar and a stroke down to the left.
        const bool seven = distance_to_segment(x, y, 12.6, 12.4, 19.2, 12.4) < 1.15
            || distance_to_segment(x, y, 19.2, 12.4, 14.6, 20.6) < 1.15;
        return seven ? navy : gold;
    }
    if (r > 11.5 && r < 14.0) {
        const double angle = std::atan2(y - cy, x - cx);
        const double step = 2 * std::numbers::pi / 12;
        const double offset = std::remainder(angle, step);
        if (std::abs(offset) < step * 0.18)
            return mark;
    }
    return navy;
}

bool write_png(const char* file, const std::vector<std::uint8_t>& pixels, int size)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, file, 0, pixels.data(), 0, nullptr) != 0;
}

bool write_raw(const char* file, const std::vector<std::uint8_t>& pixels)
{
    std::FILE* out = std::fopen(file, "wb");
    const bool written = out && std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    return (out && std::fclose(out) == 0) && written;
}

} // namespace

int main(int argc, char** argv)
{
    const int size = argc == 3 ? std::atoi(argv[2]) : side;
    if ((argc != 2 && argc != 3) || size < 16 || size > 1024) {
        std::fputs("usage: till_token_icon OUTPUT.rgba|OUTPUT.png [SIDE, 16 to 1024]\n", stderr);
        return 2;
    }
    const double unit = static_cast<double>(side) / size;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(size) * size * 4);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const Colour c
                        = colour_at((column + (sx + 0.5) / samples) * unit, (row + (sy + 0.5) / samples) * unit);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            const auto channel
                = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
            pixels.push_back(a > 0 ? channel(r / a) : 0);
            pixels.push_back(a > 0 ? channel(g / a) : 0);
            pixels.push_back(a > 0 ? channel(b / a) : 0);
            pixels.push_back(channel(a / (samples * samples)));
        }
    }
    const std::string_view output(argv[1]);
    const bool png = output.size() > 4 && output.substr(output.size() - 4) == ".png";
    if (!(png ? write_png(argv[1], pixels, size) : write_raw(argv[1], pixels))) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
