/*
 * Checks that ReadSwfHeader reports version, stage size, frame rate and frame count for
 * uncompressed, zlib and LZMA fixtures. It also checks that the module's exported TavSwfReadHeader
 * entry reports the same values. Separate cases damage fixture bytes in memory or in a temporary
 * file and expect no result, with a one-line reason that begins with the file's base name. A
 * hand-built LZMA file with a very high expansion ratio tests how far back the reader can decode.
 * The file also covers the missing-file message and a null error pointer.
 */
#include "platform/TSwfHeader.h"

#include <QBuffer>
#include <QFile>
#include <QLibrary>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <lzma.h>

#include <functional>

namespace {

QString Fixture(const char* name)
{
    return QStringLiteral(TAVOLIN_FIXTURES "/swf/") + QLatin1String(name);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // EXPECT rather than ASSERT, so a fixture that cannot be opened yields an empty array and the
    // test goes on to fail on its contents.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QString WriteTemp(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Expected header values for one fixture file, compared field by field against the reader's
// result.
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
    const auto info = ReadSwfHeader(Fixture(c.File), &error);
    ASSERT_TRUE(info.has_value()) << error.toStdString();
    EXPECT_EQ(info->Version, c.Version);
    EXPECT_EQ(info->Width, c.Width);
    EXPECT_EQ(info->Height, c.Height);
    // Exact double comparison works because SWF frame rates are 8.8 fixed-point values, e.g.
    // 29.96875 = 29 + 248/256.
    EXPECT_DOUBLE_EQ(info->FrameRate, c.FrameRate);
    EXPECT_EQ(info->FrameCount, c.FrameCount);
    EXPECT_TRUE(error.isEmpty());
}

TEST_P(SwfHeaderRead, BufferGivesTheSameFields)
{
    const TSwfCase& c = GetParam();
    QByteArray bytes = ReadAll(Fixture(c.File));
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QString error;
    const auto info = ReadSwfHeader(buffer, QStringLiteral("in memory"), &error);
    ASSERT_TRUE(info.has_value()) << error.toStdString();
    EXPECT_EQ(info->Width, c.Width);
    EXPECT_EQ(info->FrameCount, c.FrameCount);

    // Keeping half the bytes always ends the data before the declared length. Uncompressed files
    // are reported as "truncated", compressed ones as "truncated or damaged", and the label passed
    // in becomes the message prefix.
    QByteArray cut = bytes.left(bytes.size() / 2);
    QBuffer damaged(&cut);
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    QString reason;
    const bool plain = bytes.startsWith("FWS");
    EXPECT_FALSE(ReadSwfHeader(damaged, QStringLiteral("in memory"), &reason).has_value());
    EXPECT_TRUE(reason.startsWith(QLatin1String(plain ? "in memory: truncated" : "in memory: truncated or damaged")))
        << reason.toStdString();
}

TEST_P(SwfHeaderRead, ModuleEntryGivesTheSameFields)
{
    const TSwfCase& c = GetParam();
    QLibrary module(QStringLiteral(TAVOLIN_FLASH_MODULE));
    ASSERT_TRUE(module.load()) << module.errorString().toStdString();
    using ReadEntry = int (*)(const char*, int*, int*, int*, double*, int*);
    // The function pointer type must match the module's exported signature exactly. The entry
    // returns 0 on success and writes the five values through the out pointers.
    auto read = reinterpret_cast<ReadEntry>(module.resolve("TavSwfReadHeader"));
    ASSERT_NE(read, nullptr);
    int version = 0, width = 0, height = 0, frames = 0;
    double rate = 0;
    ASSERT_EQ(read(Fixture(c.File).toUtf8().constData(), &version, &width, &height, &rate, &frames), 0);
    EXPECT_EQ(version, c.Version);
    EXPECT_EQ(width, c.Width);
    EXPECT_EQ(height, c.Height);
    EXPECT_DOUBLE_EQ(rate, c.FrameRate);
    EXPECT_EQ(frames, c.FrameCount);
    // A missing file and an all-null call must both return -1 rather than crash.
    EXPECT_EQ(read(Fixture("missing.swf").toUtf8().constData(), &version, &width, &height, &rate, &frames), -1);
    EXPECT_EQ(read(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

// The values the generator script wrote (see tests/fixtures/swf/make_swf.py).
INSTANTIATE_TEST_SUITE_P(AllCompressions, SwfHeaderRead,
                         ::testing::Values(TSwfCase{"plain.swf", 6, 550, 400, 12.5, 3},
                                           TSwfCase{"zlib.swf", 8, 640, 480, 24.0, 120},
                                           TSwfCase{"lzma.swf", 13, 801, 600, 29.96875, 7}));

// Name becomes the generated test name, Damage turns the fixture's bytes into the broken input,
// and ErrorPart is a substring the reason must contain.
struct TDamagedCase {
    const char* Name;
    const char* Source;
    std::function<QByteArray(QByteArray)> Damage;
    const char* ErrorPart;
};

class SwfHeaderDamaged : public ::testing::TestWithParam<TDamagedCase> {};

TEST_P(SwfHeaderDamaged, FailsWithAReason)
{
    const TDamagedCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The broken bytes are written to a temporary file, so the reader goes through its path-based
    // entry. The message is expected to name only the base name "damaged.swf", not the temporary
    // folder.
    const QString path = WriteTemp(dir, "damaged.swf", c.Damage(ReadAll(Fixture(c.Source))));
    QString error;
    EXPECT_FALSE(ReadSwfHeader(path, &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String(c.ErrorPart))) << error.toStdString();
    EXPECT_TRUE(error.startsWith(QLatin1String("damaged.swf: "))) << error.toStdString();
    EXPECT_FALSE(error.contains(QLatin1Char('\n')));
}

// Keeps the first keep bytes, or all of them if keep is larger than the array.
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
                         b[0] = 'X';
                         return b;
                     },
                     "not a Flash file"},
        TDamagedCase{"PlainCutInRect", "plain.swf", [](QByteArray b) { return Cut(b, 10); }, "truncated"},
        TDamagedCase{"PlainCutInBody", "plain.swf", [](QByteArray b) { return Cut(b, b.size() - 1); }, "truncated"},
        TDamagedCase{"TinyDeclaredLength", "plain.swf",
                     [](QByteArray b) {
                         // Rewrites the 32-bit little-endian length field at bytes 4..7 to 9,
                         // which the reader rejects with a declared-length reason.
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
                         // Second byte of the rectangle bits described just above.
                         b[9] = char(0x80);
                         return b;
                     },
                     "stage rectangle"}),
    [](const ::testing::TestParamInfo<TDamagedCase>& info) { return std::string(info.param.Name); });

