// Finding a program's project and reaching its items in the three output forms, laid
// out by hand so that every position can be checked and every damage tried.

#include "RawProject.h"
#include "TestFiles.h"

#include "player/ShowInputs.h"

#include <gtest/gtest.h>

#include <functional>

using namespace player;

namespace {

// Every stand-alone program built here begins with these 3000 bytes, so the background picture in
// TStandAlone starts at offset 3000 and each later position counts on from there.
const std::vector<unsigned char> kStub = PatternBytes(3000, 9);

// Reads a place's bytes and fails the current test with ReadPlace's error text when it refuses; on
// failure the returned vector holds whatever ReadPlace left in out.
std::vector<unsigned char> Bytes(const TItemPlace& place)
{
    std::vector<unsigned char> out;
    std::string error;
    EXPECT_TRUE(ReadPlace(place, out, error)) << error;
    return out;
}

// A stand-alone program: stub, background picture, media, music, project and trailer.
struct TStandAlone {
    // The whole file: the stub, then each item's bytes, then the encoded project, then an
    // eight-byte trailer holding the project's start and TrailerMagic, each written by AppendLE32.
    std::vector<unsigned char> Program;
    std::vector<unsigned char> Background = PatternBytes(40, 1);
    std::vector<unsigned char> Picture = PatternBytes(100, 2);
    std::vector<unsigned char> Song = PatternBytes(60, 3);
    // Offset of the encoded project within Program; with the default sizes it is 3000 + 40 + 100 +
    // 60 = 3200, which the stand-alone test also expects as the data limit.
    std::uint32_t ProjectStart = 0;

