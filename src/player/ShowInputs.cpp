/*
 * Finds where a player program's project and media lie, and turns each stored offset into a
 * checked place. LocateShowInputs first looks for an 8-byte trailer at the end of the program;
 * failing that, it reads X.ssp beside the program and takes the packed form when X.mda is there
 * too. The filled TShowInputs then feeds PlaceOf and its wrappers, which map an offset to a byte
 * range, a whole file, a web address or a problem. ReadPlace fetches the bytes of a place, and
 * DescribePlaces runs every picture and list item through the same mapping.
 */
#include "player/ShowInputs.h"

#include <filesystem>
#include <system_error>

namespace player {

namespace {

// Only 'A' to 'Z' are folded, so bytes of multi-byte UTF-8 sequences pass through unchanged and
// compare exactly.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names of different byte lengths never match, even when they would match under full Unicode case
// folding.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

// A bare name such as "X.scr" has an empty parent, so "." is returned and later folder scans look
// in the current folder.
std::string FolderOf(const std::string& path)
{
    const std::filesystem::path parent = FsPath(path).parent_path();
    return parent.empty() ? std::string(".") : Utf8Path(parent);
}

std::string BaseNameOf(const std::string& path)
{
    // The file name without its last extension (X of X.scr).
    return Utf8Path(FsPath(path).stem());
}

std::string FileNameOf(const std::string& path)
{
    return Utf8Path(FsPath(path).filename());
}

// The web-address offset is checked before the kind, so a web image reports "web"; KindNone and
// unknown codes give "none".
std::string KindName(const TPlayerItem& item)
{
    if (item.Offset == OffsetWebAddress)
        return "web";
    switch (item.Kind) {
    case KindImage:
        return "image";
    case KindFlash:
        return "flash";
    case KindMovie:
        return "movie";
    case KindReal:
        return "realmedia";
    case KindAudio:
        return "audio";
    default:
        return "none";
    }
}

// The error_code overload keeps this from throwing: a missing file, a folder or any other failure
// gives 0.
std::uint64_t FileSize(const std::string& path)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(FsPath(path), ec);
    return ec ? 0 : size;
}

}  // namespace

