#pragma once
// The Linux player's picture decoder: JPEG with libjpeg-turbo, decoded at a reduced DCT
// scale when the picture is much larger than the screen; every other kind through the
// project's own readers (PSD, WMF, EMF) and Qt's image readers.

#include "player/ShowPrepare.h"

#include <cstddef>

class TQtPictureDecoder final : public player::TPictureDecoder {
public:
    bool Decode(const std::vector<unsigned char>& bytes, int maxWidth, int maxHeight, player::TImage& out,
                std::string& error) override;
};

// The DCT scale in eighths (1, 2, 4 or 8) at which a width x height JPEG still covers the
// size it is fitted to within maxWidth x maxHeight.
int JpegScaleEighths(int width, int height, int maxWidth, int maxHeight);

// Decodes a JPEG (YCbCr, RGB or greyscale) at the scale JpegScaleEighths chooses; false
// for damaged data and for colour spaces it leaves to other readers (CMYK).
bool DecodeJpeg(const unsigned char* data, std::size_t size, int maxWidth, int maxHeight, player::TImage& out,
                std::string& error);
