#include "platform/TPictureLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

QString Fixture(const QString& name)
{
    return QStringLiteral(TAVOLIN_FIXTURES "/pictures/") + name;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QString WriteTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

struct TSample {
    int X, Y;
    QRgb Colour;  // alpha included
};

struct TPictureCase {
    const char* File;
    int Width, Height;
    int Tolerance;
    std::vector<TSample> Samples;
};

std::ostream& operator<<(std::ostream& out, const TPictureCase& c)
{
    return out << c.File;
}

constexpr QRgb kRed = 0xFFFF0000, kLime = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr QRgb kClear = 0x00000000;  // only the alpha is compared for transparent samples

// The fixtures' quarters (see tests/fixtures/pictures/make_pictures.sh).
const std::vector<TSample> kQuarters{{5, 5, kRed}, {40, 5, kLime}, {5, 25, kBlue}, {40, 25, kWhite}};
const std::vector<TSample> kQuartersClear{{5, 5, kRed}, {40, 5, kLime}, {5, 25, kBlue}, {40, 25, kClear}};
// Grey of each quarter by the Rec. 709 luma weights ImageMagick uses.
const std::vector<TSample> kQuartersGrey{
    {5, 5, qRgb(54, 54, 54)}, {40, 5, qRgb(182, 182, 182)}, {5, 25, qRgb(18, 18, 18)}, {40, 25, kWhite}};
// The LibreOffice drawing: red box, blue ellipse, green line, yellow bitmap, white paper.
const std::vector<TSample> kDrawing{
    {30, 25, kRed},    {143, 33, kBlue}, {120, 78, qRgb(255, 255, 0)}, {54, 60, qRgb(0, 160, 0)},
    {185, 85, kWhite}, {100, 5, kWhite}};

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
        std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class PictureLoad : public ::testing::TestWithParam<TPictureCase> {};

TEST_P(PictureLoad, DecodesSizeAndColours)
{
    const TPictureCase& c = GetParam();
    QString error = QStringLiteral("stale");
    const QImage image = LoadPicture(Fixture(QLatin1String(c.File)), &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(image.width(), c.Width);
    EXPECT_EQ(image.height(), c.Height);
    for (const TSample& s : c.Samples) {
        const QRgb got = image.pixel(s.X, s.Y);
        if (qAlpha(s.Colour) == 0) {
            EXPECT_EQ(qAlpha(got), 0) << "(" << s.X << "," << s.Y << ")";
            continue;
        }
        EXPECT_EQ(qAlpha(got), 255) << "(" << s.X << "," << s.Y << ")";
        EXPECT_TRUE(Near(got, s.Colour, c.Tolerance))
            << "(" << s.X << "," << s.Y << ") got " << std::hex << got << " want " << s.Colour;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, PictureLoad,
    ::testing::Values(TPictureCase{"quad.bmp", 48, 32, 0, kQuarters},  // 24-bit bitmap
                      TPictureCase{"quad.rle", 48, 32, 0, kQuarters},  // RLE8 bitmap
                      TPictureCase{"quad4.rle",
                                   16,
                                   4,
                                   0,  // RLE4 bitmap
                                   {{0, 0, kRed},
                                    {1, 0, kLime},
                                    {1, 1, kBlue},
                                    {2, 1, kRed},
                                    {10, 1, kRed},
                                    {3, 2, kBlue},
                                    {12, 2, kLime},
                                    {5, 3, kWhite}}},
                      TPictureCase{"quad.dib", 48, 32, 0, kQuartersClear},  // 32-bit bitmap with alpha
                      TPictureCase{"quad.jpg", 48, 32, 6, kQuarters}, TPictureCase{"quad.jpeg", 48, 32, 6, kQuarters},
                      TPictureCase{"quad.gif", 48, 32, 0, kQuartersClear},  // first of two frames
                      TPictureCase{"quad.tif", 48, 32, 0, kQuarters}, TPictureCase{"quad.tiff", 48, 32, 0, kQuarters},
                      TPictureCase{"rgb.psd", 48, 32, 0, kQuarters},        // PackBits
                      TPictureCase{"rgb-raw.psd", 48, 32, 0, kQuarters},    // uncompressed
                      TPictureCase{"rgb16.psd", 48, 32, 0, kQuarters},      // 16 bits a channel
                      TPictureCase{"rgba.psd", 48, 32, 0, kQuartersClear},  // merged transparency
                      TPictureCase{"indexed.psd", 48, 32, 0, kQuarters}, TPictureCase{"cmyk.psd", 48, 32, 3, kQuarters},
                      TPictureCase{"gray.psd", 48, 32, 3, kQuartersGrey},
                      TPictureCase{"gray16-raw.psd", 32, 8, 0, {{4, 4, qRgb(0, 0, 0)}, {28, 4, kWhite}}},
                      TPictureCase{"drawing.wmf", 189, 89, 2, kDrawing},
                      TPictureCase{"drawing.emf", 189, 89, 2, kDrawing}),
    [](const ::testing::TestParamInfo<TPictureCase>& info) {
        std::string name = info.param.File;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

class MetafileText : public ::testing::TestWithParam<const char*> {};

TEST_P(MetafileText, DrawsTheCaption)
{
    // "Tav" sits left of the green line's peak, between y 62 and 75.
    const QImage image = LoadPicture(Fixture(QLatin1String(GetParam())));
    ASSERT_FALSE(image.isNull());
    int dark = 0;
    for (int y = 60; y < 76; ++y)
        for (int x = 10; x < 40; ++x)
            if (qGray(image.pixel(x, y)) < 64)
                ++dark;
    EXPECT_GT(dark, 30);
}

INSTANTIATE_TEST_SUITE_P(Both, MetafileText, ::testing::Values("drawing.wmf", "drawing.emf"));

TEST(PictureLoader, KindComesFromContentNotExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* Source;
        const char* As;
    } cases[] = {{"quad.bmp", "a.jpg"},
                 {"rgb.psd", "b.gif"},
                 {"quad.jpg", "c.psd"},
                 {"drawing.emf", "d.wmf"},
                 {"drawing.wmf", "e.bmp"}};
    for (const auto& c : cases) {
        const QString path = WriteTemp(dir, QLatin1String(c.As), ReadAll(Fixture(QLatin1String(c.Source))));
        QString error;
        const QImage renamed = LoadPicture(path, &error);
        const QImage original = LoadPicture(Fixture(QLatin1String(c.Source)));
        ASSERT_FALSE(renamed.isNull()) << c.As << ": " << error.toStdString();
        EXPECT_EQ(renamed, original) << c.As;
    }
}

TEST(PictureLoader, DibWithoutFileHeaderIsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path =
        WriteTemp(dir, QStringLiteral("bare.dib"), ReadAll(Fixture(QStringLiteral("quad.bmp"))).mid(14));
    QString error;
    const QImage image = LoadPicture(path, &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image, LoadPicture(Fixture(QStringLiteral("quad.bmp"))));
}

TEST(PictureLoader, MissingEmptyAndUnknownFilesAreNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = WriteTemp(dir, QStringLiteral("empty.bmp"), QByteArray());
    const QString text = WriteTemp(dir, QStringLiteral("notes.jpg"), QByteArray("just some words\n"));
    const struct {
        QString Path;
        QString Error;
    } cases[] = {
        {dir.filePath(QStringLiteral("none.bmp")), QStringLiteral("none.bmp: file not found")},
        {QString(), QStringLiteral(": file not found")},
        {empty, QStringLiteral("empty.bmp: empty file")},
        {text, QStringLiteral("notes.jpg: unsupported picture format")},
        {dir.path(), QFileInfo(dir.path()).fileName() + QStringLiteral(": not a file")},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_TRUE(LoadPicture(c.Path, &error).isNull());
        EXPECT_EQ(error, c.Error);
    }
    EXPECT_TRUE(LoadPicture(dir.filePath(QStringLiteral("none.bmp"))).isNull());  // error is optional
}

struct TDamageCase {
    const char* Name;
    const char* Source;
    std::function<QByteArray(QByteArray)> Damage;
    const char* ErrorPart;
};

void PrintTo(const TDamageCase& c, std::ostream* out)
{
    *out << c.Name;
}

class PictureDamaged : public ::testing::TestWithParam<TDamageCase> {};

TEST_P(PictureDamaged, FailsWithAOneLineReason)
{
    const TDamageCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path =
        WriteTemp(dir, QStringLiteral("damaged.pic"), c.Damage(ReadAll(Fixture(QLatin1String(c.Source)))));
    QString error;
    EXPECT_TRUE(LoadPicture(path, &error).isNull());
    EXPECT_TRUE(error.startsWith(QStringLiteral("damaged.pic: "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(c.ErrorPart))) << error.toStdString();
    EXPECT_FALSE(error.contains(QLatin1Char('\n'))) << error.toStdString();
}

QByteArray Cut(const QByteArray& bytes, qsizetype keep)
{
    return bytes.left(keep);
}

template <typename T> QByteArray PutLe(QByteArray bytes, qsizetype at, T value)
{
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
}

template <typename T> QByteArray PutBe(QByteArray bytes, qsizetype at, T value)
{
    qToBigEndian(value, bytes.data() + at);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    EveryReader, PictureDamaged,
    ::testing::Values(
        TDamageCase{"BitmapCutInHeader", "quad.bmp", [](QByteArray b) { return Cut(b, 30); },
                    "truncated bitmap picture"},
        TDamageCase{"BitmapCutInPixels", "quad.bmp", [](QByteArray b) { return Cut(b, 2000); },
                    "truncated bitmap picture"},
        TDamageCase{"RleCutInPixels", "quad.rle", [](QByteArray b) { return Cut(b, 1100); }, "bitmap picture"},
        TDamageCase{"DibWithoutHeaderCut", "quad.bmp", [](QByteArray b) { return b.mid(14, 1000); },
                    "truncated bitmap picture"},
        TDamageCase{"BitmapHuge", "quad.bmp",
                    [](QByteArray b) { return PutLe<int32_t>(PutLe<int32_t>(b, 18, 100000), 22, 100000); },
                    "bitmap picture"},
        TDamageCase{"JpegHugeClaim", "quad.jpg",
                    [](QByteArray b) {
                        const qsizetype frame = b.indexOf(QByteArray("\xFF\xC0", 2));
                        return PutBe<uint16_t>(PutBe<uint16_t>(b, frame + 5, 60000), frame + 7, 60000);
                    },
                    "not allowed"},
        TDamageCase{"BitmapWrongDepth", "quad.bmp", [](QByteArray b) { return PutLe<uint16_t>(b, 28, 7); },
                    "bitmap picture"},
        TDamageCase{"JpegCutInHeader", "quad.jpg", [](QByteArray b) { return Cut(b, 20); }, "damaged JPEG picture"},
        TDamageCase{"GifCutInHeader", "quad.gif", [](QByteArray b) { return Cut(b, 12); }, "damaged GIF picture"},
        TDamageCase{"TiffCutInHeader", "quad.tif", [](QByteArray b) { return Cut(b, 10); }, "damaged TIFF picture"},
        TDamageCase{"PsdCutInHeader", "rgb.psd", [](QByteArray b) { return Cut(b, 20); }, "damaged Photoshop"},
        TDamageCase{"PsdCutInData", "rgb-raw.psd", [](QByteArray b) { return Cut(b, b.size() - 100); },
                    "truncated Photoshop"},
        TDamageCase{"PsdCutInRows", "rgb.psd", [](QByteArray b) { return Cut(b, b.size() - 10); }, "Photoshop"},
        TDamageCase{"PsdLargeDocument", "rgb.psd", [](QByteArray b) { return PutBe<uint16_t>(b, 4, 2); },
                    "unsupported Photoshop picture (version 2)"},
        TDamageCase{"PsdLab", "rgb.psd", [](QByteArray b) { return PutBe<uint16_t>(b, 24, 9); },
                    "unsupported Photoshop picture (colour mode 9"},
        TDamageCase{"PsdHugeClaim", "rgb-raw.psd",
                    [](QByteArray b) { return PutBe<uint32_t>(PutBe<uint32_t>(b, 14, 30000), 18, 8000); },
                    "truncated Photoshop"},
        TDamageCase{"PsdTooLarge", "rgb.psd", [](QByteArray b) { return PutBe<uint32_t>(b, 18, 30001); },
                    "not allowed"},
        TDamageCase{"PsdSectionPastEnd", "rgb.psd", [](QByteArray b) { return PutBe<uint32_t>(b, 30, 0x7FFFFFF0); },
                    "damaged or truncated Photoshop picture (sections)"},
        TDamageCase{"PsdNoChannels", "rgb.psd", [](QByteArray b) { return PutBe<uint16_t>(b, 12, 0); },
                    "channel count"},
        TDamageCase{"WmfCut", "drawing.wmf", [](QByteArray b) { return Cut(b, b.size() / 2); },
                    "truncated Windows metafile"},
        TDamageCase{"WmfNoUnitsPerInch", "drawing.wmf", [](QByteArray b) { return PutLe<uint16_t>(b, 14, 0); },
                    "damaged Windows metafile (placeable header)"},
        TDamageCase{"WmfBadHeader", "drawing.wmf", [](QByteArray b) { return PutLe<uint16_t>(b, 24, 7); },
                    "damaged Windows metafile (header)"},
        TDamageCase{"WmfHugeBox", "drawing.wmf", [](QByteArray b) { return PutLe<uint16_t>(b, 14, 1); }, "not allowed"},
        TDamageCase{"EmfCut", "drawing.emf", [](QByteArray b) { return Cut(b, b.size() / 2); },
                    "truncated enhanced metafile"},
        TDamageCase{"EmfZeroRecordSize", "drawing.emf", [](QByteArray b) { return PutLe<uint32_t>(b, 112, 0); },
                    "damaged or truncated enhanced metafile"},
        TDamageCase{"EmfHugeFrame", "drawing.emf", [](QByteArray b) { return PutLe<int32_t>(b, 32, 2000000000); },
                    "not allowed"},
        TDamageCase{"EmfNoReferenceDevice", "drawing.emf", [](QByteArray b) { return PutLe<int32_t>(b, 80, 0); },
                    "reference device"}),
    [](const ::testing::TestParamInfo<TDamageCase>& info) { return std::string(info.param.Name); });

// A plain metafile (no placeable header) of the records added, with its end record.
class TWmfWriter {
public:
    void Record(uint16_t function, std::initializer_list<uint16_t> words, const QByteArray& tail = QByteArray())
    {
        const uint32_t size = 3 + uint32_t(words.size()) + uint32_t(tail.size() + 1) / 2;
        QByteArray r(int(size * 2), 0);
        qToLittleEndian(size, r.data());
        qToLittleEndian(function, r.data() + 4);
        int at = 6;
        for (uint16_t w : words) {
            qToLittleEndian(w, r.data() + at);
            at += 2;
        }
        r.replace(at, tail.size(), tail);
        m_records += r;
    }
    QByteArray File(uint16_t objects) const
    {
        const QByteArray records = m_records + QByteArray("\x03\0\0\0\0\0", 6);
        QByteArray header(18, 0);
        qToLittleEndian<uint16_t>(1, header.data());
        qToLittleEndian<uint16_t>(9, header.data() + 2);
        qToLittleEndian<uint16_t>(0x0300, header.data() + 4);
        qToLittleEndian<uint32_t>(uint32_t((18 + records.size()) / 2), header.data() + 6);
        qToLittleEndian<uint16_t>(objects, header.data() + 10);
        return header + records;
    }

private:
    QByteArray m_records;
};

// A plain metafile takes its size from its window extent; a negative extent turns the y
// axis upwards.
QByteArray PlainWmf(int16_t originY, int16_t extentY, int16_t rectBottom)
{
    TWmfWriter wmf;
    wmf.Record(0x020B, {uint16_t(originY), 0});            // SetWindowOrg y, x
    wmf.Record(0x020C, {uint16_t(extentY), 40});           // SetWindowExt y, x
    wmf.Record(0x02FC, {0, 0x00FF, 0x0000, 0});            // solid red brush
    wmf.Record(0x012D, {0});                               // select it
    wmf.Record(0x02FA, {5, 0, 0, 0, 0});                   // null pen
    wmf.Record(0x012D, {1});                               // select it
    wmf.Record(0x041B, {uint16_t(rectBottom), 20, 0, 0});  // Rectangle bottom, right, top, left
    return wmf.File(2);
}

TEST(PictureLoader, PlainWmfUsesItsWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        int16_t OriginY, ExtentY, RectBottom;
        QPoint Red, White;
    } cases[] = {
        {0, 20, 20, {5, 5}, {30, 10}},   // y down: the square fills the left half
        {20, -20, 10, {5, 15}, {5, 5}},  // y up: the lower half of the left half
    };
    for (const auto& c : cases) {
        const QString path = WriteTemp(dir, QStringLiteral("plain.wmf"), PlainWmf(c.OriginY, c.ExtentY, c.RectBottom));
        QString error;
        const QImage image = LoadPicture(path, &error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        EXPECT_EQ(image.size(), QSize(40, 20));
        EXPECT_EQ(image.pixel(c.Red), kRed) << c.ExtentY;
        EXPECT_EQ(image.pixel(c.White), kWhite) << c.ExtentY;
    }
}

// A bitmap drawn from a source rectangle that reaches outside it: only the part inside the
// bitmap is drawn, onto the part of the target it maps to; the rest stays white.
TEST(PictureLoader, WmfBitmapSourceOutsideTheBitmap)
{
    // 4 x 4 red, 24 bits, bottom-up.
    QByteArray dib(40, 0);
    qToLittleEndian<uint32_t>(40, dib.data());
    qToLittleEndian<int32_t>(4, dib.data() + 4);
    qToLittleEndian<int32_t>(4, dib.data() + 8);
    qToLittleEndian<uint16_t>(1, dib.data() + 12);
    qToLittleEndian<uint16_t>(24, dib.data() + 14);
    for (int i = 0; i < 16; ++i)
        dib += QByteArray("\x00\x00\xFF", 3);
    const struct {
        const char* Name;
        int16_t SourceX, SourceY, SourceW, SourceH;
        int16_t TargetX, TargetY, TargetW, TargetH;
        QRect Red;  // the rest of the 40 x 20 picture is white
    } cases[] = {
        {"left half outside", -4, 0, 8, 4, 0, 0, 40, 20, QRect(20, 0, 20, 20)},
        {"top half outside", 0, 2, 4, 4, 0, 0, 40, 20, QRect(0, 10, 40, 10)},
        {"left half outside, mirrored", -4, 0, 8, 4, 40, 0, -40, 20, QRect(0, 0, 20, 20)},
        {"wholly outside", 8, 0, 4, 4, 0, 0, 40, 20, QRect()},
        // Unscaled, so the painter copies rows without scaling them.
        {"unscaled, left and below outside", -4, -6, 12, 12, 10, 2, 12, 12, QRect(14, 4, 4, 4)},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        TWmfWriter wmf;
        wmf.Record(0x020B, {0, 0});    // SetWindowOrg
        wmf.Record(0x020C, {20, 40});  // SetWindowExt 40 x 20
        // DibStretchBlt: SRCCOPY, source h, w, y, x, target h, w, y, x, bitmap
        wmf.Record(0x0B41,
                   {0x0020, 0x00CC, uint16_t(c.SourceH), uint16_t(c.SourceW), uint16_t(c.SourceY), uint16_t(c.SourceX),
                    uint16_t(c.TargetH), uint16_t(c.TargetW), uint16_t(c.TargetY), uint16_t(c.TargetX)},
                   dib);
        QString error;
        const QImage image = LoadPicture(WriteTemp(dir, QStringLiteral("outside.wmf"), wmf.File(0)), &error);
        ASSERT_EQ(image.size(), QSize(40, 20)) << c.Name << ": " << error.toStdString();
        // Edges of the red area may be blended by the smooth scaling.
        const bool red = !c.Red.isEmpty();
        const QRect inner = c.Red.adjusted(1, 1, -1, -1), outer = c.Red.adjusted(-1, -1, 1, 1);
        int wrong = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                if (red && inner.contains(x, y))
                    wrong += !Near(image.pixel(x, y), kRed, 8);
                else if (!red || !outer.contains(x, y))
                    wrong += image.pixel(x, y) != kWhite;
            }
        EXPECT_EQ(wrong, 0) << c.Name;
    }
}

// An 8-bit bitmap whose colour table is shorter than its indices reach: the indices past
// the table are black, read as a file and drawn from a metafile alike (the painter would
// otherwise look their colours up past the end of the table).
TEST(PictureLoader, IndicesPastTheColourTableAreBlack)
{
    // 4 x 2, 8 bits, a table of two colours (red, lime); each row holds 0, 1, 2, 255.
    QByteArray dib(40, 0);
    qToLittleEndian<uint32_t>(40, dib.data());
    qToLittleEndian<int32_t>(4, dib.data() + 4);
    qToLittleEndian<int32_t>(2, dib.data() + 8);
    qToLittleEndian<uint16_t>(1, dib.data() + 12);
    qToLittleEndian<uint16_t>(8, dib.data() + 14);
    qToLittleEndian<uint32_t>(2, dib.data() + 32);
    dib += QByteArray("\x00\x00\xFF\x00\x00\xFF\x00\x00", 8);
    dib += QByteArray("\x00\x01\x02\xFF\x00\x01\x02\xFF", 8);
    QByteArray bmp("BM", 2);
    for (const uint32_t v : {uint32_t(14 + dib.size()), 0u, 14u + 40u + 8u})
        for (int i = 0; i < 4; ++i)
            bmp.append(char((v >> (8 * i)) & 0xFF));
    bmp += dib;

    TWmfWriter wmf;
    wmf.Record(0x020B, {0, 0});    // SetWindowOrg
    wmf.Record(0x020C, {20, 40});  // SetWindowExt 40 x 20
    // DibStretchBlt 1:1 to the top left corner.
    wmf.Record(0x0B41, {0x0020, 0x00CC, 2, 4, 0, 0, 2, 4, 0, 0}, dib);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QRgb black = qRgb(0, 0, 0);
    for (const auto& [name, bytes] : {std::pair{"short-table.bmp", bmp}, std::pair{"short-table.wmf", wmf.File(0)}}) {
        QString error;
        const QImage image = LoadPicture(WriteTemp(dir, QLatin1String(name), bytes), &error);
        ASSERT_FALSE(image.isNull()) << name << ": " << error.toStdString();
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(image.pixel(0, y), kRed) << name;
            EXPECT_EQ(image.pixel(1, y), kLime) << name;
            EXPECT_EQ(image.pixel(2, y), black) << name;
            EXPECT_EQ(image.pixel(3, y), black) << name;
        }
    }
}

// Run-length encoded bitmaps whose runs skip pixels (a move, early ends of line and of the
// bitmap): the skipped pixels are colour 0, read as a file, as a bitmap without its file
// header and drawn from a metafile alike (the platform's reader leaves them as whatever
// memory held).
TEST(PictureLoader, PixelsRunLengthDataSkipsAreColourZero)
{
    const QRgb green = kLime;
    const struct {
        const char* Name;
        uint16_t BitCount;
        uint32_t Compression;
        QByteArray Data;
    } cases[] = {
        // bottom row: 1 red, move 2 right, 1 red, end of line; then the end of the bitmap
        {"rle8", 8, 1, QByteArray::fromHex("0101 0002 0200 0101 0000 0001")},
        {"rle4", 4, 2, QByteArray::fromHex("0110 0002 0200 0110 0000 0001")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        // 4 x 2, a table of green and red.
        QByteArray dib(40, 0);
        qToLittleEndian<uint32_t>(40, dib.data());
        qToLittleEndian<int32_t>(4, dib.data() + 4);
        qToLittleEndian<int32_t>(2, dib.data() + 8);
        qToLittleEndian<uint16_t>(1, dib.data() + 12);
        qToLittleEndian<uint16_t>(c.BitCount, dib.data() + 14);
        qToLittleEndian<uint32_t>(c.Compression, dib.data() + 16);
        qToLittleEndian<uint32_t>(uint32_t(c.Data.size()), dib.data() + 20);
        qToLittleEndian<uint32_t>(2, dib.data() + 32);
        dib += QByteArray("\x00\xFF\x00\x00\x00\x00\xFF\x00", 8) + c.Data;
        QByteArray bmp("BM", 2);
        for (const uint32_t v : {uint32_t(14 + dib.size()), 0u, 14u + 40u + 8u})
            for (int i = 0; i < 4; ++i)
                bmp.append(char((v >> (8 * i)) & 0xFF));
        bmp += dib;
        TWmfWriter wmf;
        wmf.Record(0x020B, {0, 0});                                         // SetWindowOrg
        wmf.Record(0x020C, {20, 40});                                       // SetWindowExt 40 x 20
        wmf.Record(0x0B41, {0x0020, 0x00CC, 2, 4, 0, 0, 2, 4, 0, 0}, dib);  // DibStretchBlt 1:1

        for (const auto& [kind, bytes] :
             {std::pair{"file", bmp}, {"without file header", dib}, {"metafile", wmf.File(0)}}) {
            QString error;
            const QImage image = LoadPicture(WriteTemp(dir, QStringLiteral("runs"), bytes), &error);
            ASSERT_FALSE(image.isNull()) << c.Name << " " << kind << ": " << error.toStdString();
            const QRgb expected[2][4] = {{green, green, green, green}, {kRed, green, green, kRed}};
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ(image.pixel(x, y), expected[y][x]) << c.Name << " " << kind << " at " << x << "," << y;
        }
    }
}

// A metafile that saves drawing states and never restores them leaves the painter as it
// found it: no complaint about states left on the painter when the picture is done.
TEST(PictureLoader, UnrestoredMetafileStatesAreDropped)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { warnings.append(message); });
    TWmfWriter wmf;
    wmf.Record(0x020B, {0, 0});    // SetWindowOrg
    wmf.Record(0x020C, {20, 40});  // SetWindowExt 40 x 20
    for (int i = 0; i < 3; ++i)
        wmf.Record(0x001E, {});          // SaveDC
    wmf.Record(0x041B, {10, 10, 0, 0});  // Rectangle
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    const QImage image = LoadPicture(WriteTemp(dir, QStringLiteral("saved.wmf"), wmf.File(0)), &error);
    qInstallMessageHandler(previous);
    EXPECT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// An enhanced metafile of the records added, 100 x 100 pixels, with its end record.
class TEmfWriter {
public:
    void Record(uint32_t type, std::initializer_list<int32_t> values)
    {
        QByteArray r(8 + 4 * int(values.size()), 0);
        qToLittleEndian(type, r.data());
        qToLittleEndian(uint32_t(r.size()), r.data() + 4);
        int at = 8;
        for (int32_t v : values) {
            qToLittleEndian(v, r.data() + at);
            at += 4;
        }
        m_records += r;
    }
    QByteArray File() const
    {
        QByteArray header(88, 0);
        const QByteArray end = QByteArray::fromHex("0e000000140000000000000010000000"
                                                   "14000000");
        const int32_t fields[] = {1, 88, 0, 0, 99, 99, 0, 0, 2646, 2646, 0x464D4520, 0x10000};
        for (size_t i = 0; i < std::size(fields); ++i)
            qToLittleEndian(fields[i], header.data() + 4 * i);
        qToLittleEndian(uint32_t(88 + m_records.size() + end.size()), header.data() + 48);
        qToLittleEndian<uint16_t>(4, header.data() + 56);  // object slots
        for (const auto& [at, v] : {std::pair{72, 1024}, {76, 768}, {80, 270}, {84, 203}})
            qToLittleEndian<int32_t>(v, header.data() + at);  // reference device pixels, millimetres
        return header + m_records + end;
    }

private:
    QByteArray m_records;
};

// A dashed pen hundreds of thousands of pixels wide under a stretched mapping: the pen is
// kept to what the picture needs (left alone, the painter takes minutes over the dashes),
// and its dashes still cover the picture where the ellipse's left end passes through it.
TEST(PictureLoader, MetafilePenWiderThanThePicture)
{
    TEmfWriter emf;
    emf.Record(17, {8});                             // SetMapMode anisotropic
    emf.Record(9, {1, 1});                           // SetWindowExtEx
    emf.Record(11, {237, 1});                        // SetViewportExtEx: x stretched 237 times
    emf.Record(38, {1, 0x2201, 1795, 0, 0xFF0000});  // CreatePen: dashed, flat ends, 1795 wide, blue
    emf.Record(37, {1});                             // SelectObject
    emf.Record(37, {int32_t(0x80000005)});           // the stock null brush
    emf.Record(42, {0, 10, 4, 90});                  // Ellipse
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    const QImage image = LoadPicture(WriteTemp(dir, QStringLiteral("wide-pen.emf"), emf.File()), &error);
    ASSERT_EQ(image.size(), QSize(100, 100)) << error.toStdString();
    int blueInBand = 0, other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            blueInBand += (y >= 45 && y < 55 && pixel == kBlue);
            other += qBlue(pixel) != 255 || qRed(pixel) != qGreen(pixel);  // not white, blue or between
        }
    EXPECT_GE(blueInBand, 250);  // dashes 4 pen widths long, gaps 2
    EXPECT_EQ(other, 0);
}

// A dashed line reaching hundreds of thousands of pixels beyond the picture (whose dashes,
// seen or not, would take the painter seconds) shows its dashes in the picture as a line
// inside the picture does.
TEST(PictureLoader, MetafileDashesFarBeyondThePicture)
{
    const struct {
        const char* Name;
        int32_t Bottom;
        bool Gaps;
    } cases[] = {{"far beyond", 800000, true}, {"inside", 95, true}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        TEmfWriter emf;
        emf.Record(38, {1, 1, 0, 0, 0});         // CreatePen: dashed, one pixel, black
        emf.Record(37, {1});                     // SelectObject
        emf.Record(37, {int32_t(0x80000005)});   // the stock null brush
        emf.Record(43, {10, 10, 90, c.Bottom});  // Rectangle
        QString error;
        const QImage image = LoadPicture(WriteTemp(dir, QStringLiteral("dashes.emf"), emf.File()), &error);
        ASSERT_EQ(image.size(), QSize(100, 100)) << error.toStdString();
        int white = 0;
        for (int y = 20; y < 90; ++y)
            white += image.pixel(10, y) == kWhite;  // the left side
        EXPECT_EQ(white > 0, c.Gaps) << c.Name << ": " << white << " white pixels";
    }
}

// Shapes reaching millions of pixels beyond the picture (where the painter's time grows
// with their size) are drawn as they show in the picture: a filled triangle with a far
// corner, and an open line going far out and back, which stays open.
TEST(PictureLoader, MetafileShapesFarBeyondThePicture)
{
    TEmfWriter emf;
    emf.Record(39, {1, 0, 0x0000FF, 0});                            // CreateBrushIndirect: solid red
    emf.Record(37, {1});                                            // SelectObject
    emf.Record(37, {int32_t(0x80000008)});                          // the stock null pen
    emf.Record(3, {0, 0, 0, 0, 3, 10, 60, 90, 60, 50, -16777066});  // Polygon
    emf.Record(38, {2, 0, 0, 0, 0xFF0000});                         // CreatePen: solid, one pixel, blue
    emf.Record(37, {2});                                            // SelectObject
    emf.Record(4, {0, 0, 0, 0, 3, 5, 70, 16000000, 70, 5, 95});     // Polyline out and back
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    const QImage image = LoadPicture(WriteTemp(dir, QStringLiteral("far.emf"), emf.File()), &error);
    ASSERT_EQ(image.size(), QSize(100, 100)) << error.toStdString();
    const struct {
        QPoint At;
        bool White;
    } lines[] = {
        {{50, 70}, false}, {{99, 70}, false}, {{50, 95}, false},  // out along y = 70, back to (5, 95)
        {{4, 82}, true},   {{5, 82}, true},                       // no closing edge along x = 5
    };
    for (const auto& sample : lines)
        EXPECT_EQ(image.pixel(sample.At) == kWhite, sample.White) << sample.At.x() << "," << sample.At.y();
    for (const QPoint inside : {QPoint(50, 30), QPoint(30, 10), QPoint(80, 50)})
        EXPECT_EQ(image.pixel(inside), kRed) << inside.x() << "," << inside.y();
    for (const QPoint outside : {QPoint(5, 30), QPoint(95, 30), QPoint(50, 65)})
        EXPECT_EQ(image.pixel(outside), kWhite) << outside.x() << "," << outside.y();
}

// Bitmap mode (one bit a pixel, set bits black), written by hand: 16 x 2, uncompressed.
TEST(PictureLoader, PsdBitmapMode)
{
    QByteArray psd("8BPS", 4);
    psd += QByteArray("\x00\x01", 2) + QByteArray(6, 0);       // version 1, reserved
    psd += QByteArray("\x00\x01", 2);                          // one channel
    psd += QByteArray("\x00\x00\x00\x02\x00\x00\x00\x10", 8);  // height 2, width 16
    psd += QByteArray("\x00\x01\x00\x00", 4);                  // depth 1, bitmap mode
    psd += QByteArray(12, 0);                                  // three empty sections
    psd += QByteArray("\x00\x00", 2);                          // raw
    psd += QByteArray("\xFF\x00\x0F\xF0", 4);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    const QImage image = LoadPicture(WriteTemp(dir, QStringLiteral("bits.psd"), psd), &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.size(), QSize(16, 2));
    const QRgb black = qRgb(0, 0, 0);
    EXPECT_EQ(image.pixel(0, 0), black);
    EXPECT_EQ(image.pixel(8, 0), kWhite);
    EXPECT_EQ(image.pixel(0, 1), kWhite);
    EXPECT_EQ(image.pixel(4, 1), black);
    EXPECT_EQ(image.pixel(12, 1), kWhite);
    // One byte short of the pixel data.
    psd.chop(1);
    EXPECT_TRUE(LoadPicture(WriteTemp(dir, QStringLiteral("short.psd"), psd), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("short.psd: truncated Photoshop picture (image data)"));
}

// Every reader survives damaged input: a fixed series of byte changes and cuts of every
// fixture either decodes or fails with a reason, and never reads or writes out of bounds
// (run under the address sanitizer in CI).
TEST(PictureLoader, MutatedFilesNeverCrash)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const char* sources[] = {"quad.bmp",    "quad.rle",    "quad4.rle",  "quad.dib",  "quad.jpg",
                             "quad.gif",    "quad.tif",    "rgb.psd",    "rgb16.psd", "cmyk.psd",
                             "indexed.psd", "drawing.wmf", "drawing.emf"};
    uint32_t seed = 12345;
    const auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int decoded = 0, refused = 0;
    for (const char* source : sources) {
        const QByteArray original = ReadAll(Fixture(QLatin1String(source)));
        ASSERT_FALSE(original.isEmpty());
        for (int round = 0; round < 60; ++round) {
            QByteArray bytes = original;
            const int changes = 1 + int(next() % 8);
            for (int i = 0; i < changes; ++i) {
                const qsizetype at = qsizetype(next() % uint32_t(bytes.size()));
                bytes[at] = char(next() & 0xFF);
            }
            if (round % 5 == 0)
                bytes.truncate(qsizetype(next() % uint32_t(bytes.size())) + 1);
            const QString path = WriteTemp(dir, QStringLiteral("mutated"), bytes);
            QString error;
            const QImage image = LoadPicture(path, &error);
            if (image.isNull()) {
                EXPECT_FALSE(error.isEmpty()) << source << " round " << round;
                ++refused;
            } else {
                EXPECT_TRUE(error.isEmpty()) << source << " round " << round;
                EXPECT_LE(qint64(image.width()) * image.height(), qint64(30000) * 30000);
                ++decoded;
            }
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(decoded, 0);
}

}  // namespace
