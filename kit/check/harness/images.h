// Frames: the image type, comparing two frames, PNG files and the folder
// where failing tests leave them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace harness {

// A frame as 0xRRGGBB pixels, row 0 at the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Image() = default;
    Image(int w, int h, std::uint32_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    std::uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Image& o) const { return width == o.width && height == o.height && pixels == o.pixels; }
    bool operator!=(const Image& o) const { return !(*this == o); }
};

// Whether a frame has any pixel that is not black: a window that shows something.
bool anyLit(const Image& frame);

void writePng(const Image& image, const std::string& path);
// A PNG file's pixels, its alpha dropped; throws, naming the file, on one it cannot read.
Image readPng(const std::string& path);

// Where failing tests leave their frames: <build>/test-output, made on first use.
std::string outputPath(const std::string& fileName);

// Compares two frames. On a difference, returns a message naming the first
// differing pixels (where, expected, seen) and the PNGs it wrote for both
// frames; on a match, returns nothing.
std::optional<std::string> compareFrames(const Image& expected, const Image& actual, const std::string& name);

}  // namespace harness
