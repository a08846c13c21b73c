/*
 * Appends media files to an open output that already holds a four-byte header, and checks the
 * results. Plain files are copied in buffer-sized chunks. Pictures are copied or re-encoded as
 * baseline JPEG. In every failure case the position and contents must stay at the header. The
 * fixture opens out.bin in a temporary folder and writes HEAD to it, so each test begins at
 * position 4. Make writes source files beside it, and Written flushes the output and reads it
 * back. FitsLayout is checked on its own against the signed 32-bit limit.
 */
#include "BuildTestSupport.h"

#include "output/JpegCodec.h"
#include "output/MediaAppend.h"
#include "output/TBuildError.h"

#include <QImage>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

class MediaAppendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_output.setFileName(m_dir.filePath(QStringLiteral("out.bin")));
        // Unbuffered sends each write straight to the file instead of holding it in a QFile
        // buffer. The size limit in the failed-write test then applies to the append's own writes.
        ASSERT_TRUE(m_output.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered));
        ASSERT_EQ(m_output.write("HEAD"), 4);
    }
    QString Make(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        TBuildSandbox::WriteFile(path, bytes);
        return path;
    }
    QByteArray Written()
    {
        m_output.flush();
        return ReadAll(m_output.fileName());
    }

    QTemporaryDir m_dir;
    QFile m_output;
};

TEST_F(MediaAppendTest, AppendFileCopiesEveryByteAtTheCurrentPosition)
{
    // These sizes cover an empty file, a part of a chunk, exactly one chunk, one byte over, and
    // several chunks plus a remainder. Each append returns the number of bytes copied and leaves
    // pos() at the end of everything written so far.
    const qint64 sizes[] = {
        0, 1, AppendBufferBytes - 1, AppendBufferBytes, AppendBufferBytes + 1, 3 * AppendBufferBytes + 17};
    QByteArray expected("HEAD");
    int seed = 1;
    for (const qint64 size : sizes) {
        const QByteArray bytes = Pattern(size, seed);
        const QString path = Make(QStringLiteral("f%1.bin").arg(seed++), bytes);
        EXPECT_EQ(AppendFile(m_output, path), size);
        expected += bytes;
        EXPECT_EQ(m_output.pos(), expected.size());
    }
    EXPECT_EQ(Written(), expected);
}

TEST_F(MediaAppendTest, UnreadableFileAppendsNothing)
{
    const QString folder = m_dir.filePath(QStringLiteral("folder.mpg"));
    QDir().mkpath(folder);
    const QString locked = Make(QStringLiteral("locked.mpg"), Pattern(100, 3));
    QFile::setPermissions(locked, QFileDevice::Permissions());
    const bool canStillRead = QFile(locked).open(QIODevice::ReadOnly);  // true when run as root
    // A missing path and a folder must each return -1 without moving the position from 4.
    for (const QString& path : {m_dir.filePath(QStringLiteral("missing.mpg")), folder}) {
        EXPECT_EQ(AppendFile(m_output, path), -1) << path.toStdString();
        EXPECT_EQ(m_output.pos(), 4);
    }
    if (!canStillRead) {
        EXPECT_EQ(AppendFile(m_output, locked), -1);
    }
    EXPECT_EQ(Written(), QByteArray("HEAD"));
}

TEST_F(MediaAppendTest, FailedWriteCutsTheOutputBackAndReports)
{
    // The output may grow by at most 1.5 buffers: the third buffer's write fails.
    const QString path = Make(QStringLiteral("movie.mpg"), Pattern(3 * AppendBufferBytes, 5));
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignoring SIGXFSZ makes a write past the size limit fail with an error instead of ending the
    // process. The header plus one and a half buffers is the most the file may reach.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old;
    limit.rlim_cur = 4 + AppendBufferBytes + AppendBufferBytes / 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    QString message;
    try {
        AppendFile(m_output, path);
    } catch (const TBuildError& error) {
        message = error.Message();
    }
    // The old limit and signal handler are restored before Written() and any later test touch
    // files.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot write"))) << message.toStdString();
    // The failure surfaces as a TBuildError starting with Cannot write. The output is cut back to
    // the header rather than keeping the buffers that were written.
    EXPECT_EQ(m_output.pos(), 4);
    EXPECT_EQ(Written(), QByteArray("HEAD"));
}

// A case fits only when the position is not negative and position plus size is at most 2147483647.
// For example, 100 + 2147483547 reaches exactly that limit, while 100 + 2147483548 is one past it.
// A position of -1 fails even with size 0.
TEST(LayoutLimit, PositionsAndSizesStaySigned32Bit)
{
    const struct {
        qint64 Position;
        qint64 Size;
        bool Fits;
    } cases[] = {
        {0, 0, true},
        {0, 2147483647, true},
        {1, 2147483647, false},
        {2147483647, 0, true},
        {2147483647, 1, false},
        {100, 2147483547, true},
        {100, 2147483548, false},
        {4, 1900000000, true},
        {1900000000, 300000000, false},
        {-1, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitsLayout(c.Position, c.Size), c.Fits) << c.Position << " + " << c.Size;
}

TEST_F(MediaAppendTest, FileThatWouldPassTheLimitStopsWithItsNameAndAppendsNothing)
{
    // A sparse file: 2 GiB long without taking the disk space.
    const QString path = m_dir.filePath(QStringLiteral("Huge Movie.mpg"));
    {
        QFile huge(path);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // The 4-byte header plus 2147483645 bytes is 2147483649, two past the limit. The append
        // must therefore refuse before copying, and its message must name the file and give the
        // limit with thousands separators.
        ASSERT_TRUE(huge.resize(qint64(2147483647) - 2));
    }
    QString message;
    try {
        AppendFile(m_output, path);
    } catch (const TBuildError& error) {
        message = error.Message();
    }
    EXPECT_TRUE(message.contains(QStringLiteral("Huge Movie.mpg"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("2,147,483,647"))) << message.toStdString();
    EXPECT_EQ(m_output.pos(), 4);
    EXPECT_EQ(Written(), QByteArray("HEAD"));
}

// The left half is red and the right half blue, so a decoded pixel from each side shows whether
// colour survived JPEG compression.
QImage TestPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? qRgb(200, 30, 30) : qRgb(30, 30, 200));
    return image;
}

