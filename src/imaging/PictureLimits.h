#pragma once
// The size limits every picture reader keeps to, whatever a file claims: no side over
// kMaxPictureSide pixels and no decoded picture over kMaxPictureBytes of memory.

namespace imaging {

inline constexpr int kMaxPictureSide = 30000;
inline constexpr long long kMaxPictureBytes = 1LL << 30;

inline bool PictureSizeAllowed(long long width, long long height)
{
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
        width * height * 4 <= kMaxPictureBytes;
}

}  // namespace imaging
