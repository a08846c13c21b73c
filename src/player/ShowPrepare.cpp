/*
 * Turns a read project into what a show runs on: options merged from the project and the viewer's
 * settings, the item and music runners, one background frame per screen, and prepared stills for
 * each slot. PrepareSlot relies on the context's backgrounds being indexed in step with its
 * screens, as MakeBackgrounds returns them. Bytes are read through an optional reader, or else
 * ReadPlace.
 */
#include "player/ShowPrepare.h"

#include <algorithm>
#include <cmath>

namespace player {

namespace {

// Width and height are maxed separately: screens of 1920x1080 and 1080x1920 give 1920x1920. An
// empty list leaves the default-constructed size.
TScreenSize Largest(const std::vector<TScreenSize>& screens)
{
    TScreenSize largest;
    for (const TScreenSize& s : screens) {
        largest.Width = std::max(largest.Width, s.Width);
        largest.Height = std::max(largest.Height, s.Height);
    }
    return largest;
}

// An empty std::function falls back to reading the place directly.
bool ReadBytes(const TPlaceReader& read, const TItemPlace& place, std::vector<unsigned char>& bytes, std::string& error)
{
    if (read)
        return read(place, bytes, error);
    return ReadPlace(place, bytes, error);
}

}  // namespace

int ClampViewerInterval(int seconds)
{
    return std::clamp(seconds, kViewerIntervalMin_s, kViewerIntervalMax_s);
}

TViewerSettings ProjectViewerSettings(const TPlayerProject& project)
{
    TViewerSettings s;
    s.Use = project.UseSettingsBox;
    s.ImageInterval_s = ClampViewerInterval(project.ImageInterval);
    // Effects start on, and the interval is clamped to the viewer's own limits.
    s.Effects = true;
    s.Music = !project.MusicMute;
    s.RandomOrder = project.MediaPlayOrder == 1;
    return s;
}

TShowOptions OptionsOf(const TPlayerProject& project, const TViewerSettings& viewer)
{
    TShowOptions options;
    // The viewer's choices count only when both the viewer asks for them and the project offers
    // the settings box.
    const bool useViewer = viewer.Use && project.UseSettingsBox;
    const int interval_s = useViewer ? viewer.ImageInterval_s : project.ImageInterval;
    // Clamped to between 1 second and a day, then turned into milliseconds in 64 bits: 15 becomes
    // 15000.
    options.Timing.ImageInterval_ms = std::int64_t(std::clamp(interval_s, 1, 24 * 3600)) * 1000;
    const TTransitionTiming pace = TransitionTiming(project.EffectDelay);
    options.Timing.Steps = pace.Steps;
    options.Timing.Delay_ms = pace.StepDelay_ms;
    const bool random = useViewer ? viewer.RandomOrder : project.MediaPlayOrder == 1;
    options.Order = random ? TPlayOrder::Random : TPlayOrder::Repeat;
    // The count is clamped to 0..MaxEffects so the array is never read past its end; invalid
    // entries are skipped, and an empty result means plain cuts.
    if (!useViewer || viewer.Effects) {
        const int count = std::clamp(project.EffectCount, 0, MaxEffects);
        for (int i = 0; i < count; ++i) {
            const int effect = project.Effects[static_cast<std::size_t>(i)];
            if (IsValidEffect(effect))
                options.Effects.push_back(effect);
        }
    }
    options.EffectOrder = project.EffectPlayOrder == 1 ? TPlayOrder::Random : TPlayOrder::Repeat;
    // Music plays only when the project does not mute it and the viewer, when used, has it on.
    options.Music = !project.MusicMute && (!useViewer || viewer.Music);
    options.Placement.EnlargeFit = project.ImageEnlargeFit;
    options.Placement.Tile = project.ImageTile;
    options.Placement.RandomPosition = project.ImageRandomPosition;
    return options;
}

bool IsLiveItem(const TPlayerItem& item)
{
    // A picture at a web address counts as live; stored pictures and audio do not.
    const bool webPicture = item.Kind == KindImage && item.Offset == OffsetWebAddress;
    return webPicture || item.Kind == KindFlash || item.Kind == KindMovie || item.Kind == KindReal;
}

TSlotShape ShapeOfItem(const TPlayerProject& project, const TPlayerItem& item)
{
    switch (item.Kind) {
    case KindFlash:
        // Flash plays until its end only with AutoFlip; otherwise it is held. Every kind other
        // than Flash, Movie and Real is Still, web pictures included.
        return project.AutoFlip ? TSlotShape::UntilEnd : TSlotShape::Held;
    case KindMovie:
    case KindReal:
        return TSlotShape::UntilEnd;
    default:
        return TSlotShape::Still;
    }
}

TShowRunner MakeShowRunner(const TPlayerProject& project, const TShowOptions& options, std::uint64_t seed)
{
    std::vector<TSlotShape> shapes;
    // One shape per media item, at the same index as in MediaList.
    shapes.reserve(project.MediaList.size());
    for (const TPlayerItem& item : project.MediaList)
        shapes.push_back(ShapeOfItem(project, item));
    return TShowRunner(std::move(shapes), options.Timing, options.Order, options.Effects, options.EffectOrder, seed);
}

TMusicRunner MakeMusicRunner(const TPlayerProject& project, const TShowOptions& options, std::uint64_t seed)
{
    // With music off the runner gets no pieces at all.
    const int count = options.Music ? static_cast<int>(project.MusicList.size()) : 0;
    const TPlayOrder order = project.MusicPlayOrder == 1 ? TPlayOrder::Random : TPlayOrder::Repeat;
    return TMusicRunner(count, order, project.MusicRandomOne, std::int64_t(project.MusicInterval) * 1000, seed);
}

std::vector<TImage> MakeBackgrounds(const TShowInputs& inputs, const std::vector<TScreenSize>& screens,
                                    std::uint64_t seed, TPictureDecoder& decoder, const TPlaceReader& read,
                                    std::string* error)
{
    const TBackgroundSpec spec = BackgroundOf(inputs.Project, seed);
    TImage picture;
    if (spec.Kind == 2) {
        const TItemPlace place = BackgroundPlace(inputs);
        std::vector<unsigned char> bytes;
        std::string why;
        const TScreenSize largest = Largest(screens);
        // Decoding for the largest screen lets one picture serve every screen. A failed read or
        // decode leaves the picture empty and the backgrounds are painted without it; the reason
        // reaches the caller only through error.
        if (!ReadBytes(read, place, bytes, why) ||
            !decoder.Decode(bytes, largest.Width, largest.Height, picture, why)) {
            picture = TImage();
            if (error)
                *error = "background picture " + inputs.Project.BackgroundImageFile + ": " + why;
        }
    }
    std::vector<TImage> backgrounds;
    for (const TScreenSize& s : screens) {
        TImage frame = TImage::Uncleared(s.Width, s.Height);
        PaintBackground(frame.Edit(), spec, picture.Empty() ? nullptr : &picture);
        backgrounds.push_back(std::move(frame));
    }
    return backgrounds;
}

std::uint32_t PlacementSeed(const TSlot& slot, std::size_t screen)
{
    // Salt 7 plus the screen index gives each screen its own placement seed from the slot's seed.
    return MixSeed(slot.Seed, 7 + screen);
}

TPreparedSlot PrepareSlot(const TSlotContext& context, const TSlot& slot)
{
    TPreparedSlot prepared;
    prepared.Slot = slot;
    const TShowInputs& inputs = *context.Inputs;
    const auto& media = inputs.Project.MediaList;
    // A bad index gives Ok false with an error rather than an out-of-range access.
    if (slot.Item < 0 || static_cast<std::size_t>(slot.Item) >= media.size()) {
        prepared.Error = "no such item";
        return prepared;
    }
    const TPlayerItem& item = media[static_cast<std::size_t>(slot.Item)];
    const std::uint8_t location = inputs.Project.CaptionLocation;
    const TItemPlace place = PlaceOfItem(inputs, item);
    // Only Missing places stop here; web addresses go on as live items.
    if (place.Kind == TPlaceKind::Missing) {
        prepared.Error = place.Problem;
        return prepared;
    }

    // Live items read no bytes: each screen gets a rectangle for the player and a still of
    // background and caption with no picture.
    if (IsLiveItem(item)) {
        // Here "flash" covers Flash items and web pictures alike.
        const bool flash = item.Kind != KindMovie && item.Kind != KindReal;
        const std::uint8_t size = flash ? inputs.Project.FlashDisplaySize : inputs.Project.MovieDisplaySize;
        const bool random = flash ? inputs.Project.FlashRandomPosition : inputs.Project.MovieRandomPosition;
        for (std::size_t i = 0; i < context.Screens.size(); ++i) {
            const TScreenSize& s = context.Screens[i];
            prepared.LiveRects.push_back(
                PlanMedia(item.Width, item.Height, s.Width, s.Height, size, random, PlacementSeed(slot, i)));
            prepared.Stills.push_back(ComposeStill((*context.Backgrounds)[i], nullptr, TPicturePlan(), location,
                                                   item.Caption, context.Captions));
        }
        prepared.Ok = true;
        return prepared;
    }
    // Audio and KindNone items in the media list fail here.
    if (item.Kind != KindImage) {
        prepared.Error = "an item of kind " + std::to_string(item.Kind) + " cannot be shown";
        return prepared;
    }

    std::vector<unsigned char> bytes;
    std::string error;
    if (!ReadBytes(context.Read, place, bytes, error)) {
        prepared.Error = error;
        return prepared;
    }
    const TScreenSize largest = Largest(context.Screens);
    // Enlarged pictures are scaled from whatever size the decoder gives; the others never
    // need more than the screen.
    TImage picture;
    if (!context.Decoder->Decode(bytes, largest.Width, largest.Height, picture, error)) {
        prepared.Error = error;
        return prepared;
    }
    // The encoded bytes are freed before the stills are composed, lowering peak memory.
    bytes.clear();
    bytes.shrink_to_fit();
    // The plan is made from the picture's own size, which the decoder may have reduced:
    // the stored size, when known and proportional, keeps small pictures at their size.
    int width = picture.Width;
    int height = picture.Height;
    // Proportional means the cross products differ by at most 1%: stored 4000x3000 against decoded
    // 2000x1500 gives 6e6 both ways, so the plan uses 4000x3000.
    const auto proportional = [&] {
        const double a = double(item.Width) * height;
        const double b = double(item.Height) * width;
        return std::abs(a - b) <= 0.01 * std::max(a, b);
    };
    if (item.Width > 0 && item.Height > 0 && item.Width >= width && item.Height >= height && proportional()) {
        width = item.Width;
        height = item.Height;
    }
    // One still per screen, in the order of Screens, each with its own placement plan.
    for (std::size_t i = 0; i < context.Screens.size(); ++i) {
        const TScreenSize& s = context.Screens[i];
        const TPicturePlan plan =
            PlanPicture(width, height, s.Width, s.Height, context.Options.Placement, PlacementSeed(slot, i));
        prepared.Stills.push_back(
            ComposeStill((*context.Backgrounds)[i], &picture, plan, location, item.Caption, context.Captions));
    }
    prepared.Ok = true;
    return prepared;
}

}  // namespace player