const char* OutputFormName(TOutputForm form)
{
    switch (form) {
    case TOutputForm::Unpacked:
        return "unpacked screen saver";
    case TOutputForm::Packed:
        return "packed screen saver";
    case TOutputForm::StandAlone:
        return "stand-alone program";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

// Bytes from 0x80 up are allowed, so UTF-8 names pass; rejecting "." and ".." keeps a joined name
// from naming the folder itself or its parent.
bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

// The exact name costs a single check; only when it is not a regular file is the folder scanned,
// and the first regular file whose name matches without regard to ASCII case wins, in directory
// order. Folders never match, and a folder that cannot be opened gives an empty result.
std::string FindBeside(const std::string& folder, const std::string& name)
{
    std::error_code ec;
    const std::filesystem::path exact = FsPath(folder) / FsPath(name);
    if (std::filesystem::is_regular_file(exact, ec))
        return Utf8Path(exact);
    std::filesystem::directory_iterator it(FsPath(folder), ec);
    if (ec)
        return std::string();
    for (const auto& entry : it) {
        std::error_code typeError;
        if (!entry.is_regular_file(typeError))
            continue;
        if (EqualNoCase(Utf8Path(entry.path().filename()), name))
            return Utf8Path(entry.path());
    }
    return std::string();
}

bool LocateShowInputs(const std::string& programPath, TShowInputs& inputs, std::string& error)
{
    // Reset first so no field from an earlier call survives; on failure inputs is left partly
    // filled and only error should be trusted.
    inputs = TShowInputs();
    inputs.ProgramPath = programPath;

    std::string openError;
    auto program = TFileSource::Open(programPath, &openError);
    if (!program) {
        error = "cannot open " + openError;
        return false;
    }
    const std::uint64_t size = program->Size();
    unsigned char tail[8];
    // The trailer is the last 8 bytes: the little-endian project position, then the magic. For a
    // 1000-byte program the tail is read at 992.
    if (size >= 8 && program->ReadAt(size - 8, tail, 8) && LoadLE32(tail + 4) == TrailerMagic) {
        // Taken as signed, so a stored position with its top bit set becomes negative and is
        // rejected below.
        const auto start = static_cast<std::int32_t>(LoadLE32(tail));
        if (start < 0 || std::uint64_t(start) > size - 8) {
            error = "the project position " + std::to_string(start) + " lies outside the program";
            return false;
        }
        std::uint64_t end = 0;
        // The limit size - 8 keeps the project from running into the trailer.
        const TProjectError read = ReadProject(*program, std::uint64_t(start), size - 8, inputs.Project, &end);
        if (read != TProjectError::None) {
            error = std::string("the project inside the program ") + ProjectErrorText(read);
            return false;
        }
        // The project must end exactly at the trailer: with start 500 in a 1000-byte program it
        // must end at 992; ending at 980 reports 12 bytes between.
        if (end != size - 8) {
            error = std::to_string(size - 8 - end) + " bytes lie between the project and the trailer";
            return false;
        }
        inputs.Form = TOutputForm::StandAlone;
        inputs.ProjectPath = programPath;
        inputs.DataPath = programPath;
        // The media lie before the project, so every packed position must end at or before the
        // project start.
        inputs.DataLimit = std::uint64_t(start);
        inputs.ProjectStart = std::uint64_t(start);
        return true;
    }
    // The program is closed before the files beside it are looked for.
    program.reset();

    const std::string folder = FolderOf(programPath);
    const std::string base = BaseNameOf(programPath);
    const std::string projectPath = FindBeside(folder, base + ".ssp");
    // FindBeside ignores ASCII case, so X.SSP or x.ssp also counts as the project.
    if (projectPath.empty()) {
        error = "no project: " + FileNameOf(programPath) + " has no trailer and " + base + ".ssp does not exist";
        return false;
    }
    auto project = TFileSource::Open(projectPath, &openError);
    if (!project) {
        error = openError;
        return false;
    }
    // The whole .ssp is the read window; unlike the stand-alone form, bytes after the project are
    // not checked.
    const TProjectError read = ReadProject(*project, 0, project->Size(), inputs.Project);
    if (read != TProjectError::None) {
        error = projectPath + " " + ProjectErrorText(read);
        return false;
    }
    inputs.ProjectPath = projectPath;
    // Without an archive the form stays Unpacked, DataPath stays empty and DataLimit stays 0.
    const std::string archive = FindBeside(folder, base + ".mda");
    if (!archive.empty()) {
        inputs.Form = TOutputForm::Packed;
        inputs.DataPath = archive;
        inputs.DataLimit = FileSize(archive);
    }
    return true;
}

// The offset decides the case: 0 and above is a packed range, -2 a separate entry, -1 a local
// file, and any other value is invalid.
TItemPlace PlaceOf(const TShowInputs& inputs, std::int32_t offset, std::int32_t size, const std::string& fileName)
{
    TItemPlace place;
    const std::string dataName = inputs.DataPath.empty() ? std::string() : FileNameOf(inputs.DataPath);
    if (offset >= 0) {
        place.Where = std::string(inputs.Form == TOutputForm::StandAlone ? "program " : "archive ") + dataName +
            " offset " + std::to_string(offset) + " size " + std::to_string(size);
        if (inputs.Form == TOutputForm::Unpacked) {
            place.Problem = "a packed position, but there is no media data archive";
            place.Damaged = true;
        } else if (size < 0 || std::uint64_t(offset) + std::uint64_t(size) > inputs.DataLimit) {
            place.Problem = "the bytes lie outside " + dataName + " (" + std::to_string(inputs.DataLimit) + " bytes)";
            place.Damaged = true;
        } else {
            place.Kind = TPlaceKind::Range;
            place.Path = inputs.DataPath;
            place.Offset = std::uint64_t(offset);
            place.Size = std::uint64_t(size);
        }
        return place;
    }
    if (offset == OffsetSeparateFile) {
        place.Where = "entry " + fileName + " size " + std::to_string(size);
        // Damaged until the entry is actually found, so each failure below is reported as a
        // damaged output.
        place.Damaged = true;
        if (inputs.Form != TOutputForm::Packed) {
            place.Problem = "a separate entry outside a packed screen saver";
        } else if (!IsPlainFileName(fileName)) {
            place.Problem = "the entry name is not a plain file name";
        } else {
            const std::string found = FindBeside(FolderOf(inputs.ProgramPath), fileName);
            if (found.empty()) {
                place.Problem = "the entry " + fileName + " is missing beside the program";
            } else {
                place.Damaged = false;
                place.Kind = TPlaceKind::File;
                place.Path = found;
                place.Size = FileSize(found);
                place.Where += " (file " + std::to_string(place.Size) + " bytes)";
            }
        }
        return place;
    }
    if (offset == OffsetLocalFile) {
        place.Where = "file " + fileName;
        // A missing local file is a Problem but not Damaged: the file may simply have gone since
        // the output was made.
        if (!PathExists(fileName)) {
            place.Problem = "the file " + fileName + " does not exist";
        } else {
            place.Kind = TPlaceKind::File;
            place.Path = fileName;
#ifndef _WIN32
            // Only the path kept for reading is converted from Windows separators; the existence
            // check above used the stored name.
            for (char& c : place.Path) {
                if (c == '\\')
                    c = '/';
            }
#endif
            place.Size = FileSize(place.Path);
        }
        return place;
    }
    // PlaceOf itself does not handle the web-address offset, so a banner, preview or background
    // offset of -5 also ends here.
    place.Where = "offset " + std::to_string(offset);
    place.Problem = std::to_string(offset) + " is not a valid position";
    place.Damaged = true;
    return place;
}

TItemPlace PlaceOfItem(const TShowInputs& inputs, const TPlayerItem& item)
{
    // Web addresses bypass PlaceOf: the stored file name is the address and there is no problem to
    // report.
    if (item.Offset == OffsetWebAddress) {
        TItemPlace place;
        place.Kind = TPlaceKind::Address;
        place.Path = item.FileName;
        place.Where = "address " + item.FileName;
        return place;
    }
    return PlaceOf(inputs, item.Offset, item.Size, item.FileName);
}

TItemPlace BannerPlace(const TShowInputs& inputs)
{
    const TPlayerProject& p = inputs.Project;
    return PlaceOf(inputs, p.BannerOffset, p.BannerSize, p.BannerFileName);
}

TItemPlace PreviewPlace(const TShowInputs& inputs)
{
    const TPlayerProject& p = inputs.Project;
    return PlaceOf(inputs, p.StaticOffset, p.StaticSize, p.StaticName);
}

TItemPlace BackgroundPlace(const TShowInputs& inputs)
{
    const TPlayerProject& p = inputs.Project;
    return PlaceOf(inputs, p.BackgroundImageOffset, p.BackgroundImageSize, p.BackgroundImageFile);
}

bool ReadPlace(const TItemPlace& place, std::vector<unsigned char>& out, std::string& error)
{
    // A Missing place without a Problem text still fails, with "no place".
    switch (place.Kind) {
    case TPlaceKind::Missing:
        error = place.Problem.empty() ? std::string("no place") : place.Problem;
        return false;
    case TPlaceKind::Address:
        error = "a web address has no bytes here";
        return false;
    case TPlaceKind::File:
        return ReadWholeFile(place.Path, out, &error);
    case TPlaceKind::Range: {
        auto source = TFileSource::Open(place.Path, &error);
        if (!source)
            return false;
        // ReadRange checks the range against the file as it is now, which can differ from the
        // DataLimit checked when the place was made.
        if (!source->ReadRange(place.Offset, place.Size, out)) {
            error = "the bytes at " + std::to_string(place.Offset) + " lie outside " + FileNameOf(place.Path);
            return false;
        }
        return true;
    }
    }
    // Reached only for a value outside the enumerators.
    return false;
}

std::vector<TPlaceReport> DescribePlaces(const TShowInputs& inputs)
{
    std::vector<TPlaceReport> reports;
    const TPlayerProject& p = inputs.Project;
    // The place is computed by the caller before the lambda runs, so unused pictures are still
    // located but not reported.
    auto picture = [&](const char* role, bool used, const std::string& name, TItemPlace place) {
        if (!used)
            return;
        reports.push_back({role, "picture", name, std::move(place)});
    };
    // Reports come in a fixed order: banner, preview, background, then media and music items
    // numbered from 1.
    picture("banner", p.UseBanner, p.BannerFileName, BannerPlace(inputs));
    picture("preview", p.UseStatic, p.StaticName, PreviewPlace(inputs));
    // Background kind 2 is the picture background; other kinds have no picture to locate.
    picture("background", p.BackgroundKind == 2, p.BackgroundImageFile, BackgroundPlace(inputs));
    auto list = [&](const char* role, const std::vector<TPlayerItem>& items) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            reports.push_back({std::string(role) + " " + std::to_string(i + 1), KindName(items[i]), items[i].Caption,
                               PlaceOfItem(inputs, items[i])});
        }
    };
    list("media", p.MediaList);
    list("music", p.MusicList);
    return reports;
}

}  // namespace player
