#pragma once
// The header of a 32-bit picture stored top down (rows from the top, 0xAARRGGBB words), the
// layout of the player's frames, for GDI's bitmap functions.

#include <windows.h>

inline BITMAPINFO TopDownBitmapInfo(long width, long height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}
