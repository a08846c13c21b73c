#pragma once
// The project as the player reads it: every field of a project file and its two item
// lists, in plain standard types. Texts are UTF-8: stored bytes that are not valid UTF-8
// (files written by Windows builds) are taken as Windows-1252.

#include "player/ByteSource.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace player {

inline constexpr std::uint32_t ProjectMagic = 0xFFEEFFEE;
inline constexpr std::uint32_t ProjectVersion0 = 0x10000;
inline constexpr std::uint32_t ProjectVersion1 = 0x10001;
inline constexpr std::uint32_t ProjectVersionCurrent = 0x10005;
inline constexpr int MaxEffects = 256;

// Media kind codes.
enum : std::uint8_t {
    KindNone = 0,
    KindImage = 1,
    KindFlash = 2,
    KindMovie = 3,  // movie or Windows Media channel
    KindReal = 4,   // RealMedia movie or RealPlayer channel
    KindAudio = 5,
};

// Offset values with a meaning of their own; 0 and above is a packed position.
enum : std::int32_t {
    OffsetLocalFile = -1,
    OffsetSeparateFile = -2,
    OffsetWebAddress = -5,
};

struct TPlayerItem {
    std::string Caption;
    std::string FileName;
    std::string FileExt;
    std::uint8_t Kind = KindNone;
    std::int32_t Offset = OffsetLocalFile;
    std::int32_t Size = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Length = 0;

    bool operator==(const TPlayerItem&) const = default;
};

struct TPlayerFont {
    std::string Name = "MS Sans Serif";
    std::int32_t Color = static_cast<std::int32_t>(0x80000008);
    std::uint8_t Charset = 1;
    std::int32_t Size = 8;   // points
    std::uint8_t Style = 0;  // 1 bold, 2 italic, 4 underline, 8 strike-out

    bool operator==(const TPlayerFont&) const = default;
};

struct TPlayerProject {
    std::uint32_t Magic = ProjectMagic;
    std::uint32_t Version = ProjectVersionCurrent;

    std::string Title;
    std::string AuthorName;
    std::string Copyright;
    std::string WebSite;
    std::string EMail;
    bool DisableMouse = false;
    bool DisableKeyPress = false;
    std::uint8_t CaptionLocation = 0;
    TPlayerFont CaptionFont;
    std::uint8_t MediaPlayOrder = 0;

    std::int32_t ImageInterval = 15;
    bool ImageEnlargeFit = false;
    bool ImageTile = false;
    bool ImageRandomPosition = false;
    std::uint8_t MovieDisplaySize = 0;
    bool MovieRandomPosition = false;
    bool MovieMute = false;
    std::uint8_t FlashDisplaySize = 0;
    bool FlashRandomPosition = false;
    bool AutoFlip = false;
    bool FlashAllowMouse = false;
    std::uint8_t MusicPlayOrder = 0;
    std::int32_t MusicInterval = 5;
    bool MusicRandomOne = false;
    bool MusicMute = false;

    std::uint8_t BackgroundKind = 0;
    std::int32_t BackgroundSolidColor = 0;
    bool BackgroundRandomColor = false;
    std::int32_t BackgroundBeginColor = 0xFFFFFF;
    std::int32_t BackgroundEndColor = 0;
    std::uint8_t BackgroundDirection = 0;
    std::string BackgroundImageFile;
    std::int32_t BackgroundImageOffset = 0;
    std::int32_t BackgroundImageSize = 0;
    std::uint8_t BackgroundFillType = 1;

    std::int32_t EffectDelay = 40;
    std::uint8_t EffectPlayOrder = 0;
    std::int32_t EffectCount = 0;
    std::array<std::int32_t, MaxEffects> Effects{};

    std::string Note;
    std::string BannerFileName;
    std::string StaticName;
    std::string SaleInformation;
    std::string PurchaseURL;
    bool UseSettingsBox = false;
    bool UseBanner = false;
    bool UseStatic = false;
    std::int32_t BannerOffset = -1;
    std::int32_t BannerSize = 0;
    std::int32_t StaticOffset = -1;
    std::int32_t StaticSize = 0;

    std::string ThemeName;

    std::vector<TPlayerItem> MediaList;
    std::vector<TPlayerItem> MusicList;
};

enum class TProjectError { None, NotAProject, Truncated, Corrupt, CannotOpen };

// One line about a read error ("is not a Tavolin project file", ...).
const char* ProjectErrorText(TProjectError error);

// Whether a file or folder of that name exists; decides which unpacked items stay.
using TPathProbe = std::function<bool(const std::string&)>;

// Reads a project from source, starting at start and never reading at or after limit.
// On success end (when given) is the position just after the project. Items whose Offset
// is -1 and whose file pathExists does not find are dropped. A failure leaves project as
// it was.
TProjectError ReadProject(TByteSource& source, std::uint64_t start, std::uint64_t limit, TPlayerProject& project,
                          std::uint64_t* end = nullptr, const TPathProbe& pathExists = {});

// Stored bytes as UTF-8: kept when they already are valid UTF-8, else read as Windows-1252.
std::string DecodeStoredBytes(const std::string& bytes);
bool IsValidUtf8(const std::string& text);

// The extension of a stored file name: from its last dot not followed by '\\', '/' or ':'.
std::string ExtractFileExt(const std::string& fileName);
// The file name part of a stored path: the text after the last '\\', '/' or ':'.
std::string ExtractFileName(const std::string& fileName);

// A file or folder of that name exists; a name with '*' or '?' in its last part matches
// entries of its folder (ASCII letters without regard to case).
bool PathExists(const std::string& name);

}  // namespace player
