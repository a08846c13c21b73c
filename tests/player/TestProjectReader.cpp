// The player's project reader on files made by an independent encoder: every field, the
// three layouts, texts from other code pages, and damaged files of every kind.

#include "RawProject.h"
#include "TestFiles.h"

#include "player/PlayerProject.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace player;

namespace {

// Reads the whole buffer from offset 0 with an existence check that accepts every name, so no item
// is dropped for a missing file; end, when given, receives the offset where reading stopped.
TProjectError Read(const std::vector<unsigned char>& bytes, TPlayerProject& project, std::uint64_t* end = nullptr)
{
    TMemorySource source(bytes);
    return ReadProject(source, 0, bytes.size(), project, end, [](const std::string&) { return true; });
}

// The media items cover a stored file path, a web address (offset -5, read back as
// OffsetWebAddress) and a packed item at offset 4096 with length 12.
TRawProject SampleProject(std::uint32_t version)
{
    TRawProject raw;
    raw.Version = version;
    raw.Media = {
        {1, "Sea", "C:\\pics\\B.JPG", ".JPG", -1, 1234, 640, 480, 0},
        {3, "", "http://example.com/live.asf", "", -5, 0, -1, -1, -1},
        {2, "Anim", "swf.swf", ".swf", 4096, 777, 400, 300, 12},
    };
    raw.Music = {{5, "Tune", "002.002", ".mp3", 9000, 50, 0, 0, 61}};
    return raw;
}

TEST(ProjectReader, ReadsEveryFieldOfEachLayout)
{
    // Each of these versions selects one of the three layouts, and the same expectations hold for
    // all of them except the theme name and the oldest layout's derived extension.
    for (const std::uint32_t version : {0x10000u, 0x10003u, 0x10005u}) {
        SCOPED_TRACE(version);
        const TRawProject raw = SampleProject(version);
        const std::vector<unsigned char> bytes = TRawWriter::Encode(raw);
        TPlayerProject p;
        // The preset name shows that layouts before 0x10005 store no theme and leave the field as
        // it was.
        p.ThemeName = "Kept";
        std::uint64_t end = 0;
        ASSERT_EQ(Read(bytes, p, &end), TProjectError::None);
        // The end offset equals the encoding's size, so the reader consumed every byte and nothing
        // more.
        EXPECT_EQ(end, bytes.size());
        EXPECT_EQ(p.Version, version);
        EXPECT_EQ(p.Title, raw.Title);
        EXPECT_EQ(p.AuthorName, raw.Author);
        EXPECT_EQ(p.Copyright, raw.Copyright);
        EXPECT_EQ(p.WebSite, raw.WebSite);
        EXPECT_EQ(p.EMail, raw.EMail);
        EXPECT_TRUE(p.DisableMouse);
        EXPECT_FALSE(p.DisableKeyPress);
        EXPECT_EQ(p.CaptionLocation, 2);
        EXPECT_EQ(p.CaptionFont.Name, "Arial");
        EXPECT_EQ(p.CaptionFont.Color, 0x0000FF);
        EXPECT_EQ(p.CaptionFont.Size, 12);
        EXPECT_EQ(p.CaptionFont.Style, 1);  // higher style bits are dropped
        EXPECT_EQ(p.MediaPlayOrder, 1);
        EXPECT_EQ(p.ImageInterval, 20);
        // The flags are checked in one loop, and the printed index names the one that differs.
        const bool flags[] = {
            p.ImageEnlargeFit,     p.ImageTile, p.ImageRandomPosition, p.MovieRandomPosition, p.MovieMute,
            p.FlashRandomPosition, p.AutoFlip,  p.FlashAllowMouse};
        const bool expected[] = {true, false, true, true, false, true, true, false};
        for (std::size_t i = 0; i < std::size(flags); ++i)
            EXPECT_EQ(flags[i], expected[i]) << i;
        EXPECT_EQ(p.MovieDisplaySize, 4);
        EXPECT_EQ(p.FlashDisplaySize, 5);
        EXPECT_EQ(p.MusicPlayOrder, 1);
        EXPECT_EQ(p.MusicInterval, 7);
        EXPECT_TRUE(p.MusicRandomOne);
        EXPECT_EQ(p.BackgroundKind, 1);
        EXPECT_EQ(p.BackgroundSolidColor, 0x123456);
        EXPECT_EQ(p.BackgroundEndColor, 0x10);
        EXPECT_EQ(p.BackgroundDirection, 3);
        EXPECT_EQ(p.BackgroundImageFile, "bk.jpg");
        EXPECT_EQ(p.BackgroundFillType, 2);
        ASSERT_EQ(p.EffectCount, 3);
        EXPECT_EQ(p.Effects[0], 5);  // stored order, never sorted
        EXPECT_EQ(p.Effects[1], 1);
        EXPECT_EQ(p.Effects[2], 18);
        EXPECT_EQ(p.Note, "note");
        EXPECT_EQ(p.PurchaseURL, "http://buy");
        EXPECT_TRUE(p.UseSettingsBox);
        EXPECT_EQ(p.StaticName, "static.jpg");
        EXPECT_EQ(p.ThemeName, version >= 0x10005 ? std::string("Luna") : std::string("Kept"));
        ASSERT_EQ(p.MediaList.size(), 3u);
        ASSERT_EQ(p.MusicList.size(), 1u);
        EXPECT_EQ(p.MediaList[0].FileExt, ".JPG");  // from the name in the oldest layout
        // The web address is stored with an empty extension; only the oldest layout derives one
        // from the file name, giving ".asf" even for an address.
        EXPECT_EQ(p.MediaList[1].FileExt, version == 0x10000 ? ".asf" : "");
        EXPECT_EQ(p.MediaList[1].Offset, OffsetWebAddress);
        EXPECT_EQ(p.MediaList[2].Offset, 4096);
        EXPECT_EQ(p.MediaList[2].Length, 12);
        EXPECT_EQ(p.MusicList[0].Length, 61);
    }
}

TEST(ProjectReader, VersionsOutsideTheKnownRangeReadAsTheNearestLayout)
{
    TRawProject older = SampleProject(0x10000);
    older.Version = 5;  // reads as 0x10000
    TRawProject newer = SampleProject(0x10005);
    TPlayerProject p;
    ASSERT_EQ(Read(TRawWriter::Encode(older), p), TProjectError::None);
    EXPECT_EQ(p.Version, 0x10000u);
    // A future version is read with the newest layout.
    std::vector<unsigned char> bytes = TRawWriter::Encode(newer);
    // Integers are stored bitwise inverted (the search needle below relies on it), so this word at
    // offset 4 reads as version 0x10009, newer than any known layout, and must come back as
    // 0x10005 with the theme read.
    const std::uint32_t future = ~0x10009u;
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<unsigned char>(future >> (8 * i));
    ASSERT_EQ(Read(bytes, p), TProjectError::None);
    EXPECT_EQ(p.Version, 0x10005u);
    EXPECT_EQ(p.ThemeName, "Luna");
}

TEST(ProjectReader, StoredTextsBecomeUtf8)
{
    // Valid UTF-8 passes through unchanged; text with any invalid sequence is read byte by byte as
    // Windows-1252, so every byte of it is converted, as the surrogate case shows where the
    // trailing 0x80 also becomes the euro sign.
    const struct {
        std::string Stored;
        std::string Read;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},                    // UTF-8 stays
        {"caf\xE9", "caf\xC3\xA9"},                        // Windows-1252 e acute
        {"\x80 \x99", "\xE2\x82\xAC \xE2\x84\xA2"},        // euro sign, trade mark
        {"\x81", "\xC2\x81"},                              // undefined byte keeps its code point
        {"ab\0cd", "ab"},                                  // a zero byte ends the text
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                  // overlong: not UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // a surrogate: not UTF-8
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},          // outside the basic plane
        {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},              // cut sequence
    };
    for (const auto& c : cases) {
        TRawProject raw;
        raw.Title = c.Stored;
        if (c.Stored == "ab")  // the literal above stops at its zero; store it whole
            raw.Title = std::string("ab\0cd", 5);
        TPlayerProject p;
        ASSERT_EQ(Read(TRawWriter::Encode(raw), p), TProjectError::None);
        EXPECT_EQ(p.Title, c.Read) << c.Stored;
    }
}

