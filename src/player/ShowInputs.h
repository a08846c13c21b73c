#pragma once
// What a player program finds when it starts as a copy named X.scr or X.exe: its own
// trailer (stand-alone program: media and project appended to the program), or X.ssp
// beside it with X.mda and the separate entries X.001... (packed screen saver), or X.ssp
// alone with every item at its own path (unpacked). Items are reached where they lie:
// a path, or a checked byte range of the archive or the program.

#include "player/PlayerProject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace player {

inline constexpr std::uint32_t TrailerMagic = 0xFFEEFFEE;

enum class TOutputForm { Unpacked, Packed, StandAlone };

struct TShowInputs {
    TOutputForm Form = TOutputForm::Unpacked;
    std::string ProgramPath;
    std::string ProjectPath;      // X.ssp, or the program itself for the stand-alone form
    std::string DataPath;         // X.mda, or the program itself; empty for the unpacked form
    std::uint64_t DataLimit = 0;  // packed positions must end at or before this
    std::uint64_t ProjectStart = 0;
    TPlayerProject Project;
};

// Finds and reads the project of the program at programPath. False with a one-line
// reason when there is none or it is damaged.
bool LocateShowInputs(const std::string& programPath, TShowInputs& inputs, std::string& error);

// The name of the form for messages ("unpacked screen saver", ...).
const char* OutputFormName(TOutputForm form);

// Where the bytes of one stored file lie.
enum class TPlaceKind {
    Missing,  // nowhere (Problem says why)
    File,     // a whole file at Path
    Range,    // Size bytes at Offset of the file at Path
    Address,  // a web address in Path
};

struct TItemPlace {
    TPlaceKind Kind = TPlaceKind::Missing;
    std::string Path;
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
    std::string Where;    // one line: "archive X.mda offset 10 size 20", "entry X.001 size 5", ...
    std::string Problem;  // empty when the place is usable
    // True when the problem means the output itself is damaged (a position outside its
    // file, a missing or hostile entry), not merely that a file has gone since.
    bool Damaged = false;
};

TItemPlace PlaceOf(const TShowInputs& inputs, std::int32_t offset, std::int32_t size, const std::string& fileName);
TItemPlace PlaceOfItem(const TShowInputs& inputs, const TPlayerItem& item);

// The places of the settings-dialog pictures and the background picture.
TItemPlace BannerPlace(const TShowInputs& inputs);
TItemPlace PreviewPlace(const TShowInputs& inputs);
TItemPlace BackgroundPlace(const TShowInputs& inputs);

// Reads the bytes of a place (a whole file or just its range). False with a reason.
bool ReadPlace(const TItemPlace& place, std::vector<unsigned char>& out, std::string& error);

// Every picture and item of the project with its place, for listings and checks.
struct TPlaceReport {
    std::string Role;  // "banner", "preview", "background", "media 1", "music 2", ...
    std::string Kind;  // "picture", "image", "flash", "movie", "realmedia", "audio", "web", "none"
    std::string Caption;
    TItemPlace Place;
};
std::vector<TPlaceReport> DescribePlaces(const TShowInputs& inputs);

// A name that stays inside the folder it is joined to: not empty, not "." or "..", no
// separators, drive colons or control characters.
bool IsPlainFileName(const std::string& name);

// The entry of folder whose name equals name, ASCII letters without regard to case (an
// exact match first); empty when there is none.
std::string FindBeside(const std::string& folder, const std::string& name);

}  // namespace player
