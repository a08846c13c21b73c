#pragma once
// Pictures of every kind the media list takes, decoded with what Windows has: the
// imaging component for JPEG, GIF, BMP and TIFF, GDI's own playback for WMF and EMF, our
// own reader for PSD composites, and the single-file decoder of the stb libraries for
// files the imaging component refuses. Safe on any thread.

#include "player/ShowPrepare.h"

class TWinPictureDecoder final : public player::TPictureDecoder {
public:
    bool Decode(const std::vector<unsigned char>& bytes, int maxWidth, int maxHeight, player::TImage& out,
                std::string& error) override;
};

// The largest picture any reader here makes: no side over 30000 and no more than 1 GB.
bool WinPictureSizeAllowed(long long width, long long height);