    // The change callback runs on the raw project after every position is set and before encoding,
    // so a test can spoil one field without moving any item's bytes in Program.
    explicit TStandAlone(const std::function<void(TRawProject&)>& change = {})
    {
        Program = kStub;
        TRawProject raw;
        raw.BackgroundKind = 2;
        raw.BackgroundImageFile = "bk.bmp";
        // Each offset is Program.size() taken just before that item's bytes are appended, so the
        // recorded position is where the bytes land: background at 3000, picture at 3040, song at
        // 3140.
        raw.BackgroundImageOffset = static_cast<std::int32_t>(Program.size());
        raw.BackgroundImageSize = static_cast<std::int32_t>(Background.size());
        Program.insert(Program.end(), Background.begin(), Background.end());
        // The second media entry is a web address with offset -5, no extension and no size; the
        // test expects it back as an Address place carrying the address as its path.
        raw.Media = {{1, "pic", "C:\\x\\pic.jpg", ".jpg", static_cast<std::int32_t>(Program.size()),
                      static_cast<std::int32_t>(Picture.size())},
                     {3, "live", "http://example.com/live.asf", "", -5}};
        Program.insert(Program.end(), Picture.begin(), Picture.end());
        raw.Music = {{5, "song", "002.002", ".mp3", static_cast<std::int32_t>(Program.size()),
                      static_cast<std::int32_t>(Song.size())}};
        Program.insert(Program.end(), Song.begin(), Song.end());
        if (change)
            change(raw);
        // Taken after all item bytes are appended, so the project begins right after the song's
        // last byte.
        ProjectStart = static_cast<std::uint32_t>(Program.size());
        const std::vector<unsigned char> project = TRawWriter::Encode(raw);
        Program.insert(Program.end(), project.begin(), project.end());
        // The project's start is written before the magic number, so the start occupies bytes
        // size-8 to size-5; the damage cases below reach it through that index.
        AppendLE32(Program, ProjectStart);
        AppendLE32(Program, TrailerMagic);
    }
};

TEST(ShowInputs, StandAloneProgramReadsItsOwnBytes)
{
    TTempDir dir;
    TStandAlone exe;
    WriteBytes(dir.File("Sea.exe"), exe.Program);
    TShowInputs in;
    std::string error;
    ASSERT_TRUE(LocateShowInputs(dir.File("Sea.exe"), in, error)) << error;
    EXPECT_EQ(in.Form, TOutputForm::StandAlone);
    // In this form the item data must end where the project begins, so DataLimit equals
    // ProjectStart.
    EXPECT_EQ(in.ProjectStart, exe.ProjectStart);
    EXPECT_EQ(in.DataLimit, exe.ProjectStart);
    ASSERT_EQ(in.Project.MediaList.size(), 2u);
    EXPECT_EQ(Bytes(BackgroundPlace(in)), exe.Background);
    const TItemPlace picture = PlaceOfItem(in, in.Project.MediaList[0]);
    EXPECT_EQ(picture.Kind, TPlaceKind::Range);
    EXPECT_EQ(Bytes(picture), exe.Picture);
    EXPECT_EQ(Bytes(PlaceOfItem(in, in.Project.MusicList[0])), exe.Song);
    const TItemPlace web = PlaceOfItem(in, in.Project.MediaList[1]);
    EXPECT_EQ(web.Kind, TPlaceKind::Address);
    EXPECT_EQ(web.Path, "http://example.com/live.asf");
    // None of the places described for a sound program may carry a problem; the role is printed so
    // a failure names which place went wrong.
    for (const TPlaceReport& report : DescribePlaces(in))
        EXPECT_TRUE(report.Place.Problem.empty()) << report.Role << ": " << report.Place.Problem;
}

TEST(ShowInputs, DamagedStandAloneProgramsAreRefusedWithAReason)
{
    // Each case damages its own copy of the good program. Byte size-8+3 is the top byte of the
    // project start: 0x7F makes the start far larger than the file, and 0x80 makes it negative
    // when read as a signed 32-bit value.
    const struct {
        const char* Name;
        std::function<void(std::vector<unsigned char>&, const TStandAlone&)> Damage;
        const char* Message;
    } cases[] = {
        {"start past the end", [](auto& b, const auto&) { b[b.size() - 8 + 3] = 0x7F; }, "lies outside the program"},
        {"negative start", [](auto& b, const auto&) { b[b.size() - 8 + 3] = 0x80; }, "lies outside the program"},
        {"start inside the stub",
         [](auto& b, const auto& exe) {
             // 3200 - 100 = 3100, which falls inside the picture's bytes (3040 to 3139), so no
             // project can be read from there.
             const std::uint32_t start = exe.ProjectStart - 100;
             for (int i = 0; i < 4; ++i)
                 b[b.size() - 8 + i] = static_cast<unsigned char>(start >> (8 * i));
         },
         "is not a Tavolin project file"},
        {"bytes between project and trailer",
         [](auto& b, const auto&) {
             // Inserting three bytes just before the trailer leaves the stored start valid, but
             // leaves a three-byte gap between the project's end and the trailer.
             b.insert(b.end() - 8, {1, 2, 3});
         },
         "3 bytes lie between"},
        {"project cut short", [](auto& b, const auto& exe) { b.erase(b.begin() + exe.ProjectStart + 40, b.end() - 8); },
         "ends too early"},
    };
    // SCOPED_TRACE names the case in any failure, and each case writes into a fresh directory so
    // no file carries over from the last one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TStandAlone exe;
        std::vector<unsigned char> bytes = exe.Program;
        c.Damage(bytes, exe);
        WriteBytes(dir.File("Sea.exe"), bytes);
        TShowInputs in;
        std::string error;
        EXPECT_FALSE(LocateShowInputs(dir.File("Sea.exe"), in, error));
        EXPECT_NE(error.find(c.Message), std::string::npos) << error;
    }
    // Without a trailer and without a project beside it there is nothing to play.
    TTempDir dir;
    // The bare stub has no trailer, so the locator turns to a project file beside it; the error
    // must name Sea.ssp as missing.
    WriteBytes(dir.File("Sea.exe"), kStub);
    TShowInputs in;
    std::string error;
    EXPECT_FALSE(LocateShowInputs(dir.File("Sea.exe"), in, error));
    EXPECT_NE(error.find("Sea.ssp does not exist"), std::string::npos) << error;
}

