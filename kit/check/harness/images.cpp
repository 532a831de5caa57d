/*
 * Converts frames between 0xRRGGBB pixels in memory and PNG files through libpng's simplified API,
 * and reports how two frames differ. compareFrames does the main work: it walks both frames,
 * builds a third image that marks the differences, and saves the images with writePng under names
 * that outputPath makes. Frames that match leave no file behind. Failures to read or write a PNG
 * are thrown with the path and libpng's own message.
 */
#include "images.h"

#include "harness_settings.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace harness {
namespace {

// setw holds for the next output only, so it comes after the '#'; 0xff gives "#0000ff".
std::string hex(std::uint32_t rgb)
{
    std::ostringstream s;
    s << '#' << std::hex << std::setw(6) << std::setfill('0') << rgb;
    return s.str();
}

// A slash becomes an underscore too, so a name cannot lead into another folder: "a/b c.png" gives
// "a_b_c.png".
std::string safeFileName(std::string name)
{
    for (char& c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) {
            c = '_';
        }
    }
    return name;
}

}  // namespace

bool anyLit(const Image& frame)
{
    return std::any_of(frame.pixels.begin(), frame.pixels.end(), [](std::uint32_t p) { return p != 0; });
}

void writePng(const Image& image, const std::string& path)
{
    std::vector<png_byte> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (std::uint32_t p : image.pixels) {
        // The casts keep the low 8 bits: 0x123456 gives 0x12, 0x34, 0x56.
        rgb.push_back(static_cast<png_byte>(p >> 16));
        rgb.push_back(static_cast<png_byte>(p >> 8));
        rgb.push_back(static_cast<png_byte>(p));
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
        throw std::runtime_error("cannot write " + path + ": " + png.message);
    }
}

Image readPng(const std::string& path)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        throw std::runtime_error("cannot read " + path + ": " + png.message);
    }
    // Set between the two calls: the first fills in the file's own format, and both PNG_IMAGE_SIZE
    // and the second call go by the one set here.
    png.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) {
        throw std::runtime_error("cannot read " + path + ": " + png.message);
    }
    Image image(static_cast<int>(png.width), static_cast<int>(png.height));
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = static_cast<std::uint32_t>(rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2]);
    }
    return image;
}

std::string outputPath(const std::string& fileName)
{
    const fs::path dir = HARNESS_OUTPUT_DIR;
    fs::create_directories(dir);
    return (dir / safeFileName(fileName)).string();
}

std::optional<std::string> compareFrames(const Image& expected, const Image& actual, const std::string& name)
{
    std::ostringstream msg;
    // Sizes come first, since the loops below use one pair of bounds to index both frames.
    if (expected.width != actual.width || expected.height != actual.height) {
        msg << "frame is " << actual.width << "x" << actual.height << ", expected " << expected.width << "x"
            << expected.height;
    } else {
        Image diff(actual.width, actual.height);
        long count = 0;
        for (int y = 0; y < actual.height; ++y) {
            for (int x = 0; x < actual.width; ++x) {
                const std::uint32_t e = expected.at(x, y);
                const std::uint32_t a = actual.at(x, y);
                if (e == a) {
                    diff.at(x, y) = (a & 0xfefefe) >> 2;  // dimmed context
                    continue;
                }
                diff.at(x, y) = 0xff0000;
                // Counts each difference but lists only the first five, row by row from the top.
                if (count++ < 5) {
                    msg << "  at (" << x << ", " << y << "): expected " << hex(e) << ", seen " << hex(a) << "\n";
                }
            }
        }
        if (count == 0) {
            return std::nullopt;
        }
        // The old text is read before str() replaces it. That leaves the write position at the
        // start, so without the seekp the next output would overwrite the headline.
        msg.str(std::to_string(count) + " pixels differ, first ones:\n" + msg.str());
        msg.seekp(0, std::ios::end);
        const std::string diffPath = outputPath(name + "-diff.png");
        writePng(diff, diffPath);
        msg << "  differences marked red in " << diffPath << "\n";
    }
    // A frame of no pixels (a window gone) has no PNG.
    for (const auto& [what, frame] : {std::pair<const char*, const Image*>{"expected frame: ", &expected},
                                      std::pair<const char*, const Image*>{"seen frame:     ", &actual}}) {
        // The pairs hold pointers, so no frame is copied and the address tells which one this is.
        const std::string path = outputPath(name + (frame == &expected ? "-expected.png" : "-actual.png"));
        if (frame->pixels.empty()) {
            msg << "\n  " << what << "no pixels";
        } else {
            writePng(*frame, path);
            msg << "\n  " << what << path;
        }
    }
    return msg.str();
}

}  // namespace harness
