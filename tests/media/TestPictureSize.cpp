/*
 * Checks ReadPictureSize, which measures a picture file and returns its size, or nothing with an
 * error, against the size LoadPicture decodes. A parameterised suite requires both to agree on
 * every fixture format. The other tests cut files at every length, add data after a JPEG, edit
 * JPEG frame headers in place, and offer missing, empty, folder and foreign files. Each of these
 * must be refused with an error, or agree with the loader where it decodes them. FrameHeader finds
 * the frame header that the edits patch.
 */
#include "media/PictureSize.h"
#include "platform/TPictureLoader.h"

#include "MediaTestSupport.h"

#include <QDir>
#include <QImage>

using namespace media_test;

namespace {

// EnsureApplication runs before each case, ahead of both LoadPicture and ReadPictureSize.
class PictureSizeFixtures : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { EnsureApplication(); }
};

// Whatever path measures a picture, it gives the size the picture loader decodes.
TEST_P(PictureSizeFixtures, MatchesTheDecodedPicture)
{
    const QString path = Fixture(QLatin1String(GetParam()));
    const QImage decoded = LoadPicture(path);
    // The decoded picture is the reference, so a fixture the loader cannot read stops the case
    // before measuring.
    ASSERT_FALSE(decoded.isNull());
    QString error;
    const auto size = ReadPictureSize(path, &error);
    ASSERT_TRUE(size) << error.toStdString();
    EXPECT_EQ(*size, decoded.size());
    // A successful measure leaves the error text empty.
    EXPECT_TRUE(error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureSizeFixtures,
                         ::testing::Values("media/photo.jpg", "media/photo-progressive.jpg", "media/photo.bmp",
                                           "media/photo.gif", "pictures/quad.jpg", "pictures/quad.bmp",
                                           "pictures/quad.rle", "pictures/quad.dib", "pictures/quad.tiff",
                                           "pictures/rgb.psd", "pictures/drawing.wmf", "pictures/drawing.emf"),
                         [](const auto& info) {
                             // Hyphens are replaced too, because the progressive JPEG's name has
                             // one and test names allow only letters, digits and underscores.
                             QString name = QLatin1String(info.param);
                             return name.replace(QLatin1Char('/'), QLatin1Char('_'))
                                 .replace(QLatin1Char('.'), QLatin1Char('_'))
                                 .replace(QLatin1Char('-'), QLatin1Char('_'))
                                 .toStdString();
                         });

// Every cut-off copy of a file must be refused, at any length.
void ExpectEveryPrefixRefused(const QString& fixture, qsizetype from)
{
    TScratch scratch;
    const QByteArray whole = ReadAll(Fixture(fixture));
    ASSERT_GT(whole.size(), from);
    // The scratch copy keeps the fixture's extension, dot included, so "media/photo.jpg" is
    // written as "cut.jpg".
    const QString path = scratch.Path(QStringLiteral("cut") + fixture.mid(fixture.lastIndexOf(QLatin1Char('.'))));
    // Lengths run from the start value to one byte short of the whole, so only the complete file
    // is left out, and a start of 0 includes an empty file.
    for (qsizetype length = from; length < whole.size(); ++length) {
        ASSERT_TRUE(WriteFile(path, whole.left(length)));
        QString error;
        EXPECT_FALSE(ReadPictureSize(path, &error)) << fixture.toStdString() << " cut to " << length;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PictureSize, EveryCutOffJpegIsRefused)
{
    EnsureApplication();
    ExpectEveryPrefixRefused(QStringLiteral("media/photo.jpg"), 0);
    ExpectEveryPrefixRefused(QStringLiteral("media/photo-progressive.jpg"), 0);
}

TEST(PictureSize, EveryCutOffBitmapIsRefused)
{
    EnsureApplication();
    ExpectEveryPrefixRefused(QStringLiteral("media/photo.bmp"), 0);
}

TEST(PictureSize, JpegWithDataAfterItsEndIsMeasured)
{
    EnsureApplication();
    TScratch scratch;
    // Some cameras append a whole clip after the picture: the end marker is then found
    // by scanning, not at the end of the file.
    const QString path = scratch.Copy(QStringLiteral("media/photo.jpg"), QStringLiteral("motion.jpg"),
                                      [](QByteArray& b) { b += QByteArray(600 * 1024, '\x11'); });
    const auto size = ReadPictureSize(path);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, QSize(64, 48));
}

TEST(PictureSize, JpegWithoutEndMarkerButWithTrailingDataIsRefused)
{
    EnsureApplication();
    TScratch scratch;
    const QString path = scratch.Copy(QStringLiteral("media/photo.jpg"), QStringLiteral("cut.jpg"), [](QByteArray& b) {
        // Dropping the last 40 bytes removes the end marker. The filler after the picture must
        // then not pass for the rest of it, and the error must name truncation.
        b.chop(40);
        b += QByteArray(300 * 1024, '\x11');
    });
    QString error;
    EXPECT_FALSE(ReadPictureSize(path, &error));
    EXPECT_TRUE(error.contains(QLatin1String("truncated"))) << error.toStdString();
}

// Offset of the first frame header (SOFn marker) of a JPEG.
qsizetype FrameHeader(const QByteArray& jpeg)
{
    // Scanning starts after the two-byte start-of-image marker and matches FF followed by C0, C1
    // or C2, the baseline, extended and progressive frame markers; -1 means none was found.
    for (qsizetype i = 2; i + 1 < jpeg.size(); ++i) {
        const uchar m = uchar(jpeg[i + 1]);
        if (uchar(jpeg[i]) == 0xFF && m >= 0xC0 && m <= 0xC2)
            return i;
    }
    return -1;
}

TEST(PictureSize, JpegFrameHeadersTheHeaderPathDoesNotKnowGoToTheLoader)
{
    EnsureApplication();
    struct TCase {
        const char* Name;
        std::function<void(QByteArray&, qsizetype)> Edit;
    };
    // Offsets count from the marker as in a JPEG frame header: +1 is the marker's second byte, +4
    // the sample precision, +5 and +6 the height.
    const TCase cases[] = {
        // 12-bit samples: the installed decoder reads 8-bit pictures only.
        {"TwelveBit", [](QByteArray& b, qsizetype sof) { b[sof + 4] = 12; }},
        // Lossless coding.
        {"Lossless", [](QByteArray& b, qsizetype sof) { b[sof + 1] = char(0xC3); }},
        // A height of 0 (defined later in the file).
        {"HeightLater", [](QByteArray& b, qsizetype sof) { b[sof + 5] = b[sof + 6] = 0; }},
    };
    for (const TCase& c : cases) {
        TScratch scratch;
        const QString path = scratch.Copy(QStringLiteral("media/photo.jpg"), QStringLiteral("odd.jpg"),
                                          [&](QByteArray& b) { c.Edit(b, FrameHeader(b)); });
        const QImage decoded = LoadPicture(path);
        const auto size = ReadPictureSize(path);
        // The size reader must refuse exactly when the loader fails, and otherwise report the size
        // the loader decodes.
        EXPECT_EQ(size.has_value(), !decoded.isNull()) << c.Name;
        if (size) {
            EXPECT_EQ(*size, decoded.size()) << c.Name;
        }
    }
}

TEST(PictureSize, OversizedJpegIsRefusedFromItsHeader)
{
    EnsureApplication();
    TScratch scratch;
    const QString path = scratch.Copy(QStringLiteral("media/photo.jpg"), QStringLiteral("huge.jpg"), [](QByteArray& b) {
        const qsizetype sof = FrameHeader(b);
        b[sof + 5] = char(0xEA);  // 60,000 rows
        b[sof + 6] = char(0x60);
    });
    QString error;
    // The height alone exceeds the limit, so the file is refused from its header with a reason
    // that says so.
    EXPECT_FALSE(ReadPictureSize(path, &error));
    EXPECT_TRUE(error.contains(QLatin1String("not allowed"))) << error.toStdString();
}

TEST(PictureSize, MissingEmptyFolderAndForeignFilesAreRefused)
{
    EnsureApplication();
    TScratch scratch;
    QDir().mkpath(scratch.Path(QStringLiteral("folder.jpg")));
    // The MPEG and the PNG renamed as pictures show that the content, not the extension, decides.
    const QString cases[] = {
        scratch.Path(QStringLiteral("missing.jpg")),
        scratch.Make(QStringLiteral("empty.jpg"), QByteArray()),
        scratch.Path(QStringLiteral("folder.jpg")),
        scratch.Make(QStringLiteral("text.jpg"), "not a picture at all"),
        scratch.Copy(QStringLiteral("media/movie.mpg"), QStringLiteral("movie.jpg")),
        scratch.Copy(QStringLiteral("media/photo.png"), QStringLiteral("photo.bmp")),
    };
    for (const QString& path : cases) {
        QString error;
        EXPECT_FALSE(ReadPictureSize(path, &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
    }
}

}  // namespace
