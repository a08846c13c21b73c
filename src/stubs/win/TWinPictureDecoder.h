#pragma once
// Pictures of every kind the media list takes: the single-file decoder of the stb
// libraries for JPEG, the Windows imaging component for GIF, BMP, TIFF and what the stb
// decoder refuses (CMYK JPEG), GDI's own playback for WMF and EMF, and our own reader for
// PSD composites. Safe on any thread.

#include "player/ShowPrepare.h"

class TWinPictureDecoder final : public player::TPictureDecoder {
public:
    bool Decode(const std::vector<unsigned char>& bytes, int maxWidth, int maxHeight, player::TImage& out,
                std::string& error) override;
};

// The largest picture any reader here makes: no side over 30000 and no more than 1 GB.
bool WinPictureSizeAllowed(long long width, long long height);
