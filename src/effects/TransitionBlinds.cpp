// Blind show and box line: the frame is cut into strips or boxes, each changing on its own.

#include "effects/TransitionDraw.h"

#include <algorithm>
#include <cstdlib>

namespace transition {

namespace {

int StripSize(const TCanvas& c)
{
    return std::max(4, Round(std::min(c.W, c.H) / 12.0));
}

}  // namespace

// --- Blind show, line/flex: the frame is cut into strips, each wiped in the same direction;
// --- flex (Stretch) squeezes each strip of the new picture into its uncovered part.
void Blinds(const TCanvas& c, const TEffectParams& p)
{
    const TDir d = p.Dir;
    const int s = StripSize(c);
    const bool vertical = Horizontal(d);  // strips across the direction of travel
    const int len = vertical ? c.W : c.H;
    for (int from = 0; from < len; from += s) {
        const int size = std::min(s, len - from);
        const int n = Round(c.P * size);
        TRect strip, shown;
        switch (d) {
        case TDir::Left:
            strip = TRect(from, 0, size, c.H);
            shown = TRect(from + size - n, 0, n, c.H);
            break;
        case TDir::Right:
            strip = TRect(from, 0, size, c.H);
            shown = TRect(from, 0, n, c.H);
            break;
        case TDir::Up:
            strip = TRect(0, from, c.W, size);
            shown = TRect(0, from + size - n, c.W, n);
            break;
        case TDir::Down:
            strip = TRect(0, from, c.W, size);
            shown = TRect(0, from, c.W, n);
            break;
        }
        if (p.Fill == TFill::Stretch)
            c.Blit(c.B, strip, shown);
        else
            c.Copy(c.B, shown);
        c.CopyExcept(c.A, strip, {shown});
    }
}

// --- Blind show, cross: interleaved strips wiped from opposite edges along Axis, like two
// --- combs meshing.
void BlindCross(const TCanvas& c, const TEffectParams& p)
{
    const bool horizontalStrips = p.Axis == TAxis::Horizontal;
    const int s = StripSize(c);
    const int len = horizontalStrips ? c.H : c.W;
    const int across = horizontalStrips ? c.W : c.H;
    const int n = Round(c.P * across);
    for (int from = 0, i = 0; from < len; from += s, ++i) {
        const int size = std::min(s, len - from);
        const bool fromStart = (i % 2) == 0;
        const int b0 = fromStart ? 0 : across - n, b1 = fromStart ? n : across;
        TRect strip = horizontalStrips ? TRect(0, from, c.W, size) : TRect(from, 0, size, c.H);
        TRect shown = horizontalStrips ? TRect(b0, from, b1 - b0, size) : TRect(from, b0, size, b1 - b0);
        c.Copy(c.B, shown);
        c.CopyExcept(c.A, strip, {shown});
    }
}

// --- Box line: the frame is a grid of boxes, filled one line of boxes after another from the
// --- named corners (or the centre cross, or alternately as a chequerboard); flex (Stretch)
// --- squeezes each box of the new picture into its growing part.
void BoxLine(const TCanvas& c, const TEffectParams& p)
{
    const TBoxOrder order = p.BoxOrder;
    const int size = std::max(4, (std::min(c.W, c.H) + 7) / 8);
    const int cols = (c.W + size - 1) / size, rows = (c.H + size - 1) / size;
    auto orderOf = [&](int i, int j) {
        const int ri = rows - 1 - i, rj = cols - 1 - j;
        switch (order) {
        case TBoxOrder::TopLeft:
            return i + j;
        case TBoxOrder::BottomLeft:
            return ri + j;
        case TBoxOrder::TopRight:
            return i + rj;
        case TBoxOrder::BottomRight:
            return ri + rj;
        case TBoxOrder::TopBottomLeft:
            return std::min(i, ri) + j;
        case TBoxOrder::TopBottomRight:
            return std::min(i, ri) + rj;
        case TBoxOrder::LeftRightUp:
            return i + std::min(j, rj);
        case TBoxOrder::LeftRightDown:
            return ri + std::min(j, rj);
        case TBoxOrder::Cross:
            return std::min(std::abs(2 * i - (rows - 1)), std::abs(2 * j - (cols - 1)));
        case TBoxOrder::Alternation:
            return ((i + j) % 2) * rows + i;
        }
        return 0;
    };
    int maxOrder = 0;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            maxOrder = std::max(maxOrder, orderOf(i, j));
    const double duration = 0.35;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const TRect box(j * size, i * size, std::min(size, c.W - j * size), std::min(size, c.H - i * size));
            const double start = maxOrder > 0 ? orderOf(i, j) * (1.0 - duration) / maxOrder : 0.0;
            const double q = std::clamp((c.P - start) / duration, 0.0, 1.0);
            const int w = Round(q * box.Width), h = Round(q * box.Height);
            // The growing part starts at the box corner that faces where the change comes from.
            bool left = true, top = true;
            switch (order) {
            case TBoxOrder::BottomLeft:
                top = false;
                break;
            case TBoxOrder::TopRight:
                left = false;
                break;
            case TBoxOrder::BottomRight:
                top = false, left = false;
                break;
            case TBoxOrder::TopBottomLeft:
                top = 2 * i < rows;
                break;
            case TBoxOrder::TopBottomRight:
                top = 2 * i < rows, left = false;
                break;
            case TBoxOrder::LeftRightUp:
                left = 2 * j < cols;
                break;
            case TBoxOrder::LeftRightDown:
                left = 2 * j < cols, top = false;
                break;
            default:
                break;
            }
            TRect part;
            if (order == TBoxOrder::Cross || order == TBoxOrder::Alternation)
                part = TRect(box.X + (box.Width - w) / 2, box.Y + (box.Height - h) / 2, w, h);
            else
                part = TRect(left ? box.X : box.Right() - w, top ? box.Y : box.Bottom() - h, w, h);
            if (p.Fill == TFill::Stretch)
                c.Blit(c.B, box, part);
            else
                c.Copy(c.B, part);
            c.CopyExcept(c.A, box, {part});
        }
    }
}

}  // namespace transition
