#include "player/Frame.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace player {

namespace {

// Weights down the rows have 14 bits; across a row 8 bits, so that the four channels of a
// pixel are weighed in one 64-bit multiplication (16 bits a channel).
constexpr int kWeightBits = 14;
constexpr int kAcrossBits = 8;

static_assert(std::endian::native == std::endian::little, "pixel lanes are laid out for little-endian machines");

// The four bytes of a pixel spread into the four 16-bit lanes of a 64-bit word.
inline std::uint64_t Spread(std::uint32_t v)
{
    std::uint64_t x = v;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
    return x;
}

// The source pixels and weights that make each target pixel along one axis.
struct TAxis {
    std::vector<int> Start;   // first source index per target index
    std::vector<int> Count;   // number of taps per target index
    std::vector<int> Offset;  // where its weights begin in Weights
    std::vector<std::uint16_t> Weights;
};

// Taps for the target indexes [from, to) of a mapping from srcSize to dstSize pixels, with
// weights of the given number of bits.
TAxis MakeAxis(int srcSize, int dstSize, int from, int to, int bits)
{
    const int one = 1 << bits;
    TAxis axis;
    const int n = std::max(0, to - from);
    axis.Start.resize(static_cast<std::size_t>(n));
    axis.Count.resize(static_cast<std::size_t>(n));
    axis.Offset.resize(static_cast<std::size_t>(n));
    const double scale = static_cast<double>(srcSize) / dstSize;
    std::vector<double> w;
    for (int k = 0; k < n; ++k) {
        const int d = from + k;
        int first = 0;
        w.clear();
        if (scale > 1.0) {
            // Shrinking: the share of each source pixel in the target pixel's area.
            const double a = d * scale;
            const double b = std::min<double>(srcSize, (d + 1) * scale);
            first = std::clamp(static_cast<int>(std::floor(a)), 0, srcSize - 1);
            const int last = std::clamp(static_cast<int>(std::ceil(b)) - 1, first, srcSize - 1);
            for (int i = first; i <= last; ++i)
                w.push_back(std::max(0.0, std::min<double>(i + 1, b) - std::max<double>(i, a)));
        } else {
            // Enlarging (or the same size): between the two nearest source pixels.
            const double c = (d + 0.5) * scale - 0.5;
            const int i0 = static_cast<int>(std::floor(c));
            const double f = c - i0;
            first = std::clamp(i0, 0, srcSize - 1);
            const int second = std::clamp(i0 + 1, 0, srcSize - 1);
            if (second == first || f <= 0.0) {
                w.push_back(1.0);
            } else {
                w.push_back(1.0 - f);
                w.push_back(f);
            }
        }
        double total = 0;
        for (const double v : w)
            total += v;
        axis.Start[static_cast<std::size_t>(k)] = first;
        axis.Count[static_cast<std::size_t>(k)] = static_cast<int>(w.size());
        axis.Offset[static_cast<std::size_t>(k)] = static_cast<int>(axis.Weights.size());
        int sum = 0;
        std::size_t largest = axis.Weights.size();
        for (const double v : w) {
            const int q = static_cast<int>(std::lround(v / total * one));
            if (largest == axis.Weights.size() || q > axis.Weights[largest])
                largest = axis.Weights.size();
            axis.Weights.push_back(static_cast<std::uint16_t>(q));
            sum += q;
        }
        // The weights add up to exactly one, so flat areas keep their colour.
        axis.Weights[largest] = static_cast<std::uint16_t>(axis.Weights[largest] + (one - sum));
    }
    return axis;
}

}  // namespace

TImage::TImage(int width, int height, std::uint32_t fill)
    : Width(std::max(0, width))
    , Height(std::max(0, height))
    , Pixels(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), fill)
{}

TImage TImage::Uncleared(int width, int height)
{
    TImage image;
    image.Width = std::max(0, width);
    image.Height = std::max(0, height);
    image.Pixels.resize(static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height));
    return image;
}

