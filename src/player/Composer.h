#pragma once
// What one screen shows, made of plain frames: the background (solid colour, gradient or
// picture), a picture placed on it, the caption's box and live content (movies, Flash).
// The caption's text is drawn by the front end through TCaptionPainter.

#include "player/Frame.h"
#include "player/PlayerProject.h"

#include <cstdint>
#include <string>

namespace player {

// A project colour (0x00BBGGRR, or 0x800000nn for system colour nn) as an opaque
// 0xAARRGGBB pixel. System colours are those of the classic Windows scheme, so every
// player shows the same colour whatever the desktop it runs on.
std::uint32_t PixelOfColor(std::int32_t color);

// The background of a show.
struct TBackgroundSpec {
    std::uint8_t Kind = 0;  // 0 solid, 1 gradient, 2 picture
    std::uint32_t Solid = 0xFF000000u;
    std::uint32_t Begin = 0xFFFFFFFFu;
    std::uint32_t End = 0xFF000000u;
    std::uint8_t Direction = 0;  // 0 left to right, 1 right to left, 2 top to bottom, 3 bottom to top
    std::uint8_t FillType = 1;   // 0 stretch, 1 centre, 2 tile
};

// The project's background for one show; a random solid colour comes from seed.
TBackgroundSpec BackgroundOf(const TPlayerProject& project, std::uint64_t seed);

// The gradient of the editor's background preview, band for band: at most 256 bands from
// Begin to End along the direction, every band at least one pixel wide.
void PaintGradient(TFrameView frame, std::uint32_t begin, std::uint32_t end, std::uint8_t direction);

// Paints the whole background. A picture background takes picture (opaque; null or empty
// paints black): stretched over the frame, fitted and centred on black, or tiled.
void PaintBackground(TFrameView frame, const TBackgroundSpec& spec, const TImage* picture);

// How pictures are put on the screen.
struct TImagePlacement {
    bool EnlargeFit = false;      // small pictures are enlarged to fit the screen
    bool Tile = false;            // the picture repeated over the screen
    bool RandomPosition = false;  // anywhere on the screen it fits whole
};

// Where a picture of width x height goes on a screen: the size it takes (never larger
// than the screen, enlarged to fit with EnlargeFit) and the rectangles it fills (one, or
// the tiles). seed picks a random position.
struct TPicturePlan {
    int Width = 0;
    int Height = 0;
    std::vector<TPictureRect> Rects;
};
TPicturePlan PlanPicture(int width, int height, int screenWidth, int screenHeight, const TImagePlacement& placement,
                         std::uint32_t seed);

// Where a movie or Flash animation of width x height goes: displaySize is one of 0
// original, 1 double, 2 half, 3 a quarter, 4 half, 5 three quarters of the screen, 6 the
// full screen (the last four keep the proportions within that share of each side);
// nothing is ever larger than the screen. Centred, or at a random place from seed.
TPictureRect PlanMedia(int width, int height, int screenWidth, int screenHeight, std::uint8_t displaySize,
                       bool randomPosition, std::uint32_t seed);

// The size a caption's text takes.
struct TTextSize {
    int Width = 0;
    int Height = 0;
};

// Where a caption of textSize goes for a caption location (1 top left ... 6 bottom right):
// in the screen's corner or edge, inside a margin; an empty rectangle for 0 or an unknown
// location. The box has room for the text's outline.
TPictureRect CaptionRect(std::uint8_t location, TTextSize textSize, int screenWidth, int screenHeight);
int CaptionMargin(int screenWidth, int screenHeight);

// Draws caption texts; the front end measures and renders them in the project's font.
class TCaptionPainter {
public:
    virtual ~TCaptionPainter() = default;
    // The box the text needs, outline included, on a screen of that height.
    virtual TTextSize Measure(const std::string& text, int screenHeight) = 0;
    // Draws the text into box of the frame, readable over any picture.
    virtual void Draw(TFrameView frame, TPictureRect box, const std::string& text, int screenHeight) = 0;
};

// The still frame of an item: the background, the picture placed by plan (picture may be
// null for items whose content is live) and the caption.
TImage ComposeStill(const TImage& background, const TImage* picture, const TPicturePlan& plan,
                    std::uint8_t captionLocation, const std::string& caption, TCaptionPainter* painter);

}  // namespace player
