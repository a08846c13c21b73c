/*
 * Turns project settings into pixels for one screen: colour conversion, background painting,
 * placement of pictures, movies and captions, and the final still frame. BackgroundOf feeds
 * PaintBackground; PlanPicture's plan and CaptionRect's box feed ComposeStill. ComposeStill copies
 * the painted background, draws the picture into the plan's rectangles with the scaling and
 * copying routines of Frame, then lets a TCaptionPainter measure and draw the text.
 */
#include "player/Composer.h"

#include "player/ShowOrder.h"

#include <algorithm>
#include <cstring>

namespace player {

namespace {

// The classic Windows colour scheme, as 0xRRGGBB, for the system colour numbers 0 ... 30.
constexpr std::uint32_t kSystemColors[] = {
    0xD4D0C8, 0x3A6EA5, 0x0A246A, 0x808080, 0xD4D0C8, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xD4D0C8,
    0xD4D0C8, 0x808080, 0x0A246A, 0xFFFFFF, 0xD4D0C8, 0x808080, 0x808080, 0x000000, 0xD4D0C8, 0xFFFFFF, 0x404040,
    0xD4D0C8, 0x000000, 0xFFFFE1, 0xB5B5B5, 0x000080, 0xA6CAF0, 0xC0C0C0, 0x316AC5, 0xD4D0C8,
};

// Channel extractors for the 0xAARRGGBB pixels that PixelOfColor makes.
int Red(std::uint32_t p)
{
    return static_cast<int>((p >> 16) & 0xFF);
}
int Green(std::uint32_t p)
{
    return static_cast<int>((p >> 8) & 0xFF);
}
int Blue(std::uint32_t p)
{
    return static_cast<int>(p & 0xFF);
}

}  // namespace

std::uint32_t PixelOfColor(std::int32_t color)
{
    // An ordinary colour lives in the low three bytes and any other high byte is dropped:
    // 0x000000FF, pure red, becomes 0xFFFF0000.
    const auto value = static_cast<std::uint32_t>(color);
    // A high byte of 0x80 marks a system colour numbered by the low 24 bits: 0x80000005 gives
    // entry 5, 0xFFFFFF, so opaque white. Numbers past the table give black.
    if ((value & 0xFF000000u) == 0x80000000u) {
        const std::uint32_t index = value & 0xFFFFFFu;
        const std::uint32_t rgb = index < std::size(kSystemColors) ? kSystemColors[index] : 0x000000u;
        return 0xFF000000u | rgb;
    }
    // 0x00BBGGRR: red in the lowest byte.
    return 0xFF000000u | ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

TBackgroundSpec BackgroundOf(const TPlayerProject& project, std::uint64_t seed)
{
    TBackgroundSpec spec;
    spec.Kind = project.BackgroundKind;
    spec.Solid = PixelOfColor(project.BackgroundSolidColor);
    // The random colour replaces the solid colour only for solid backgrounds; its alpha is forced
    // opaque.
    if (project.BackgroundRandomColor && spec.Kind == 0) {
        TShowRandom random(MixSeed(seed, 4));
        spec.Solid = 0xFF000000u | (random.Next32() & 0xFFFFFFu);
    }
    spec.Begin = PixelOfColor(project.BackgroundBeginColor);
    spec.End = PixelOfColor(project.BackgroundEndColor);
    spec.Direction = project.BackgroundDirection;
    spec.FillType = project.BackgroundFillType;
    return spec;
}

void PaintGradient(TFrameView frame, std::uint32_t begin, std::uint32_t end, std::uint8_t direction)
{
    const bool across = direction == 0 || direction == 1;
    if (direction > 3)
        return;
    const int size = across ? frame.Width : frame.Height;
    if (size <= 0)
        return;
    // The band count is the length capped at 255, and i runs 0 ... n. For a width of 1000, band i
    // ends at pixel trunc(1000 / 255 * i), about 3.9 pixels a band; for a width of 100 each band
    // is one pixel.
    const int n = size >= 255 ? 255 : size;
    const int b[3] = {Red(begin), Green(begin), Blue(begin)};
    const int e[3] = {Red(end), Green(end), Blue(end)};
    int prev = 0;
    for (int i = 0; i <= n; ++i) {
        int v[3];
        for (int c = 0; c < 3; ++c) {
            // Quotient first, then the product, truncated toward zero.
            const double step = static_cast<double>(e[c] - b[c]) / n;
            v[c] = b[c] + static_cast<int>(step * i);
        }
        const std::uint32_t color =
            0xFF000000u | (std::uint32_t(v[0]) << 16) | (std::uint32_t(v[1]) << 8) | std::uint32_t(v[2]);
        const int next = static_cast<int>(static_cast<double>(size) / n * i);
        // An empty band becomes the line before it, so every band is one pixel at least.
        const int from = prev == next ? prev - 1 : prev;
        const int to = next;
        switch (direction) {
        case 0:
            FillRect(frame, {from, 0, to - from, frame.Height}, color);
            break;
        // Right to left mirrors the bands: the band from ... to is drawn at Width - to, so begin's
        // colour sits at the right edge. Case 3 does the same down the height.
        case 1:
            FillRect(frame, {frame.Width - to, 0, to - from, frame.Height}, color);
            break;
        case 2:
            FillRect(frame, {0, from, frame.Width, to - from}, color);
            break;
        case 3:
            FillRect(frame, {0, frame.Height - to, frame.Width, to - from}, color);
            break;
        default:
            break;
        }
        prev = next;
    }
}

void PaintBackground(TFrameView frame, const TBackgroundSpec& spec, const TImage* picture)
{
    const TPictureRect whole{0, 0, frame.Width, frame.Height};
    switch (spec.Kind) {
    case 0:
        FillRect(frame, whole, spec.Solid);
        return;
    case 1:
        // Directions outside the four leave black, not stale pixels.
        FillRect(frame, whole, 0xFF000000u);
        PaintGradient(frame, spec.Begin, spec.End, spec.Direction);
        return;
    case 2:
        FillRect(frame, whole, 0xFF000000u);
        if (!picture || picture->Empty())
            return;
        // Stretch ignores the picture's proportions, centre scales it into the Fit rectangle over
        // the black fill, and tile repeats it from the top left corner, clipped at the edges.
        // Unknown fill types leave the black.
        switch (spec.FillType) {
        case 0:
            ScaleInto(picture->View(), frame, whole);
            return;
        case 1:
            ScaleInto(picture->View(), frame,
                      PlacementRect(picture->Width, picture->Height, frame.Width, frame.Height, TPlacement::Fit));
            return;
        case 2:
            TileInto(picture->View(), frame);
            return;
        default:
            return;
        }
    default:
        FillRect(frame, whole, 0xFF000000u);
        return;
    }
}

TPicturePlan PlanPicture(int width, int height, int screenWidth, int screenHeight, const TImagePlacement& placement,
                         std::uint32_t seed)
{
    TPicturePlan plan;
    // Any non-positive size gives an empty plan: Width and Height 0 and no rectangles.
    if (width <= 0 || height <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return plan;
    int w = width;
    int h = height;
    const bool tooLarge = w > screenWidth || h > screenHeight;
    if (tooLarge || placement.EnlargeFit) {
        const TPictureRect fit = PlacementRect(width, height, screenWidth, screenHeight, TPlacement::Fit);
        // The minimum of one keeps the tile loops advancing even when the fit rounds a side to
        // zero.
        w = std::max(1, fit.Width);
        h = std::max(1, fit.Height);
    }
    plan.Width = w;
    plan.Height = h;
    if (placement.Tile) {
        // Tiles start at the top left and step by the picture's size, and the last row and column
        // may hang past the screen. A 300 x 300 picture on 1000 x 700 gives x 0, 300, 600, 900 and
        // y 0, 300, 600, twelve rectangles.
        for (int y = 0; y < screenHeight; y += h) {
            for (int x = 0; x < screenWidth; x += w)
                plan.Rects.push_back({x, y, w, h});
        }
        return plan;
    }
    if (placement.RandomPosition) {
        TShowRandom random(seed);
        // The offset is drawn from 0 ... screenWidth - w so the picture stays whole; x is drawn
        // before y from the same generator.
        const int x = static_cast<int>(random.Below(static_cast<std::uint32_t>(screenWidth - w + 1)));
        const int y = static_cast<int>(random.Below(static_cast<std::uint32_t>(screenHeight - h + 1)));
        plan.Rects.push_back({x, y, w, h});
        return plan;
    }
    // Centring truncates: a picture 300 wide on a 1000-pixel screen starts at x = 350.
    plan.Rects.push_back({(screenWidth - w) / 2, (screenHeight - h) / 2, w, h});
    return plan;
}

TPictureRect PlanMedia(int width, int height, int screenWidth, int screenHeight, std::uint8_t displaySize,
                       bool randomPosition, std::uint32_t seed)
{
    if (screenWidth <= 0 || screenHeight <= 0)
        return {0, 0, 0, 0};
    if (width <= 0 || height <= 0) {
        // Without a known size the content takes the screen.
        width = screenWidth;
        height = screenHeight;
    }
    int w = width;
    int h = height;
    // Fits the content's own size into a box. The minimum of one stops tiny screens from giving an
    // empty box, since a quarter of 3 pixels is 0.
    auto fitInto = [&](int boxWidth, int boxHeight) {
        const TPictureRect fit =
            PlacementRect(width, height, std::max(1, boxWidth), std::max(1, boxHeight), TPlacement::Fit);
        w = std::max(1, fit.Width);
        h = std::max(1, fit.Height);
    };
    switch (displaySize) {
    // Doubling may exceed the screen, and the check after the switch shrinks it back: 640 x 480
    // doubled is 1280 x 960, too large for 1024 x 768, so it is fitted to the screen.
    case 1:
        w = 2 * width;
        h = 2 * height;
        break;
    case 2:
        w = std::max(1, width / 2);
        h = std::max(1, height / 2);
        break;
    case 3:
        fitInto(screenWidth / 4, screenHeight / 4);
        break;
    case 4:
        fitInto(screenWidth / 2, screenHeight / 2);
        break;
    case 5:
        fitInto(screenWidth * 3 / 4, screenHeight * 3 / 4);
        break;
    case 6:
        fitInto(screenWidth, screenHeight);
        break;
    default:
        break;
    }
    // This cap also catches original-size content larger than the screen. Size 0 and unknown sizes
    // keep the content's own size up to this point.
    if (w > screenWidth || h > screenHeight) {
        const TPictureRect fit = PlacementRect(w, h, screenWidth, screenHeight, TPlacement::Fit);
        w = std::max(1, fit.Width);
        h = std::max(1, fit.Height);
    }
    if (randomPosition) {
        TShowRandom random(seed);
        const int x = static_cast<int>(random.Below(static_cast<std::uint32_t>(screenWidth - w + 1)));
        const int y = static_cast<int>(random.Below(static_cast<std::uint32_t>(screenHeight - h + 1)));
        return {x, y, w, h};
    }
    return {(screenWidth - w) / 2, (screenHeight - h) / 2, w, h};
}

int CaptionMargin(int screenWidth, int screenHeight)
{
    // The margin is a fortieth of the shorter side and at least 2: 27 pixels on 1920 x 1080, and 2
    // on any screen whose shorter side is below 120.
    return std::max(2, std::min(screenWidth, screenHeight) / 40);
}

TPictureRect CaptionRect(std::uint8_t location, TTextSize textSize, int screenWidth, int screenHeight)
{
    if (location < 1 || location > 6 || textSize.Width <= 0 || textSize.Height <= 0)
        return {0, 0, 0, 0};
    const int m = CaptionMargin(screenWidth, screenHeight);
    const int w = std::min(textSize.Width, screenWidth);
    const int h = std::min(textSize.Height, screenHeight);
    const int column = (location - 1) % 3;  // 0 left, 1 middle, 2 right
    const bool bottom = location >= 4;
    // For location 5 (middle column, bottom row), a 400 x 60 text on 1920 x 1080 goes to x = (1920
    // - 400) / 2 = 760 and y = 1080 - 27 - 60 = 993.
    int x = column == 0 ? m : column == 1 ? (screenWidth - w) / 2 : screenWidth - m - w;
    int y = bottom ? screenHeight - m - h : m;
    // The clamps keep the box on screen when the margin and the text together do not fit, for
    // instance a right-hand box wider than screenWidth - m.
    x = std::clamp(x, 0, std::max(0, screenWidth - w));
    y = std::clamp(y, 0, std::max(0, screenHeight - h));
    return {x, y, w, h};
}

namespace {

// Copies the pixels of src that lie outside the rectangle c (inside both frames) into dst.
void CopyAround(const TImage& src, TImage& dst, TPictureRect c)
{
    const std::size_t width = static_cast<std::size_t>(src.Width);
    const std::uint32_t* from = src.Pixels.data();
    std::uint32_t* to = dst.Pixels.data();
    // Copies whole rows [first, last). Both images use src.Width as their row length, so dst must
    // have src's size.
    const auto rows = [&](int first, int last) {
        if (last > first)
            std::memcpy(to + first * width, from + first * width, (last - first) * width * 4);
    };
    rows(0, c.Y);
    // Within the rectangle's rows only the parts left and right of it are copied, four bytes a
    // pixel.
    for (int y = c.Y; y < c.Y + c.Height; ++y) {
        const std::size_t line = static_cast<std::size_t>(y) * width;
        std::memcpy(to + line, from + line, static_cast<std::size_t>(c.X) * 4);
        const std::size_t right = static_cast<std::size_t>(c.X + c.Width);
        std::memcpy(to + line + right, from + line + right, (width - right) * 4);
    }
    rows(c.Y + c.Height, src.Height);
}

}  // namespace

TImage ComposeStill(const TImage& background, const TImage* picture, const TPicturePlan& plan,
                    std::uint8_t captionLocation, const std::string& caption, TCaptionPainter* painter)
{
    // A picture drawn into one rectangle covers its part of the frame whole: only the rest
    // of the background is copied.
    const TPictureRect covered = picture && !picture->Empty() && plan.Rects.size() == 1
        ? ClipRect(plan.Rects.front(), background.Width, background.Height)
        : TPictureRect{0, 0, 0, 0};
    TImage frame;
    // Leaving the covered pixels uncleared relies on the single-rectangle ScaleInto below writing
    // every pixel of the clipped rectangle.
    if (covered.Width > 0 && covered.Height > 0) {
        frame = TImage::Uncleared(background.Width, background.Height);
        CopyAround(background, frame, covered);
    } else {
        // With tiles, with no picture, or with a rectangle wholly off the frame, the whole
        // background is copied.
        frame = background;
    }
    if (picture && !picture->Empty() && !plan.Rects.empty()) {
        if (plan.Rects.size() == 1) {
            ScaleInto(picture->View(), frame.Edit(), plan.Rects.front());
        } else {
            // Tiles: scale once, then copy.
            TImage tile = TImage::Uncleared(plan.Width, plan.Height);
            ScaleInto(picture->View(), tile.Edit(), {0, 0, plan.Width, plan.Height});
            for (const TPictureRect& r : plan.Rects)
                CopyInto(tile.View(), frame.Edit(), r.X, r.Y);
        }
    }
    if (painter && !caption.empty() && captionLocation >= 1 && captionLocation <= 6) {
        // The text is measured against the frame's height. An empty box from CaptionRect, for
        // example from an empty measured size, draws nothing.
        const TTextSize size = painter->Measure(caption, frame.Height);
        const TPictureRect box = CaptionRect(captionLocation, size, frame.Width, frame.Height);
        if (box.Width > 0 && box.Height > 0)
            painter->Draw(frame.Edit(), box, caption, frame.Height);
    }
    return frame;
}

}  // namespace player