TPictureRect ClipRect(TPictureRect r, int width, int height)
{
    const int x0 = std::max(r.X, 0);
    const int y0 = std::max(r.Y, 0);
    const int x1 = std::min<long long>(static_cast<long long>(r.X) + r.Width, width);
    const int y1 = std::min<long long>(static_cast<long long>(r.Y) + r.Height, height);
    if (x1 <= x0 || y1 <= y0)
        return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

void FillRect(TFrameView frame, TPictureRect r, std::uint32_t color)
{
    const TPictureRect c = ClipRect(r, frame.Width, frame.Height);
    for (int y = c.Y; y < c.Y + c.Height; ++y)
        std::fill_n(frame.Bits + y * frame.Stride + c.X, c.Width, color);
}

void CopyInto(TConstFrameView src, TFrameView frame, int x, int y)
{
    const TPictureRect c = ClipRect({x, y, src.Width, src.Height}, frame.Width, frame.Height);
    for (int row = c.Y; row < c.Y + c.Height; ++row) {
        const std::uint32_t* from = src.Bits + (row - y) * src.Stride + (c.X - x);
        std::memcpy(frame.Bits + row * frame.Stride + c.X, from, static_cast<std::size_t>(c.Width) * 4);
    }
}

void CopyFrame(TConstFrameView src, TFrameView dst)
{
    CopyInto(src, dst, 0, 0);
}

void ScaleInto(TConstFrameView src, TFrameView frame, TPictureRect r)
{
    if (src.Width <= 0 || src.Height <= 0 || r.Width <= 0 || r.Height <= 0)
        return;
    const TPictureRect c = ClipRect(r, frame.Width, frame.Height);
    if (c.Width <= 0)
        return;
    if (r.Width == src.Width && r.Height == src.Height) {
        CopyInto(src, frame, r.X, r.Y);
        return;
    }
    const TAxis ax = MakeAxis(src.Width, r.Width, c.X - r.X, c.X - r.X + c.Width, kAcrossBits);
    const TAxis ay = MakeAxis(src.Height, r.Height, c.Y - r.Y, c.Y - r.Y + c.Height, kWeightBits);
    const std::size_t w = static_cast<std::size_t>(c.Width);

    // Source rows scaled across, four 16-bit channels per pixel (the channel value times
    // 256), kept in a ring: the target rows need the source rows in order, a few at a time.
    int ringSize = 1;
    for (const int count : ay.Count)
        ringSize = std::max(ringSize, count);
    std::vector<std::uint16_t> ring(static_cast<std::size_t>(ringSize) * w * 4);
    std::vector<int> ringRow(static_cast<std::size_t>(ringSize), -1);
    auto across = [&](int y) -> const std::uint16_t* {
        const std::size_t slot = static_cast<std::size_t>(y % ringSize);
        std::uint16_t* out = ring.data() + slot * w * 4;
        if (ringRow[slot] == y)
            return out;
        ringRow[slot] = y;
        const std::uint32_t* in = src.Bits + y * src.Stride;
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint16_t* weight = ax.Weights.data() + ax.Offset[x];
            const std::uint32_t* p = in + ax.Start[x];
            // Each lane stays below 255 * 256: the weights add up to 256.
            std::uint64_t sum = 0;
            switch (ax.Count[x]) {
            case 1:
                sum = Spread(p[0]) << kAcrossBits;
                break;
            case 2:
                sum = Spread(p[0]) * weight[0] + Spread(p[1]) * weight[1];
                break;
            case 3:
                sum = Spread(p[0]) * weight[0] + Spread(p[1]) * weight[1] + Spread(p[2]) * weight[2];
                break;
            default:
                for (int t = 0; t < ax.Count[x]; ++t)
                    sum += Spread(p[t]) * weight[t];
                break;
            }
            // The lanes in memory order are blue, green, red, alpha.
            std::memcpy(out + 4 * x, &sum, sizeof sum);
        }
        return out;
    };

    // Down the rows into the frame.
    std::vector<std::uint32_t> acc(w * 4);
    for (int k = 0; k < c.Height; ++k) {
        std::fill(acc.begin(), acc.end(), 0u);
        const std::size_t ki = static_cast<std::size_t>(k);
        const std::uint16_t* weight = ay.Weights.data() + ay.Offset[ki];
        for (int t = 0; t < ay.Count[ki]; ++t) {
            const std::uint32_t wt = weight[t];
            const std::uint16_t* row = across(ay.Start[ki] + t);
            for (std::size_t i = 0; i < w * 4; ++i)
                acc[i] += wt * row[i];
        }
        std::uint32_t* out = frame.Bits + (c.Y + k) * frame.Stride + c.X;
        constexpr int shift = kWeightBits + 8;
        constexpr std::uint32_t half = 1u << (shift - 1);
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint32_t b = std::min<std::uint32_t>(255, (acc[4 * x + 0] + half) >> shift);
            const std::uint32_t g = std::min<std::uint32_t>(255, (acc[4 * x + 1] + half) >> shift);
            const std::uint32_t rr = std::min<std::uint32_t>(255, (acc[4 * x + 2] + half) >> shift);
            const std::uint32_t a = std::min<std::uint32_t>(255, (acc[4 * x + 3] + half) >> shift);
            out[x] = (a << 24) | (rr << 16) | (g << 8) | b;
        }
    }
}

void TileInto(TConstFrameView src, TFrameView frame)
{
    if (src.Width <= 0 || src.Height <= 0)
        return;
    for (int y = 0; y < frame.Height; y += src.Height) {
        for (int x = 0; x < frame.Width; x += src.Width)
            CopyInto(src, frame, x, y);
    }
}

void Flatten(TImage& image, std::uint32_t under)
{
    const std::uint32_t ub = under & 0xFF, ug = (under >> 8) & 0xFF, ur = (under >> 16) & 0xFF;
    for (std::uint32_t& p : image.Pixels) {
        const std::uint32_t a = p >> 24;
        if (a == 255)
            continue;
        // Premultiplied colour plus the share of the colour beneath.
        const std::uint32_t rest = 255 - a;
        const std::uint32_t b = std::min<std::uint32_t>(255, (p & 0xFF) + (ub * rest + 127) / 255);
        const std::uint32_t g = std::min<std::uint32_t>(255, ((p >> 8) & 0xFF) + (ug * rest + 127) / 255);
        const std::uint32_t r = std::min<std::uint32_t>(255, ((p >> 16) & 0xFF) + (ur * rest + 127) / 255);
        p = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

}  // namespace player
