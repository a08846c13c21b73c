#pragma once
// Reader of the merged (composite) image of a Photoshop document: bitmap, grayscale,
// duotone, indexed, RGB and CMYK colour modes, 1, 8 and 16 bits per channel, raw or
// PackBits-compressed. Layers are not read. Standard C++ only, so that every program
// that shows pictures can carry it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace imaging {

struct TPsdComposite {
    int Width = 0;
    int Height = 0;
    bool Alpha = false;                 // the picture has a merged transparency
    std::vector<std::uint32_t> Pixels;  // 0xAARRGGBB, not premultiplied, rows top down
};

// Decodes the composite image. False with a short reason (without the file name) when
// the data is not supported or damaged.
bool ReadPsdComposite(const unsigned char* data, std::size_t size, TPsdComposite& out, std::string& reason);

}  // namespace imaging
