// The output encodings: their bytes, the trailer, and the bounded reader that never reads
// past its limit.

#include "model/OutputFormat.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Turns each int into one byte; values above 127 wrap in char but keep their byte value.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

TEST(OutputFormat, EncodingsAreLittleEndian)
{
    const struct {
        QByteArray Encoded;
        QByteArray Expected;
    } cases[] = {
        {EncodeInt(0), Bytes({0, 0, 0, 0})},
        {EncodeInt(0x12345678), Bytes({0x78, 0x56, 0x34, 0x12})},
        {EncodeInt(-2), Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
        {EncodeInt(EndOfEntries), Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
        {EncodeBool(true), Bytes({1, 0, 0, 0})},
        {EncodeBool(false), Bytes({0, 0, 0, 0})},
        {EncodeStr(QString()), Bytes({0, 0, 0, 0})},
        {EncodeStr(QStringLiteral("Sea")), Bytes({3, 0, 0, 0, 'S', 'e', 'a'})},
        {EncodeStr(QStringLiteral("\u00e9")), Bytes({2, 0, 0, 0, 0xC3, 0xA9})},
        {EncodeTrailer(300), Bytes({0x2C, 1, 0, 0, 0xEE, 0xFF, 0xEE, 0xFF})},
    };
    // Compared as spaced hex so a failure shows the bytes; é takes two UTF-8 bytes, and the length
    // counts bytes, not characters; 300 is 0x12C, giving 2C 01 00 00 before the trailer's four
    // fixed bytes.
    for (const auto& c : cases)
        EXPECT_EQ(c.Encoded.toHex(' '), c.Expected.toHex(' '));
}

TEST(OutputFormat, TrailerIsRecognisedOnlyWithItsMagic)
{
    EXPECT_EQ(DecodeTrailer(EncodeTrailer(0)), 0);
    EXPECT_EQ(DecodeTrailer(EncodeTrailer(2147483647)), 2147483647);
    // Negative positions decode unchanged; DecodeTrailer does no range check.
    EXPECT_EQ(DecodeTrailer(EncodeTrailer(-7)), -7);  // the caller checks the position
    EXPECT_EQ(DecodeTrailer(EncodeInt(12) + EncodeInt(0x0EFFEEFF)), std::nullopt);
    // Seven bytes are one too few for a trailer.
    EXPECT_EQ(DecodeTrailer(EncodeTrailer(12).left(7)), std::nullopt);
    EXPECT_EQ(DecodeTrailer(QByteArray()), std::nullopt);
}

TEST(OutputFormat, InstallHeaderReadsBackWhatWasWritten)
{
    TInstallData header;
    header.Title = QStringLiteral("Sea \u00e9t\u00e9");
    header.Copyright = QStringLiteral("(c) Sea Works");
    header.WebSite = QStringLiteral("https://example.org");
    header.LicenseFile = QStringLiteral("license.txt");
    header.AfterFile = QStringLiteral("after.rtf");
    header.DesktopTitle = QStringLiteral("Desk");
    header.IconFile = QStringLiteral("sea.ico");
    header.BackgroundPicture = QStringLiteral("bk.jpg");
    header.ThemeName = QStringLiteral("Luna");
    header.BeginColor = 0xFF0000;
    header.EndColor = -1;
    header.GradientDirection = 2;
    header.StartMenuGroup = header.UninstallIcon = header.DesktopIcon = header.UsePicture = true;
    header.ReadmeIsBefore = true;

    QByteArray bytes = EncodeInstallHeader(header);
    // The marker after the header shows that ReadInstallHeader stops exactly at the header's end.
    bytes += EncodeInt(EndOfEntries);
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    TOutputReader in(buffer, bytes.size());
    TInstallData read;
    ReadInstallHeader(in, read);
    EXPECT_FALSE(in.Failed()) << in.Error().toStdString();
    EXPECT_EQ(read, header);
    EXPECT_EQ(in.Int("the end"), EndOfEntries);
    EXPECT_EQ(in.Pos(), bytes.size());
}

TEST(OutputFormat, ReaderStopsAtItsLimitAndKeepsTheFirstFailure)
{
    // A Str, a Block of 5 bytes, then an Int whose last byte lies past the limit.
    QByteArray bytes = EncodeStr(QStringLiteral("ab")) + EncodeInt(5) + "12345" + EncodeInt(9);
    // Layout: "ab" takes 4 + 2 = 6 bytes, the block size 4 more, the block data sits at 10..14,
    // and the last Int at 15..18; a limit of 18 bytes cuts off that Int's last byte.
    const qint64 limit = bytes.size() - 1;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    TOutputReader in(buffer, limit);
    EXPECT_EQ(in.Str("a name"), QStringLiteral("ab"));
    const TBlockSpan block = in.Block("a block");
    EXPECT_EQ(block.Offset, 10);
    EXPECT_EQ(block.Size, 5);
    // A failed read returns 0 and records the name passed in.
    EXPECT_EQ(in.Int("the count"), 0);
    EXPECT_TRUE(in.Failed());
    EXPECT_EQ(in.Error(), QStringLiteral("the file ends inside the count"));
    EXPECT_EQ(in.Str("a later name"), QString());
    // The first error is kept; later reads return empty values without replacing it.
    EXPECT_EQ(in.Error(), QStringLiteral("the file ends inside the count"));

    const struct {
        QByteArray Data;
        const char* Error;
    } bad[] = {
        {EncodeInt(4) + "abc", "the length of a name (4) lies outside the file"},
        {EncodeInt(-3) + "abc", "the length of a name (-3) lies outside the file"},
        {EncodeInt(2147483647), "the length of a name (2147483647) lies outside the file"},
    };
    for (auto c : bad) {
        QBuffer device(&c.Data);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        TOutputReader reader(device, c.Data.size());
        reader.Str("a name");
        EXPECT_EQ(reader.Error(), QLatin1String(c.Error));
        QBuffer again(&c.Data);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        TOutputReader blocks(again, c.Data.size());
        blocks.Block("a name");
        // Block checks its size the same way and gives the same message, with "size" instead of
        // "length".
        EXPECT_EQ(blocks.Error(), QString::fromLatin1(c.Error).replace(QLatin1String("length"), QLatin1String("size")));
    }
}

}  // namespace