// Only items stored with offset -1 (a file outside the project) are checked for existence; the web
// address (-5), the entry (-2) and the packed item (offset 0) are kept regardless, and the
// survivors keep their stored order.
TEST(ProjectReader, UnpackedItemsWhoseFileIsGoneAreDropped)
{
    TRawProject raw;
    raw.Media = {
        {1, "gone", "/nowhere/gone.jpg", ".jpg", -1},   {1, "here", "/here/a.jpg", ".jpg", -1},
        {3, "web", "http://x/y.asf", "", -5},           {3, "entry", "Sea.001", "", -2},
        {1, "packed", "/nowhere/b.jpg", ".jpg", 0, 10},
    };
    raw.Music = {{5, "gone", "/nowhere/song.mp3", ".mp3", -1}};
    const std::vector<unsigned char> bytes = TRawWriter::Encode(raw);
    TMemorySource source(bytes);
    TPlayerProject p;
    // The rfind at position 0 is a prefix test, so only names under "/here/" count as present.
    ASSERT_EQ(ReadProject(source, 0, bytes.size(), p, nullptr,
                          [](const std::string& name) { return name.rfind("/here/", 0) == 0; }),
              TProjectError::None);
    std::vector<std::string> captions;
    for (const auto& item : p.MediaList)
        captions.push_back(item.Caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"here", "web", "entry", "packed"}));
    EXPECT_TRUE(p.MusicList.empty());
}