TEST(ShowInputs, PositionsOutsideTheProgramAreDamage)
{
    // Each case moves only the first media entry. 3100 + 200 runs to 3300, past the data limit of
    // 3200; a size of -1 cannot be a byte range; -2 names a separate entry, which only a packed
    // screen saver has; -3 is no position at all.
    const struct {
        const char* Name;
        std::int32_t Offset, Size;
        const char* Problem;
    } cases[] = {
        {"reaches into the project", 3100, 200, "the bytes lie outside"},
        {"negative size", 3000, -1, "the bytes lie outside"},
        {"a separate entry", -2, 10, "a separate entry outside a packed screen saver"},
        {"unknown position", -3, 10, "-3 is not a valid position"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TStandAlone exe([&](TRawProject& raw) {
            raw.Media[0].Offset = c.Offset;
            raw.Media[0].Size = c.Size;
        });
        WriteBytes(dir.File("Sea.exe"), exe.Program);
        TShowInputs in;
        std::string error;
        // A bad position on one item does not refuse the whole program: locating must still
        // succeed, and the damage shows up only on that item's place.
        ASSERT_TRUE(LocateShowInputs(dir.File("Sea.exe"), in, error)) << error;
        const TItemPlace place = PlaceOfItem(in, in.Project.MediaList[0]);
        EXPECT_EQ(place.Kind, TPlaceKind::Missing);
        EXPECT_TRUE(place.Damaged);
        EXPECT_NE(place.Problem.find(c.Problem), std::string::npos) << place.Problem;
        std::vector<unsigned char> out;
        // A damaged place must fail to read rather than yield any bytes.
        EXPECT_FALSE(ReadPlace(place, out, error));
    }
}

// A packed screen saver: SEA.SCR with Sea.ssp, Sea.mda and a separate entry beside it.
TEST(ShowInputs, PackedScreenSaverReadsArchiveAndEntries)
{
    TTempDir dir;
    const std::vector<unsigned char> archive = PatternBytes(500, 5);
    const std::vector<unsigned char> entry = PatternBytes(80, 6);
    TRawProject raw;
    raw.UseBanner = 1;
    raw.BannerFileName = "bn.jpg";
    raw.BannerOffset = 0;
    raw.BannerSize = 50;
    // Offsets in this form count within the archive, not the program: banner 0 to 49, picture 50
    // to 349 and song 350 to 499 exactly fill the 500-byte archive, while -2 sends the second
    // media entry to the file named Sea.001.
    raw.Media = {{1, "pic", "/old/pic.jpg", ".jpg", 50, 300}, {3, "big", "Sea.001", ".mpg", -2, 80}};
    raw.Music = {{5, "song", "002.002", ".mp3", 350, 150}};
    WriteBytes(dir.File("SEA.SCR"), kStub);
    WriteBytes(dir.File("Sea.ssp"), TRawWriter::Encode(raw));
    // The archive is written as sea.MDA beside SEA.SCR, and the test expects it to be found
    // despite the different letter case.
    WriteBytes(dir.File("sea.MDA"), archive);
    WriteBytes(dir.File("Sea.001"), entry);

    TShowInputs in;
    std::string error;
    ASSERT_TRUE(LocateShowInputs(dir.File("SEA.SCR"), in, error)) << error;
    EXPECT_EQ(in.Form, TOutputForm::Packed);
    // In packed form the data limit is the archive's length, not a project start.
    EXPECT_EQ(in.DataLimit, archive.size());
    EXPECT_EQ(Bytes(BannerPlace(in)), std::vector<unsigned char>(archive.begin(), archive.begin() + 50));
    EXPECT_EQ(Bytes(PlaceOfItem(in, in.Project.MediaList[0])),
              std::vector<unsigned char>(archive.begin() + 50, archive.begin() + 350));
    const TItemPlace big = PlaceOfItem(in, in.Project.MediaList[1]);
    EXPECT_EQ(big.Kind, TPlaceKind::File);
    EXPECT_EQ(Bytes(big), entry);
    EXPECT_EQ(Bytes(PlaceOfItem(in, in.Project.MusicList[0])),
              std::vector<unsigned char>(archive.begin() + 350, archive.end()));

    // 450 + 51 = 501 runs one byte past the 500-byte archive; the other cases try a separate entry
    // that is missing, and names that climb out of the directory or carry a drive prefix.
    const struct {
        std::int32_t Offset, Size;
        const char* Name;
        const char* Problem;
    } cases[] = {
        {450, 51, "001.001", "the bytes lie outside sea.MDA (500 bytes)"},
        {-2, 10, "Sea.002", "the entry Sea.002 is missing beside the program"},
        {-2, 10, "../Sea.001", "the entry name is not a plain file name"},
        {-2, 10, "C:Sea.001", "the entry name is not a plain file name"},
    };
    for (const auto& c : cases) {
        // PlaceOf is called directly with a raw offset, size and name, so these cases need no
        // project entry.
        const TItemPlace place = PlaceOf(in, c.Offset, c.Size, c.Name);
        EXPECT_TRUE(place.Damaged) << c.Name;
        EXPECT_EQ(place.Problem, c.Problem);
    }
}

TEST(ShowInputs, UnpackedScreenSaverReadsFilesWhereTheyLie)
{
    TTempDir dir;
    const std::vector<unsigned char> picture = PatternBytes(120, 7);
    WriteBytes(dir.File("pic.jpg"), picture);
    TRawProject raw;
    // Offset -1 marks a file read from where it lies. The second file is never written, and the
    // third entry's offset 0 is a packed position that this form cannot serve, because no archive
    // lies beside Sea.scr.
    raw.Media = {{1, "pic", dir.File("pic.jpg"), ".jpg", -1, 120},
                 {1, "gone", dir.File("gone.jpg"), ".jpg", -1, 10},
                 {1, "stray", "001.001", ".jpg", 0, 10}};
    raw.BackgroundKind = 2;
    raw.BackgroundImageFile = dir.File("gone-too.bmp");
    WriteBytes(dir.File("Sea.scr"), kStub);
    WriteBytes(dir.File("Sea.ssp"), TRawWriter::Encode(raw));

    TShowInputs in;
    std::string error;
    ASSERT_TRUE(LocateShowInputs(dir.File("Sea.scr"), in, error)) << error;
    EXPECT_EQ(in.Form, TOutputForm::Unpacked);
    ASSERT_EQ(in.Project.MediaList.size(), 2u);  // the gone file was dropped while reading
    EXPECT_EQ(Bytes(PlaceOfItem(in, in.Project.MediaList[0])), picture);
    const TItemPlace stray = PlaceOfItem(in, in.Project.MediaList[1]);
    EXPECT_TRUE(stray.Damaged);
    EXPECT_EQ(stray.Problem, "a packed position, but there is no media data archive");
    // A background picture that has gone is a missing file, not damage.
    const TItemPlace background = BackgroundPlace(in);
    EXPECT_EQ(background.Kind, TPlaceKind::Missing);
    EXPECT_FALSE(background.Damaged);

    // A damaged project beside the program is refused.
    std::vector<unsigned char> cut = TRawWriter::Encode(raw);
    // Halving the encoded project cuts it short, and the reader must then refuse it with an
    // end-too-early error.
    cut.resize(cut.size() / 2);
    WriteBytes(dir.File("Sea.ssp"), cut);
    EXPECT_FALSE(LocateShowInputs(dir.File("Sea.scr"), in, error));
    EXPECT_NE(error.find("ends too early"), std::string::npos) << error;
}

TEST(ShowInputs, PlainFileNames)
{
    // Dots inside a name and spaces are allowed; empty names, dot names, slashes, backslashes, a
    // drive colon and a line break are all refused.
    for (const char* name : {"Sea.mda", "Sea.001", "a..b", "Sea scr"})
        EXPECT_TRUE(IsPlainFileName(name)) << name;
    for (const char* name : {"", ".", "..", "../evil", "a/b", "a\\b", "C:evil", "/etc/passwd", "x\ny"})
        EXPECT_FALSE(IsPlainFileName(name)) << name;
}

}  // namespace
