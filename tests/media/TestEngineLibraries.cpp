// The playback engine (libmpv) and the MIDI synthesiser (libfluidsynth) are opened when they
// are first used: no program links them, a process holds neither until it starts an engine
// or renders a song, and a library that cannot be used is a reason, not a crash. The cases
// that look at the process's libraries expect a process of their own (as CTest runs them).

#include "media/EngineLibraries.h"
#include "media/TMidiRenderer.h"
#include "media/TPlaybackEngine.h"

#include "MediaTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <iterator>
#include <vector>

using namespace media_test;

namespace {

// Lists every file mapped into this process, so a library's presence shows whether it has been
// loaded.
QString Mapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    EXPECT_TRUE(maps.open(QIODevice::ReadOnly));
    return QString::fromLocal8Bit(maps.readAll());
}

// Shows the shared libraries the dynamic linker resolves for program, i.e. what it links, without
// running it.
QString Libraries(const QString& program)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {program});
    EXPECT_TRUE(ldd.waitForFinished(30000));
    return QString::fromLocal8Bit(ldd.readAllStandardOutput());
}

TEST(EngineLibraries, NoProgramLinksTheEngineOrTheSynthesiser)
{
    struct TProgram {
        const char* Name;
        // Player programs must not link libavformat either.
        bool Player;  // the player needs no movie inspection either
    };
    const TProgram programs[] = {{"tavolin", false},        {"tavolin-cli", false},        {"tavolin-setup", false},
                                 {"tavolin-player", true},  {"Bin/Screensaver.bin", true}, {"Bin/Execute.bin", true},
                                 {"Bin/Install.bin", false}};
    int checked = 0;
    for (const TProgram& program : programs) {
        const QString path = QDir(QStringLiteral(TAVOLIN_APP_DIR)).filePath(QLatin1String(program.Name));
        // Programs not built in this configuration are skipped, not failed.
        if (!QFileInfo(path).isExecutable())
            continue;
        const QString libraries = Libraries(path);
        EXPECT_TRUE(libraries.contains(QLatin1String("libQt6Core"))) << program.Name;
        EXPECT_FALSE(libraries.contains(QLatin1String("libmpv"))) << program.Name;
        EXPECT_FALSE(libraries.contains(QLatin1String("libfluidsynth"))) << program.Name;
        if (program.Player) {
            EXPECT_FALSE(libraries.contains(QLatin1String("libavformat"))) << program.Name;
        }
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "no program is built in this configuration";
}

// Starting an engine loads libmpv, and the engine then plays a movie; rendering a song
// loads libfluidsynth.
TEST(EngineLibraries, LoadedWhenFirstUsedAndThenPlay)
{
    EnsureApplication();
    // A loaded library stays mapped for the rest of the process, so an earlier case would make the
    // checks below meaningless.
    if (Mapped().contains(QLatin1String("libmpv.so")))
        GTEST_SKIP() << "an earlier case of this process started the engine; run each case on its own (ctest does)";
    EXPECT_FALSE(Mapped().contains(QLatin1String("libfluidsynth.so")));

    TPlaybackEngine engine(TPlaybackEngine::TAudioOutput::Null);
    ASSERT_TRUE(engine.IsReady()) << engine.StartError().toStdString();
    // Starting the engine alone maps libmpv, while the synthesiser stays unloaded until a song is
    // rendered.
    EXPECT_TRUE(Mapped().contains(QLatin1String(kMpvSoname)));
    EXPECT_FALSE(Mapped().contains(QLatin1String("libfluidsynth.so")));
    std::vector<QImage> frames;
    engine.SetFrameCallback([&frames](const QImage& frame) { frames.push_back(frame); });
    QSignalSpy failed(&engine, &TPlaybackEngine::Failed);
    ASSERT_TRUE(engine.Load(Fixture(QStringLiteral("media/movie.mpg")), TPlaybackEngine::TStart::Playing))
        << engine.LastError().toStdString();
    // Waits up to 20 s for two frames or a failure, whichever comes first, while running the event
    // loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() >= 2 || !failed.isEmpty(); }, 20000));
    // The message is the first argument of the first Failed signal.
    ASSERT_TRUE(failed.isEmpty()) << failed.first().first().toString().toStdString();
    EXPECT_EQ(frames.back().size(), engine.VideoSize());
    // The callback captures frames by reference, so it is cleared before the engine closes.
    engine.SetFrameCallback(nullptr);
    engine.Close();

    const QString soundFont = DefaultSoundFontPath();
    if (soundFont.isEmpty())
        GTEST_SKIP() << "no sound font for MIDI music is installed";
    QString error;
    // With no sound font installed the case stops above, since rendering needs one.
    const QByteArray wav = RenderMidiToWav(ReadAll(Fixture(QStringLiteral("media/song.mid"))), soundFont,
                                           TMidiRenderLimits(), nullptr, &error);
    ASSERT_FALSE(wav.isEmpty()) << error.toStdString();
    // A WAV file starts with a RIFF header.
    EXPECT_TRUE(wav.startsWith("RIFF"));
    EXPECT_TRUE(Mapped().contains(QLatin1String(kFluidSoname)));
}

struct TOpenCase {
    const char* Name;
    // The library to open (a file name, or a path made inside folder) and the function asked.
    std::function<QByteArray(const QTemporaryDir& folder)> Library;
    // The function asked after zlibVersion; every case's library fails before or at this name.
    const char* Function;
    const char* ErrorPart;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const TOpenCase& c, std::ostream* os)
{
    *os << c.Name;
}

class OpenLibraryFails : public ::testing::TestWithParam<TOpenCase> {};

TEST_P(OpenLibraryFails, WithAOneLineReason)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray library = GetParam().Library(folder);
    void* slot = nullptr;
    // Both entries share one slot because only failure is checked. zlibVersion comes first, so the
    // FunctionMissing case opens libz and then fails on the second name.
    const TLibrarySymbol symbols[] = {{"zlibVersion", &slot}, {GetParam().Function, &slot}};
    QString error;
    EXPECT_FALSE(OpenLibrary(library.constData(), symbols, std::size(symbols), &error));
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().ErrorPart))) << error.toStdString();
    // The reason names the library it was about, in the same bytes OpenLibrary received.
    EXPECT_TRUE(error.contains(QString::fromLatin1(library))) << error.toStdString();
    EXPECT_FALSE(error.contains(QLatin1Char('\n'))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenLibraryFails,
    ::testing::Values(TOpenCase{"Missing", [](const QTemporaryDir&) { return QByteArray("libtavolin-absent.so.7"); },
                                "zlibVersion", "cannot be loaded"},
                      TOpenCase{"NotALibrary",
                                [](const QTemporaryDir& folder) {
                                    const QString path = folder.filePath(QStringLiteral("libtext.so.1"));
                                    EXPECT_TRUE(WriteFile(path, QByteArray("not a library\n")));
                                    // encodeName gives the path in the file-system encoding that
                                    // the loader expects.
                                    return QFile::encodeName(path);
                                },
                                "zlibVersion", "cannot be loaded"},
                      TOpenCase{"FunctionMissing", [](const QTemporaryDir&) { return QByteArray("libz.so.1"); },
                                "mpv_create", "lacks the function mpv_create"}),
    [](const ::testing::TestParamInfo<TOpenCase>& info) { return std::string(info.param.Name); });

TEST(OpenLibrary, FillsEverySlotOfALibraryThatHasThem)
{
    using TVersion = const char* (*)();
    TVersion version = nullptr;
    void* crc = nullptr;
    const TLibrarySymbol symbols[] = {{"zlibVersion", reinterpret_cast<void**>(&version)}, {"crc32", &crc}};
    // A non-empty starting value checks that success clears the reason.
    QString error = QStringLiteral("stale");
    ASSERT_TRUE(OpenLibrary("libz.so.1", symbols, std::size(symbols), &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    ASSERT_NE(version, nullptr);
    EXPECT_NE(crc, nullptr);
    // Calling through the filled pointer proves it is the real function; zlib's version strings
    // start with '1'.
    EXPECT_EQ(version()[0], '1');
}

}  // namespace