TEST_F(MediaAppendTest, UpperCaseJpgIsCopiedByteForByte)
{
    // Names ending in .JPG or .jpg are copied unchanged, and the return value is the source file's
    // byte count.
    for (const char* name : {"photo.JPG", "photo2.jpg"}) {
        const QString path = m_dir.filePath(QLatin1String(name));
        ASSERT_TRUE(TestPicture(24, 16).save(path, "JPG", 70));
        const QByteArray source = ReadAll(path);
        const qint64 start = m_output.pos();
        EXPECT_EQ(AppendImageAsJpeg(m_output, path), source.size());
        EXPECT_EQ(Written().mid(start), source);
    }
}

TEST_F(MediaAppendTest, OtherPicturesAreReencodedAsBaselineJpeg)
{
    const struct {
        const char* Name;
        const char* Format;
    } cases[] = {{"p.bmp", "BMP"}, {"p.jpeg", "JPG"}, {"p.tif", "TIFF"}, {"p.dib", "BMP"}};
    for (const auto& c : cases) {
        const QString path = m_dir.filePath(QLatin1String(c.Name));
        ASSERT_TRUE(TestPicture(40, 30).save(path, c.Format)) << c.Name;
        const qint64 start = m_output.pos();
        const qint32 size = AppendImageAsJpeg(m_output, path);
        ASSERT_GT(size, 0) << c.Name;
        const QByteArray jpeg = Written().mid(start);
        ASSERT_EQ(jpeg.size(), size);
        // Differing from the source bytes shows the file was re-encoded, even for p.jpeg, which
        // already holds a JPEG.
        EXPECT_NE(jpeg, ReadAll(path)) << c.Name;
        EXPECT_EQ(DecodeJpegSize(jpeg), QSize(40, 30)) << c.Name;
        // FF C0 is the JPEG marker for a baseline frame, and FF C2 the marker for a progressive
        // one.
        EXPECT_TRUE(jpeg.contains(QByteArray("\xFF\xC0", 2))) << c.Name << ": not baseline";
        EXPECT_FALSE(jpeg.contains(QByteArray("\xFF\xC2", 2))) << c.Name << ": progressive";
        const QImage decoded = QImage::fromData(jpeg, "JPG");
        ASSERT_FALSE(decoded.isNull());
        EXPECT_FALSE(decoded.isGrayscale()) << c.Name;
        // The samples at x 5 and x 35 on row 15 lie well inside each half. The tolerance of 12
        // allows for JPEG loss.
        const QColor left = decoded.pixelColor(5, 15);
        const QColor right = decoded.pixelColor(35, 15);
        EXPECT_NEAR(left.red(), 200, 12) << c.Name;
        EXPECT_NEAR(left.blue(), 30, 12) << c.Name;
        EXPECT_NEAR(right.blue(), 200, 12) << c.Name;
    }
}

TEST_F(MediaAppendTest, TransparentPartsTurnWhite)
{
    const QString gif = QStringLiteral(TAVOLIN_FIXTURES "/output/half-clear.gif");
    const qint64 start = m_output.pos();
    ASSERT_GT(AppendImageAsJpeg(m_output, gif), 0);
    const QImage decoded = QImage::fromData(Written().mid(start), "JPG");
    ASSERT_EQ(decoded.size(), QSize(16, 8));
    // The expectations treat x 2 as an opaque red area and x 13 as a transparent one. The
    // transparent pixel must come out near white, because the JPEG carries no transparency.
    const QColor opaque = decoded.pixelColor(2, 4);
    const QColor clear = decoded.pixelColor(13, 4);
    EXPECT_GT(opaque.red(), 200);
    EXPECT_LT(opaque.green(), 60);
    EXPECT_GT(clear.red(), 240);
    EXPECT_GT(clear.green(), 240);
    EXPECT_GT(clear.blue(), 240);
}

TEST_F(MediaAppendTest, UnreadablePictureAppendsNothing)
{
    const QString fakeJpg = Make(QStringLiteral("fake.JPG"), QByteArray("this is no picture at all"));
    const QString fakeBmp = Make(QStringLiteral("fake.bmp"), QByteArray("BM but nothing else"));
    QByteArray truncated;
    {
        const QString good = m_dir.filePath(QStringLiteral("good.JPG"));
        ASSERT_TRUE(TestPicture(24, 16).save(good, "JPG"));
        truncated = ReadAll(good).left(20);
    }
    const QString cut = Make(QStringLiteral("cut.JPG"), truncated);
    // The cut .JPG returning -1 shows that even names that are copied as they stand are checked
    // for a readable picture before any byte is appended.
    for (const QString& path : {fakeJpg, fakeBmp, cut, m_dir.filePath(QStringLiteral("missing.gif"))}) {
        EXPECT_EQ(AppendImageAsJpeg(m_output, path), -1) << path.toStdString();
        EXPECT_EQ(m_output.pos(), 4);
    }
    EXPECT_EQ(Written(), QByteArray("HEAD"));
}

}  // namespace