TEST(ProjectReader, EveryCutOfAFileIsRefusedAndLeavesTheProjectAlone)
{
    const TRawProject sample = SampleProject(0x10005);
    const std::vector<unsigned char> whole = TRawWriter::Encode(sample);
    // Once a list's count is read, a cut leaves fewer bytes than its items need.
    TRawProject noItems = sample;
    noItems.Media.clear();
    noItems.Music.clear();
    // In a file without items the last four bytes are the music count, so this is where the media
    // count ends: the first cut length at which a list count is fully read.
    const std::size_t listsAt = TRawWriter::Encode(noItems).size() - 4;
    // Every prefix length is tried, from the empty file up to one byte short of the whole.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        TPlayerProject p;
        p.Title = "untouched";
        // Sizes below 4 cannot hold the magic word; after a count is read the reader may call the
        // cut either Corrupt or Truncated, and both are accepted.
        const TProjectError error = Read(cut, p);
        const TProjectError expected = size < 4 ? TProjectError::NotAProject
            : size < listsAt                    ? TProjectError::Truncated
            : error == TProjectError::Corrupt   ? error
                                                : TProjectError::Truncated;
        EXPECT_EQ(error, expected) << size;
        // A refused file must leave the target project exactly as it was, so the preset title
        // survives and no items appear.
        EXPECT_EQ(p.Title, "untouched");
        EXPECT_TRUE(p.MediaList.empty());
    }
}