// Raw LZMA1 data of bytes, and its five property bytes.
QByteArray PackLzma(const QByteArray& bytes, uint32_t dictionaryBytes)
{
    // Builds LZMA1 options from preset 6 and then overrides the dictionary size and nice_len, 273
    // being the largest match length liblzma accepts.
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    options.dict_size = dictionaryBytes;
    options.nice_len = 273;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    uint32_t propertyBytes = 0;
    // LZMA1 properties are a fixed 5 bytes. The result places them before the raw stream, as the
    // ZWS layout expects.
    EXPECT_EQ(lzma_properties_size(&propertyBytes, &filters[0]), LZMA_OK);
    QByteArray properties(qsizetype(propertyBytes), '\0');
    EXPECT_EQ(lzma_properties_encode(&filters[0], reinterpret_cast<uint8_t*>(properties.data())), LZMA_OK);
    lzma_stream stream = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_raw_encoder(&stream, filters), LZMA_OK);
    // Sized for high expansion: for the roughly 6.29 MB body below this is about 62,935 + 4,096
    // bytes. Output that did not fit would stop lzma_code short of LZMA_STREAM_END.
    QByteArray packed(bytes.size() / 100 + 4096, '\0');
    stream.next_in = reinterpret_cast<const uint8_t*>(bytes.constData());
    stream.avail_in = size_t(bytes.size());
    stream.next_out = reinterpret_cast<uint8_t*>(packed.data());
    stream.avail_out = size_t(packed.size());
    EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
    // Drops the unused tail so only encoded bytes follow the properties.
    packed.truncate(packed.size() - qsizetype(stream.avail_out));
    lzma_end(&stream);
    return properties + packed;
}

// The dictionary is sized by what the compressed bytes can expand to, not by the length
// the header declares; a body of the highest expansion still reads, even when it repeats
// bytes from its very start at its end.
TEST(SwfHeader, LzmaBodyOfHighExpansionReads)
{
    // Seeded random bytes do not compress. The closing copy can therefore only be encoded as a
    // match reaching back across the whole body of zeros, which the reader's dictionary must
    // cover.
    QByteArray start(1024, '\0');
    QRandomGenerator random(7);
    for (char& c : start)
        c = char(random.bounded(256));
    // Stage 0..20 x 0..20 pixels (nbits 10: 5 + 4 * 10 bits), 24 fps, 1 frame.
    QByteArray body = QByteArray::fromHex("5000c8000c80 0018 0100");
    body += start + QByteArray(6 << 20, '\0') + start;
    const QByteArray lzma = PackLzma(body, 8 << 20);
    // A ratio above 1000 shows the compressed size is tiny next to the body, so a dictionary sized
    // from compressed bytes alone would fail here.
    ASSERT_GT(body.size() / lzma.size(), 1000);

    // ZWS with version 13 is followed by two little-endian 32-bit fields. The first is the full
    // uncompressed file length including the 8-byte prefix; the second is the compressed length
    // excluding the 5 property bytes.
    QByteArray file("ZWS\x0d", 4);
    for (const quint32 v : {quint32(8 + body.size()), quint32(lzma.size() - 5)})
        for (int i = 0; i < 4; ++i)
            file.append(char((v >> (8 * i)) & 0xFF));
    file += lzma;
    QBuffer buffer(&file);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QString error;
    const auto info = ReadSwfHeader(buffer, QStringLiteral("far.swf"), &error);
    ASSERT_TRUE(info.has_value()) << error.toStdString();
    EXPECT_EQ(info->Width, 20);
    EXPECT_EQ(info->FrameCount, 1);

    // The same bytes one short of the declared length are found truncated.
    file[4] = char(file[4] + 1);
    QBuffer longer(&file);
    ASSERT_TRUE(longer.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ReadSwfHeader(longer, QStringLiteral("far.swf"), &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String("LZMA"))) << error.toStdString();
}

// The message names the file's base name, not the full fixture path.
TEST(SwfHeader, MissingFileIsNamed)
{
    QString error;
    EXPECT_FALSE(ReadSwfHeader(Fixture("no-such-file.swf"), &error).has_value());
    EXPECT_EQ(error, QStringLiteral("no-such-file.swf: file not found"));
}

TEST(SwfHeader, ErrorIsOptional)
{
    // A null error pointer is accepted; only the empty result is reported.
    EXPECT_FALSE(ReadSwfHeader(Fixture("no-such-file.swf"), nullptr).has_value());
}

}  // namespace
