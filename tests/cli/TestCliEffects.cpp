/*
 * Runs the tavolin-cli program as a child process and checks its render-effect and
 * render-background commands by exit code, error text and the image files they write. Before each
 * test the CmdEffects fixture writes a.png (64x48) and b.png (32x48) into a fresh temporary
 * folder, and Path names files in it. Each test then reads back what the program wrote there, or
 * checks that a failing call wrote nothing.
 */
#include "effects/TestPictures.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ExitCode is -1 when the run did not finish within the wait or did not end normally; Err is empty
// after a timeout.
struct TRun {
    int ExitCode = -1;
    QString Err;
};

TRun RunCli(const QStringList& args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program's Qt image code run without any display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TAVOLIN_APP_DIR "/tavolin-cli"), args);
    // A run longer than two minutes yields a default TRun, so the test sees exit code -1 and no
    // message.
    if (!process.waitForFinished(120000))
        return {};
    // A crash has its exit code replaced by -1, so it can pass neither as success nor as the
    // expected failure code 1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

class CmdEffects : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(DetailedPictureA(64, 48).save(Path("a.png")));
        ASSERT_TRUE(DetailedPictureB(32, 48).save(Path("b.png")));
    }
    QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    QTemporaryDir m_dir;
};

TEST_F(CmdEffects, RenderEffectWritesEveryFrame)
{
    // Four frames were asked for and five files are expected, so both end pictures are written;
    // the first must equal picture A exactly once converted to RGB32.
    const TRun run = RunCli({QStringLiteral("render-effect"), QStringLiteral("84"), QStringLiteral("--from"),
                             Path("a.png"), QStringLiteral("--to"), Path("b.png"), QStringLiteral("--frames"),
                             QStringLiteral("4"), QStringLiteral("--out"), Path("frames")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QStringList files = QDir(Path("frames")).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 5);
    const QImage first(QDir(Path("frames")).filePath(files.first()));
    EXPECT_EQ(first.convertToFormat(QImage::Format_RGB32), DetailedPictureA(64, 48));
    // The narrower new picture is fitted and centred on black.
    const QImage last(QDir(Path("frames")).filePath(files.last()));
    EXPECT_EQ(last.size(), QSize(64, 48));
    // Picture B, 32x48, fits the 64x48 frame at full height and stays 32 wide, leaving a 16-pixel
    // black band at each side; column 0 is inside the left band.
    EXPECT_EQ(last.pixel(0, 24), qRgb(0, 0, 0));
}

TEST_F(CmdEffects, SheetHasARowPerEffect)
{
    const TRun run = RunCli({QStringLiteral("render-effect"), QStringLiteral("--sheet"), Path("sheet.png"),
                             QStringLiteral("--from"), Path("a.png"), QStringLiteral("--to"), Path("b.png"),
                             QStringLiteral("--size"), QStringLiteral("40x30")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QImage sheet(Path("sheet.png"));
    // With --size 40x30 each row is 30 pixels high, with 6 pixels between and around the rows: 123
    // * 36 + 6 = 4434.
    EXPECT_EQ(sheet.height(), 123 * (30 + 6) + 6);
}

TEST_F(CmdEffects, RenderBackgroundTakesEveryField)
{
    const TRun run =
        RunCli({QStringLiteral("render-background"), QStringLiteral("--mode"), QStringLiteral("gradient"),
                QStringLiteral("--begin-color"), QStringLiteral("#000000"), QStringLiteral("--end-color"),
                QStringLiteral("0x3264C8"), QStringLiteral("--direction"), QStringLiteral("right-to-left"),
                QStringLiteral("--size"), QStringLiteral("100x10"), QStringLiteral("--out"), Path("bg.png")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QImage bg(Path("bg.png"));
    ASSERT_EQ(bg.size(), QSize(100, 10));
    // right-to-left puts the end colour at x = 0; 0x3264C8 is expected back as red 200, green 100,
    // blue 50, the reverse byte order of the same digits read as #RRGGBB.
    EXPECT_EQ(bg.pixel(0, 0), qRgb(200, 100, 50));
    // At the far right the colour is one hundredth of the end colour: 200, 100 and 50 divided by
    // 100 give 2, 1 and 0 after truncation.
    EXPECT_EQ(bg.pixel(99, 9), qRgb(2, 1, 0));
}

TEST_F(CmdEffects, BadInputFailsWithAMessage)
{
    const QString a = Path("a.png"), b = Path("b.png"), out = Path("never");
    // The cases, in order: effect 120, a missing --from picture, no --out, zero frames, an unknown
    // option, an unknown mode, a five-digit colour, a zero width, a missing picture in picture
    // mode, and solid mode without --out.
    const QList<QStringList> cases = {
        {QStringLiteral("render-effect"), QStringLiteral("120"), QStringLiteral("--from"), a, QStringLiteral("--to"), b,
         QStringLiteral("--out"), out},
        {QStringLiteral("render-effect"), QStringLiteral("5"), QStringLiteral("--from"), Path("nope.png"),
         QStringLiteral("--to"), b, QStringLiteral("--out"), out},
        {QStringLiteral("render-effect"), QStringLiteral("5"), QStringLiteral("--from"), a, QStringLiteral("--to"), b},
        {QStringLiteral("render-effect"), QStringLiteral("5"), QStringLiteral("--from"), a, QStringLiteral("--to"), b,
         QStringLiteral("--frames"), QStringLiteral("0"), QStringLiteral("--out"), out},
        {QStringLiteral("render-effect"), QStringLiteral("5"), QStringLiteral("--bogus"), QStringLiteral("1")},
        {QStringLiteral("render-background"), QStringLiteral("--mode"), QStringLiteral("plaid"),
         QStringLiteral("--out"), Path("x.png")},
        {QStringLiteral("render-background"), QStringLiteral("--solid-color"), QStringLiteral("#12345"),
         QStringLiteral("--out"), Path("x.png")},
        {QStringLiteral("render-background"), QStringLiteral("--size"), QStringLiteral("0x10"), QStringLiteral("--out"),
         Path("x.png")},
        {QStringLiteral("render-background"), QStringLiteral("--mode"), QStringLiteral("picture"),
         QStringLiteral("--image"), Path("nope.bmp"), QStringLiteral("--out"), Path("x.png")},
        {QStringLiteral("render-background"), QStringLiteral("--mode"), QStringLiteral("solid")},
    };
    for (const QStringList& args : cases) {
        const TRun run = RunCli(args);
        // Each case must fail with exit code 1, not a crash, and its error must start with the
        // program name.
        EXPECT_EQ(run.ExitCode, 1) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.Err.startsWith(QLatin1String("tavolin-cli: "))) << run.Err.toStdString();
    }
    // These are checked after all the cases, so no failing call may have left either output
    // behind.
    EXPECT_FALSE(QDir(out).exists());
    EXPECT_FALSE(QFile::exists(Path("x.png")));
}

}  // namespace