TEST(ProjectReader, ImpossibleValuesAreRefused)
{
    const TRawProject sample = SampleProject(0x10005);
    const std::vector<unsigned char> good = TRawWriter::Encode(sample);
    // Overwrites one little-endian 32-bit word in place; callers pass inverted values where the
    // format stores them inverted.
    auto setRaw = [](std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    // Where the values lie: the lists start where a project without items ends its two
    // counts, and the effect count stands before the three stored effects.
    TRawProject noItems = sample;
    noItems.Media.clear();
    noItems.Music.clear();
    // The media count stands eight bytes before the end of an item-less encoding, just ahead of
    // the music count.
    const std::size_t mediaCountAt = TRawWriter::Encode(noItems).size() - 8;
    std::vector<unsigned char> needle;
    for (const std::int32_t v : {3, 5, 1, 18})
        AppendLE32(needle, ~static_cast<std::uint32_t>(v));
    // Locating the inverted words for count 3 followed by effects 5, 1 and 18 finds the effect
    // count without computing the layout's offsets.
    const auto found = std::search(good.begin(), good.end(), needle.begin(), needle.end());
    ASSERT_NE(found, good.end());
    const auto effectCountAt = static_cast<std::size_t>(found - good.begin());

    const struct {
        const char* Name;
        std::size_t At;
        std::uint32_t Stored;
        TProjectError Error;
    } cases[] = {
        {"effect count 257", effectCountAt, ~257u, TProjectError::Corrupt},
        {"negative effect count", effectCountAt, ~static_cast<std::uint32_t>(-1), TProjectError::Corrupt},
        {"effect count past the end", effectCountAt, ~200u, TProjectError::Truncated},
        {"title longer than the file", 8, 0x7FFFFFF0u, TProjectError::Truncated},
        {"more items than the file holds", mediaCountAt, ~1000000u, TProjectError::Corrupt},
        {"negative item count", mediaCountAt, ~static_cast<std::uint32_t>(-3), TProjectError::Corrupt},
        {"wrong magic", 0, 0x12345678u, TProjectError::NotAProject},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> bad = good;
        setRaw(bad, c.At, c.Stored);
        TPlayerProject p;
        EXPECT_EQ(Read(bad, p), c.Error) << c.Name;
        EXPECT_TRUE(p.MediaList.empty()) << c.Name;
    }
}

TEST(ProjectReader, ReadsInsideALimitAndFromAnyStart)
{
    // A project in the middle of other bytes: read from its start, stopping before the rest.
    std::vector<unsigned char> bytes = PatternBytes(5000, 3);
    const std::vector<unsigned char> project = TRawWriter::Encode(SampleProject(0x10005));
    bytes.insert(bytes.end(), project.begin(), project.end());
    const std::vector<unsigned char> after = PatternBytes(100, 4);
    bytes.insert(bytes.end(), after.begin(), after.end());
    TMemorySource source(bytes);
    TPlayerProject p;
    std::uint64_t end = 0;
    const auto exists = [](const std::string&) { return true; };
    ASSERT_EQ(ReadProject(source, 5000, 5000 + project.size(), p, &end, exists), TProjectError::None);
    // The end offset is absolute in the source, not relative to the start.
    EXPECT_EQ(end, 5000 + project.size());
    EXPECT_EQ(p.MediaList.size(), 3u);
    // One byte less than the project needs is a cut file, whatever follows the limit.
    EXPECT_EQ(ReadProject(source, 5000, 5000 + project.size() - 1, p, &end, exists), TProjectError::Truncated);
}

TEST(ProjectReader, FileNamePartsFollowTheStoredPathRules)
{
    // The extension starts at the last dot after the last separator, and backslash, slash and a
    // drive colon all separate: "dir.x/file" has no extension and "C:name" gives "name".
    const struct {
        const char* Name;
        const char* Ext;
        const char* File;
    } cases[] = {
        {"C:\\a\\B.JPG", ".JPG", "B.JPG"},
        {"a.b.jpg", ".jpg", "a.b.jpg"},
        {"dir.x/file", "", "file"},
        {"C:name", "", "name"},
        {"noext", "", "noext"},
        {"/p/q.tar.gz", ".gz", "q.tar.gz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFileExt(c.Name), c.Ext) << c.Name;
        EXPECT_EQ(ExtractFileName(c.Name), c.File) << c.Name;
    }
}

TEST(ProjectReader, PathExistsFindsFilesFoldersAndPatterns)
{
    TTempDir dir;
    WriteBytes(dir.File("Photo.JPG"), {1, 2, 3});
    std::filesystem::create_directory(dir.File("folder"));
    // Names are matched case-sensitively, so "photo.jpg" and "[pP]hoto.jpg" miss the stored
    // "Photo.JPG"; wildcards *, ? and [] match names in the folder, folders count as present, and
    // an empty name or a missing folder gives false.
    const struct {
        std::string Name;
        bool Exists;
    } cases[] = {
        {dir.File("Photo.JPG"), true},      {dir.File("folder"), true},
        {dir.File("photo.jpg"), false},     {dir.File("*.jpg"), true},
        {dir.File("Ph?to.*"), true},        {dir.File("*.png"), false},
        {dir.File("[pP]hoto.*"), true},     {dir.File("[pP]hoto.jpg"), false},
        {dir.File("missing/*.jpg"), false}, {"", false},
        {dir.File("gone.jpg"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathExists(c.Name), c.Exists) << c.Name;
}

TEST(ByteSource, ReadsOnlyInsideItsSize)
{
    TMemorySource source(PatternBytes(100, 1));
    unsigned char buffer[16];
    // 84 + 16 ends exactly at the size of 100, while 85 + 16 is one byte past it.
    EXPECT_TRUE(source.ReadAt(84, buffer, 16));
    EXPECT_FALSE(source.ReadAt(85, buffer, 16));
    // Offset plus length would wrap past zero here, so a check done by adding them would wrongly
    // pass.
    EXPECT_FALSE(source.ReadAt(~std::uint64_t(0) - 4, buffer, 8));  // no wrap-around
    // An empty range at the very end is held; one byte further is not.
    EXPECT_TRUE(source.Holds(100, 0));
    EXPECT_FALSE(source.Holds(101, 0));
    std::vector<unsigned char> out;
    EXPECT_FALSE(source.ReadRange(90, 11, out));
    ASSERT_TRUE(source.ReadRange(90, 10, out));
    EXPECT_EQ(out, std::vector<unsigned char>(source.Bytes().begin() + 90, source.Bytes().end()));

    TTempDir dir;
    // 70000 bytes gives a file larger than 65536 bytes, and the last 10 are read back.
    WriteBytes(dir.File("data"), PatternBytes(70000, 2));
    std::string error;
    auto file = TFileSource::Open(dir.File("data"), &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->Size(), 70000u);
    ASSERT_TRUE(file->ReadRange(69990, 10, out));
    const std::vector<unsigned char> written = PatternBytes(70000, 2);
    EXPECT_EQ(out, std::vector<unsigned char>(written.end() - 10, written.end()));
    EXPECT_FALSE(file->ReadRange(69991, 10, out));
    EXPECT_FALSE(TFileSource::Open(dir.File("none"), &error));
    EXPECT_NE(error.find("does not exist"), std::string::npos);
    // Opening a folder instead of a file is refused.
    EXPECT_FALSE(TFileSource::Open(dir.Path(), &error));
}

}  // namespace
