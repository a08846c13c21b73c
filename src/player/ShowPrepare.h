#pragma once
// Everything a show needs before its first frame and before each item: the options the
// project and the viewer chose, the schedule made from them, the backgrounds of the
// screens and the still frames of each slot. Pictures are decoded by the front end's
// TPictureDecoder; the rest is the same on every platform.

#include "player/Composer.h"
#include "player/ShowInputs.h"
#include "player/TShowRunner.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace player {

// Decodes pictures of every kind the media list takes.
class TPictureDecoder {
public:
    virtual ~TPictureDecoder() = default;
    // Decodes bytes into an opaque picture (transparent parts over white, as the packed
    // outputs carry them). The picture is never shown larger than maxWidth x maxHeight
    // unless enlarged on purpose, so a decoder may decode at a reduced scale as long as
    // the result still covers the size the picture is fitted to there.
    virtual bool Decode(const std::vector<unsigned char>& bytes, int maxWidth, int maxHeight, TImage& out,
                        std::string& error) = 0;
};

// What the viewer chose in the settings dialog's options (used when the project offers it).
struct TViewerSettings {
    bool Use = false;
    int ImageInterval_s = 15;
    bool Effects = true;
    bool Music = true;
    bool RandomOrder = false;
};

// The options of one show, from the project and the viewer's settings.
struct TShowOptions {
    TShowTiming Timing;
    TPlayOrder Order = TPlayOrder::Repeat;
    std::vector<int> Effects;  // the playable ones, in the project's order
    TPlayOrder EffectOrder = TPlayOrder::Repeat;
    bool Music = true;
    TImagePlacement Placement;
};
TShowOptions OptionsOf(const TPlayerProject& project, const TViewerSettings& viewer);

// The image interval a viewer may choose, in seconds.
inline constexpr int kViewerIntervalMin_s = 1;
inline constexpr int kViewerIntervalMax_s = 60;
int ClampViewerInterval(int seconds);
// The choices a viewer starts from before storing any: the project's own values. Use is
// true when the project offers the options at all.
TViewerSettings ProjectViewerSettings(const TPlayerProject& project);

// How each item of the media list stays on screen: pictures (web pictures too) for the
// image interval, movies until they end, Flash animations until they have played through
// once with AutoFlip and for the rest of the show without.
TSlotShape ShapeOfItem(const TPlayerProject& project, const TPlayerItem& item);
// Items whose content an engine shows (movies, Flash animations, web pictures) over
// their still frame.
bool IsLiveItem(const TPlayerItem& item);

TShowRunner MakeShowRunner(const TPlayerProject& project, const TShowOptions& options, std::uint64_t seed);
TMusicRunner MakeMusicRunner(const TPlayerProject& project, const TShowOptions& options, std::uint64_t seed);

struct TScreenSize {
    int Width = 0;
    int Height = 0;
};

// Reads the bytes of a place; the front end may reach web addresses too.
using TPlaceReader = std::function<bool(const TItemPlace&, std::vector<unsigned char>&, std::string&)>;

// The backgrounds of the screens. A picture background that cannot be read is black
// (error then says why).
std::vector<TImage> MakeBackgrounds(const TShowInputs& inputs, const std::vector<TScreenSize>& screens,
                                    std::uint64_t seed, TPictureDecoder& decoder, const TPlaceReader& read,
                                    std::string* error);

// A slot made ready: its still frame on every screen and, for live items, where their
// content goes on each screen.
struct TPreparedSlot {
    TSlot Slot;
    bool Ok = false;
    std::string Error;  // why the item cannot be shown
    std::vector<TImage> Stills;
    std::vector<TPictureRect> LiveRects;
};

struct TSlotContext {
    const TShowInputs* Inputs = nullptr;
    TShowOptions Options;
    std::vector<TScreenSize> Screens;
    const std::vector<TImage>* Backgrounds = nullptr;
    TPictureDecoder* Decoder = nullptr;
    TCaptionPainter* Captions = nullptr;
    TPlaceReader Read;
};

// Prepares a slot: reads and decodes a picture and composes its stills; for live items
// checks that their bytes can be reached and lays out their place. Safe on a worker
// thread as long as the decoder and the caption painter are.
TPreparedSlot PrepareSlot(const TSlotContext& context, const TSlot& slot);

// Seed of the placement of a slot on one screen.
std::uint32_t PlacementSeed(const TSlot& slot, std::size_t screen);

}  // namespace player
