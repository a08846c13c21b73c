#pragma once
// Bounds-checked little- and big-endian reads over a picture file held in memory, the
// size limits every picture reader keeps to, and the colour table every indexed picture
// needs before it is drawn.

#include "imaging/PictureLimits.h"

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

#include <cstdint>
#include <cstring>

using imaging::kMaxPictureBytes;
using imaging::kMaxPictureSide;
using imaging::PictureSizeAllowed;

// A bitmap's colour table may be shorter than its pixels' indices reach, and the painter
// looks colours up without checking: an indexed picture gets a table of every index its
// depth allows, the missing colours black, before anyone draws it.
inline QImage WithFullColourTable(QImage image)
{
    if (image.format() != QImage::Format_Indexed8 && image.format() != QImage::Format_Mono &&
        image.format() != QImage::Format_MonoLSB)
        return image;
    const qsizetype full = image.depth() == 8 ? 256 : 2;
    QList<QRgb> table = image.colorTable();
    if (table.size() < full) {
        table.resize(full, qRgb(0, 0, 0));
        image.setColorTable(table);
    }
    return image;
}

// A view of bytes whose reads never go past the end: a read out of range gives 0 and
// clears Good, so a reader checks Good once after a group of reads.
class TByteView {
public:
    TByteView() = default;
    TByteView(const uchar* data, qint64 size)
        : Data(data)
        , Size(size)
    {}

    const uchar* Data = nullptr;
    qint64 Size = 0;
    mutable bool Good = true;

    bool Has(qint64 offset, qint64 count) const
    {
        return offset >= 0 && count >= 0 && offset <= Size && count <= Size - offset;
    }
    TByteView Sub(qint64 offset, qint64 count) const
    {
        if (!Has(offset, count)) {
            Good = false;
            return TByteView();
        }
        return TByteView(Data + offset, count);
    }
    uint8_t U8(qint64 at) const { return Has(at, 1) ? Data[at] : Fail(); }
    uint16_t U16(qint64 at) const { return Has(at, 2) ? uint16_t(Data[at] | (Data[at + 1] << 8)) : Fail(); }
    int16_t I16(qint64 at) const { return int16_t(U16(at)); }
    uint32_t U32(qint64 at) const
    {
        return Has(at, 4) ? uint32_t(Data[at]) | (uint32_t(Data[at + 1]) << 8) | (uint32_t(Data[at + 2]) << 16) |
                (uint32_t(Data[at + 3]) << 24)
                          : Fail();
    }
    int32_t I32(qint64 at) const { return int32_t(U32(at)); }
    float F32(qint64 at) const
    {
        const uint32_t bits = U32(at);
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    uint16_t BeU16(qint64 at) const { return Has(at, 2) ? uint16_t((Data[at] << 8) | Data[at + 1]) : Fail(); }
    uint32_t BeU32(qint64 at) const
    {
        return Has(at, 4) ? (uint32_t(Data[at]) << 24) | (uint32_t(Data[at + 1]) << 16) |
                (uint32_t(Data[at + 2]) << 8) | uint32_t(Data[at + 3])
                          : Fail();
    }
    int32_t BeI32(qint64 at) const { return int32_t(BeU32(at)); }
    bool StartsWith(const char* text, qint64 at = 0) const
    {
        const qint64 n = qint64(std::strlen(text));
        return Has(at, n) && std::memcmp(Data + at, text, size_t(n)) == 0;
    }

private:
    uint8_t Fail() const
    {
        Good = false;
        return 0;
    }
};
