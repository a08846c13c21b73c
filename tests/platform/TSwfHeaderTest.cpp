/*
 * Checks the SWF header reader against three fixture movies: one uncompressed, one zlib and one
 * LZMA. Each is read both through ReadSwfHeader and through the TavSwfReadHeader entry, which is
 * resolved from the Flash module with QLibrary. A damaged-file suite reads a fixture, passes its
 * bytes through a per-case lambda that cuts or overwrites them, and writes the result to a
 * temporary folder. It then expects no header, plus a one-line error that starts with the file
 * name and contains a given phrase. Two plain tests cover a missing file and a null error pointer.
 */
#include "platform/TSwfHeader.h"

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Paths build on TAVOLIN_FIXTURES, which the build must define; "plain.swf" gives TAVOLIN_FIXTURES
// "/swf/plain.swf".
QString Fixture(const char* name)
{
    return QStringLiteral(TAVOLIN_FIXTURES "/swf/") + QLatin1String(name);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // EXPECT rather than ASSERT because ASSERT only works in void functions; on failure the test
    // carries on with an empty array.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The QFile closes when it is destroyed at return, so the bytes are on disk before the caller
// reads the path.
QString WriteTemp(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// One fixture's expected header, compared field by field in both entry tests.
struct TSwfCase {
    const char* File;
    int Version, Width, Height;
    double FrameRate;
    int FrameCount;
};

class SwfHeaderRead : public ::testing::TestWithParam<TSwfCase> {};

TEST_P(SwfHeaderRead, GivesTheHeaderFields)
{
    const TSwfCase& c = GetParam();
    QString error;
    // Success must also leave the error string empty, as checked at the end.
    const auto info = ReadSwfHeader(Fixture(c.File), &error);
    ASSERT_TRUE(info.has_value()) << error.toStdString();
    EXPECT_EQ(info->Version, c.Version);
    EXPECT_EQ(info->Width, c.Width);
    EXPECT_EQ(info->Height, c.Height);
    EXPECT_DOUBLE_EQ(info->FrameRate, c.FrameRate);
    EXPECT_EQ(info->FrameCount, c.FrameCount);
    EXPECT_TRUE(error.isEmpty());
}

TEST_P(SwfHeaderRead, ModuleEntryGivesTheSameFields)
{
    const TSwfCase& c = GetParam();
    QLibrary module(QStringLiteral(TAVOLIN_FLASH_MODULE));
    // TAVOLIN_FLASH_MODULE names the built module file, so the entry is tested as other code would
    // load it.
    ASSERT_TRUE(module.load()) << module.errorString().toStdString();
    using ReadEntry = int (*)(const char*, int*, int*, int*, double*, int*);
    // The entry takes a path and five output pointers, and returns 0 on success and -1 on failure,
    // as asserted below.
    auto read = reinterpret_cast<ReadEntry>(module.resolve("TavSwfReadHeader"));
    ASSERT_NE(read, nullptr);
    int version = 0, width = 0, height = 0, frames = 0;
    double rate = 0;
    // The UTF-8 temporary lives until the end of the full expression, so constData stays valid for
    // the whole call.
    ASSERT_EQ(read(Fixture(c.File).toUtf8().constData(), &version, &width, &height, &rate, &frames), 0);
    EXPECT_EQ(version, c.Version);
    EXPECT_EQ(width, c.Width);
    EXPECT_EQ(height, c.Height);
    EXPECT_DOUBLE_EQ(rate, c.FrameRate);
    EXPECT_EQ(frames, c.FrameCount);
    EXPECT_EQ(read(Fixture("missing.swf").toUtf8().constData(), &version, &width, &height, &rate, &frames), -1);
    // A null path with null outputs must give -1 rather than touch the pointers.
    EXPECT_EQ(read(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

// The values the generator script wrote (see tests/fixtures/swf/make_swf.py).
INSTANTIATE_TEST_SUITE_P(AllCompressions, SwfHeaderRead,
                         ::testing::Values(TSwfCase{"plain.swf", 6, 550, 400, 12.5, 3},
                                           TSwfCase{"zlib.swf", 8, 640, 480, 24.0, 120},
                                           TSwfCase{"lzma.swf", 13, 801, 600, 29.96875, 7}));

// Name also becomes the gtest case name through the generator lambda at the end of the
// instantiation.
struct TDamagedCase {
    const char* Name;
    const char* Source;
    // Takes the fixture's bytes by value and returns the altered copy.
    std::function<QByteArray(QByteArray)> Damage;
    // A phrase the error must contain, so each case shows which check refused the file.
    const char* ErrorPart;
};

class SwfHeaderDamaged : public ::testing::TestWithParam<TDamagedCase> {};

TEST_P(SwfHeaderDamaged, FailsWithAReason)
{
    const TDamagedCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Every case is written as damaged.swf, so the prefix checked below is the same whatever the
    // source fixture.
    const QString path = WriteTemp(dir, "damaged.swf", c.Damage(ReadAll(Fixture(c.Source))));
    QString error;
    EXPECT_FALSE(ReadSwfHeader(path, &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String(c.ErrorPart))) << error.toStdString();
    EXPECT_TRUE(error.startsWith(QLatin1String("damaged.swf: "))) << error.toStdString();
    // The error must stay on one line.
    EXPECT_FALSE(error.contains(QLatin1Char('\n')));
}

// QByteArray::left returns the whole array when keep exceeds its size.
QByteArray Cut(const QByteArray& bytes, qsizetype keep)
{
    return bytes.left(keep);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwfHeaderDamaged,
    ::testing::Values(
        TDamagedCase{"Empty", "plain.swf", [](QByteArray) { return QByteArray(); }, "not a Flash file"},
        TDamagedCase{"ShortSignature", "plain.swf", [](QByteArray b) { return Cut(b, 5); }, "not a Flash file"},
        TDamagedCase{"WrongSignature", "plain.swf",
                     [](QByteArray b) {
                         // Only the first signature byte changes; the rest of the file is intact.
                         b[0] = 'X';
                         return b;
                     },
                     "not a Flash file"},
        TDamagedCase{"PlainCutInRect", "plain.swf", [](QByteArray b) { return Cut(b, 10); }, "truncated"},
        TDamagedCase{"PlainCutInBody", "plain.swf", [](QByteArray b) { return Cut(b, b.size() - 1); }, "truncated"},
        TDamagedCase{"TinyDeclaredLength", "plain.swf",
                     [](QByteArray b) {
                         // Bytes 4 to 7 become 9, 0, 0, 0, a little-endian 9, which the reader
                         // must refuse with a "declared length" error.
                         b[4] = 9;
                         b[5] = b[6] = b[7] = 0;
                         return b;
                     },
                     "declared length"},
        TDamagedCase{"ZlibCutAfterSignature", "zlib.swf", [](QByteArray b) { return Cut(b, 8); }, "zlib"},
        TDamagedCase{"ZlibCutInBody", "zlib.swf", [](QByteArray b) { return Cut(b, b.size() / 2); }, "zlib"},
        TDamagedCase{"ZlibGarbage", "zlib.swf", [](QByteArray b) { return b.left(8) + QByteArray(64, char(0xA5)); },
                     "zlib"},
        TDamagedCase{"ZlibLongerThanData", "zlib.swf",
                     [](QByteArray b) {
                         b[7] = 0x10;  // declares about 256 MB of body
                         return b;
                     },
                     "zlib"},
        TDamagedCase{"LzmaCutInProperties", "lzma.swf", [](QByteArray b) { return Cut(b, 14); }, "LZMA"},
        TDamagedCase{"LzmaCutInBody", "lzma.swf", [](QByteArray b) { return Cut(b, b.size() / 2); }, "LZMA"},
        TDamagedCase{"LzmaBadProperties", "lzma.swf",
                     [](QByteArray b) {
                         b[12] = char(0xFF);  // lc/lp/pb byte out of range
                         return b;
                     },
                     "LZMA"},
        TDamagedCase{"InvertedStage", "plain.swf",
                     [](QByteArray b) {
                         // nbits 2, xmin 1, xmax -1: a stage of negative width
                         b[8] = char(0x13);
                         b[9] = char(0x80);
                         return b;
                     },
                     "stage rectangle"}),
    [](const ::testing::TestParamInfo<TDamagedCase>& info) { return std::string(info.param.Name); });

// The message names only the file, not its folder.
TEST(SwfHeader, MissingFileIsNamed)
{
    QString error;
    EXPECT_FALSE(ReadSwfHeader(Fixture("no-such-file.swf"), &error).has_value());
    EXPECT_EQ(error, QStringLiteral("no-such-file.swf: file not found"));
}

TEST(SwfHeader, ErrorIsOptional)
{
    // A null error pointer is accepted, and the result still reports failure.
    EXPECT_FALSE(ReadSwfHeader(Fixture("no-such-file.swf"), nullptr).has_value());
}

}  // namespace
