/*
 * Checks InspectFile, which takes one file path and a target list and returns a TInspection. Its
 * Outcome is Accepted, PassedOver or Failed, with a Reason and, when accepted, a TItemRecord. A
 * parameterised suite runs every fixture kind through the accepting path and compares the record's
 * name parts, kind, size and measurements with known fixture facts. The other tests build scratch
 * files that the inspector should pass over or fail. PassedOver covers missing files and kinds the
 * chosen list does not take. Failed covers files that exist but cannot be measured, cannot be
 * played with the given TInspectOptions, or have a play time out of range.
 */
#include "media/MediaInspection.h"
#include "media/TMidiRenderer.h"
#include "platform/TSwfHeader.h"

#include "MediaTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace media_test;

namespace {

// Sets all three playback flags, so only the file itself can make an inspection fail; the engine
// test starts from here and clears one flag at a time.
TInspectOptions AllPlayable()
{
    TInspectOptions options;
    options.MoviesPlayable = true;
    options.RealPlayable = true;
    options.MidiPlayable = true;
    return options;
}

// One accepted fixture with what its record must hold: Width and Height in pixels (0 for sound),
// and Length in whole seconds, or in frames for Flash.
struct TAcceptCase {
    const char* File;
    TListTarget Target;
    quint8 Kind;
    qint32 Width, Height, Length;
};

// EnsureApplication runs before each case, so the application object exists before InspectFile is
// called.
class InspectAccepted : public ::testing::TestWithParam<TAcceptCase> {
protected:
    void SetUp() override { EnsureApplication(); }
};

TEST_P(InspectAccepted, RecordCarriesTheFileAndItsMeasurements)
{
    const TAcceptCase& c = GetParam();
    const QString path = Fixture(QLatin1String(c.File));
    const TInspection inspection = InspectFile(path, c.Target, AllPlayable());
    ASSERT_EQ(inspection.Outcome, TInspectOutcome::Accepted) << inspection.Reason.toStdString();
    const TItemRecord& r = inspection.Record;
    EXPECT_EQ(r.FileName, path);
    // The caption is the file name up to its first dot, while FileExt is a dot plus the text after
    // the last dot.
    EXPECT_EQ(r.Caption, QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0));
    EXPECT_EQ(r.FileExt, QLatin1Char('.') + QFileInfo(path).suffix());
    EXPECT_EQ(r.Kind, c.Kind);
    // Records for files on disk carry OffsetLocalFile as their offset, and Size is the whole
    // file's byte count.
    EXPECT_EQ(r.Offset, OffsetLocalFile);
    EXPECT_EQ(r.Size, QFileInfo(path).size());
    EXPECT_EQ(r.Width, c.Width);
    EXPECT_EQ(r.Height, c.Height);
    // Lengths are truncated to whole seconds, so the 2.9 s WAV is listed as 2; Flash gives its
    // frame count instead.
    EXPECT_EQ(r.Length, c.Length);
    // An accepted inspection leaves Reason empty; the assert above prints it only when acceptance
    // fails.
    EXPECT_TRUE(inspection.Reason.isEmpty());
}

constexpr auto Media = TListTarget::Media;
constexpr auto Music = TListTarget::Music;

// Fixture facts: clips are 64 x 48 and last 2 s (the WAV 2.9 s); quad.* pictures are
// 48 x 32; zlib.swf is a 640 x 480 movie of 120 frames, listed as 400 x 300.
INSTANTIATE_TEST_SUITE_P(Fixtures, InspectAccepted,
                         ::testing::Values(TAcceptCase{"media/photo.jpg", Media, KindImage, 64, 48, 0},
                                           TAcceptCase{"pictures/quad.gif", Media, KindImage, 48, 32, 0},
                                           TAcceptCase{"pictures/quad.tif", Media, KindImage, 48, 32, 0},
                                           TAcceptCase{"pictures/rgb.psd", Media, KindImage, 48, 32, 0},
                                           TAcceptCase{"swf/zlib.swf", Media, KindFlash, 400, 300, 120},
                                           TAcceptCase{"media/movie.mpg", Media, KindMovie, 64, 48, 2},
                                           TAcceptCase{"media/movie.wmv", Media, KindMovie, 64, 48, 2},
                                           TAcceptCase{"media/movie.asf", Media, KindMovie, 64, 48, 2},
                                           TAcceptCase{"media/movie.avi", Media, KindMovie, 64, 48, 2},
                                           TAcceptCase{"media/movie.mov", Media, KindMovie, 64, 48, 2},
                                           TAcceptCase{"media/movie.rm", Media, KindReal, 64, 48, 2},
                                           TAcceptCase{"media/song.mp3", Music, KindAudio, 0, 0, 2},
                                           TAcceptCase{"media/song.wma", Music, KindAudio, 0, 0, 2},
                                           TAcceptCase{"media/song.wav", Music, KindAudio, 0, 0, 2},
                                           TAcceptCase{"media/song.mid", Music, KindAudio, 0, 0, 2}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "media/photo.jpg" becomes media_photo_jpg.
                             QString name = QLatin1String(info.param.File);
                             return name.replace(QLatin1Char('/'), QLatin1Char('_'))
                                 .replace(QLatin1Char('.'), QLatin1Char('_'))
                                 .toStdString();
                         });

TEST(InspectFile, CaptionStopsAtTheFirstDot)
{
    EnsureApplication();
    TScratch scratch;
    // A name with two dots shows where the caption and the extension are cut: "holiday.final.jpg"
    // gives "holiday" and ".jpg", and the middle part appears in neither.
    const QString path = scratch.Copy(QStringLiteral("media/photo.jpg"), QStringLiteral("holiday.final.jpg"));
    const TInspection inspection = InspectFile(path, Media, AllPlayable());
    ASSERT_EQ(inspection.Outcome, TInspectOutcome::Accepted);
    EXPECT_EQ(inspection.Record.Caption, QStringLiteral("holiday"));
    EXPECT_EQ(inspection.Record.FileExt, QStringLiteral(".jpg"));
    // CaptionOfFile cuts after a backslash as well as after a slash. A name that starts with a dot
    // has an empty caption, and a name with no dot is its own caption.
    EXPECT_EQ(CaptionOfFile(QStringLiteral("C:\\trips\\my.trip.jpg")), QStringLiteral("my"));
    EXPECT_EQ(CaptionOfFile(QStringLiteral("/x/.hidden.jpg")), QString());
    EXPECT_EQ(CaptionOfFile(QStringLiteral("/x/noext")), QStringLiteral("noext"));
}

TEST(InspectFile, KindsTheListDoesNotTakeArePassedOver)
{
    EnsureApplication();
    struct TCase {
        const char* File;
        TListTarget Target;
    };
    // The media list refuses sound here, and the music list refuses pictures, movies and Flash.
    // PNG pictures in either list and a shell script are refused too, and each case still gets a
    // reason.
    const TCase cases[] = {
        {"media/song.mp3", Media},  {"media/song.mid", Media},  {"media/photo.jpg", Music},
        {"media/movie.avi", Music}, {"media/movie.rm", Music},  {"swf/plain.swf", Music},
        {"media/photo.png", Media}, {"media/photo.png", Music}, {"media/make_media.sh", Media},
    };
    for (const TCase& c : cases) {
        const TInspection inspection = InspectFile(Fixture(QLatin1String(c.File)), c.Target, AllPlayable());
        EXPECT_EQ(inspection.Outcome, TInspectOutcome::PassedOver) << c.File;
        EXPECT_FALSE(inspection.Reason.isEmpty()) << c.File;
    }
}

TEST(InspectFile, MissingFileIsPassedOver)
{
    TScratch scratch;
    // A path that does not exist is passed over, not failed, with this exact reason; this test
    // does not set up the application first.
    const TInspection inspection = InspectFile(scratch.Path(QStringLiteral("gone.jpg")), Media, AllPlayable());
    EXPECT_EQ(inspection.Outcome, TInspectOutcome::PassedOver);
    EXPECT_EQ(inspection.Reason, QStringLiteral("file not found"));
}

TEST(InspectFile, FilesThatCannotBeInspectedFail)
{
    EnsureApplication();
    TScratch scratch;
    // Directories named like media files check that a taking extension alone does not make
    // something readable.
    QDir().mkpath(scratch.Path(QStringLiteral("folder.jpg")));
    QDir().mkpath(scratch.Path(QStringLiteral("folder.avi")));
    // Opening a FIFO for reading blocks until a writer opens it, so these pipes also check that
    // inspection ends without one.
    ASSERT_EQ(mkfifo(QFile::encodeName(scratch.Path(QStringLiteral("pipe.mpg"))).constData(), 0600), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(scratch.Path(QStringLiteral("pipe.mp3"))).constData(), 0600), 0);
    const QByteArray text("This is not what its name says it is.\n");
    struct TCase {
        QString Path;
        TListTarget Target;
    };
    // Each path exists and carries an extension its list takes, so these reach Failed rather than
    // the PassedOver of the earlier tests.
    const TCase cases[] = {
        // Zero bytes, of every kind.
        {scratch.Make(QStringLiteral("empty.jpg"), {}), Media},
        {scratch.Make(QStringLiteral("empty.bmp"), {}), Media},
        {scratch.Make(QStringLiteral("empty.swf"), {}), Media},
        {scratch.Make(QStringLiteral("empty.mpg"), {}), Media},
        {scratch.Make(QStringLiteral("empty.rm"), {}), Media},
        {scratch.Make(QStringLiteral("empty.mp3"), {}), Music},
        {scratch.Make(QStringLiteral("empty.mid"), {}), Music},
        // Content that does not match the extension.
        {scratch.Make(QStringLiteral("text.jpg"), text), Media},
        {scratch.Make(QStringLiteral("text.swf"), text), Media},
        {scratch.Make(QStringLiteral("text.wmv"), text), Media},
        {scratch.Make(QStringLiteral("text.ram"), text), Media},
        {scratch.Make(QStringLiteral("text.wav"), text), Music},
        {scratch.Copy(QStringLiteral("media/photo.jpg"), QStringLiteral("picture.avi")), Media},
        {scratch.Copy(QStringLiteral("media/movie.avi"), QStringLiteral("movie.gif")), Media},
        {scratch.Copy(QStringLiteral("media/song.wav"), QStringLiteral("song.swf")), Media},
        {scratch.Make(QStringLiteral("header-only.mid"), QByteArray("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14)), Music},
        // Folders and pipes named like files.
        {scratch.Path(QStringLiteral("folder.jpg")), Media},
        {scratch.Path(QStringLiteral("folder.avi")), Media},
        {scratch.Path(QStringLiteral("pipe.mpg")), Media},
        {scratch.Path(QStringLiteral("pipe.mp3")), Music},
    };
    for (const TCase& c : cases) {
        const TInspection inspection = InspectFile(c.Path, c.Target, AllPlayable());
        EXPECT_EQ(inspection.Outcome, TInspectOutcome::Failed) << c.Path.toStdString();
        EXPECT_FALSE(inspection.Reason.isEmpty()) << c.Path.toStdString();
    }
}

TEST(InspectFile, UnreadableFileFails)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not stop the superuser";
    TScratch scratch;
    const QString path = scratch.Copy(QStringLiteral("media/movie.avi"), QStringLiteral("locked.avi"));
    // Mode 0 removes every permission, so the file is still found but cannot be opened by an
    // ordinary user; the expected reason text marks that case.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0), 0);
    const TInspection inspection = InspectFile(path, Media, AllPlayable());
    EXPECT_EQ(inspection.Outcome, TInspectOutcome::Failed);
    EXPECT_TRUE(inspection.Reason.contains(QLatin1String("cannot be read"))) << inspection.Reason.toStdString();
}

TEST(InspectFile, KindsThePlaybackEngineCannotPlayFail)
{
    EnsureApplication();
    struct TCase {
        const char* File;
        TListTarget Target;
        // A pointer to the TInspectOptions flag each case clears, so one loop can switch off a
        // different engine each time.
        bool TInspectOptions::*Missing;
    };
    const TCase cases[] = {
        {"media/movie.avi", Media, &TInspectOptions::MoviesPlayable},
        {"media/song.mp3", Music, &TInspectOptions::MoviesPlayable},
        {"media/movie.rm", Media, &TInspectOptions::RealPlayable},
        {"media/song.mid", Music, &TInspectOptions::MidiPlayable},
    };
    for (const TCase& c : cases) {
        TInspectOptions options = AllPlayable();
        // An MP3 fails when MoviesPlayable is off, so sound other than MIDI depends on the same
        // flag as movies, while RealMedia and MIDI each have their own.
        options.*c.Missing = false;
        const TInspection inspection = InspectFile(Fixture(QLatin1String(c.File)), c.Target, options);
        EXPECT_EQ(inspection.Outcome, TInspectOutcome::Failed) << c.File;
    }
    // Pictures and Flash do not need the engine.
    TInspectOptions none;
    EXPECT_EQ(InspectFile(Fixture(QStringLiteral("media/photo.jpg")), Media, none).Outcome, TInspectOutcome::Accepted);
    EXPECT_EQ(InspectFile(Fixture(QStringLiteral("swf/plain.swf")), Media, none).Outcome, TInspectOutcome::Accepted);
}

TEST(InspectFile, PlayTimesOutsideOneSecondToTheRecordLimitFail)
{
    EnsureApplication();
    TScratch scratch;
    // Less than a second of sound: 4,000 samples at 8,000 a second.
    QByteArray shortWav = ReadAll(Fixture(QStringLiteral("media/song.wav"))).left(44 + 4000);
    // Patching the canonical 44-byte header matches the cut file. The data chunk size at offset 40
    // becomes 4,000, and the RIFF size at offset 4 becomes 36 plus that. This gives 0.5 s, under
    // the one-second floor.
    PutLe32(shortWav, 40, 4000);
    PutLe32(shortWav, 4, 36 + 4000);
    // Stream headers declaring more seconds than a record holds: 0x90000000 frames of 1 s.
    const QString longAvi =
        scratch.Copy(QStringLiteral("media/movie.avi"), QStringLiteral("long.avi"), [](QByteArray& avi) {
            // Every "strh" is patched, and searching resumes four bytes on so the same match is
            // not found twice; the offsets are those named above SetAviStreamTiming in the probe
            // tests.
            for (qsizetype at = avi.indexOf("strh"); at >= 0; at = avi.indexOf("strh", at + 4)) {
                PutLe32(avi, at + 28, 1);
                PutLe32(avi, at + 32, 1);
                // With scale and rate both 1 the length counts seconds: 2,415,919,104, more than a
                // signed 32-bit count holds.
                PutLe32(avi, at + 40, 0x90000000u);
            }
        });
    const QString cases[] = {scratch.Make(QStringLiteral("short.wav"), shortWav), longAvi};
    for (const QString& path : cases) {
        const TInspection inspection =
            InspectFile(path, path.endsWith(QLatin1String(".wav")) ? Music : Media, AllPlayable());
        EXPECT_EQ(inspection.Outcome, TInspectOutcome::Failed) << path.toStdString();
        EXPECT_FALSE(inspection.Reason.isEmpty());
    }
}

TEST(InspectFile, MidiContentIsRecognisedWhateverTheExtension)
{
    EnsureApplication();
    TScratch scratch;
    const QString path = scratch.Copy(QStringLiteral("media/song.mid"), QStringLiteral("really-midi.mp3"));
    const TInspection inspection = InspectFile(path, Music, AllPlayable());
    ASSERT_EQ(inspection.Outcome, TInspectOutcome::Accepted) << inspection.Reason.toStdString();
    // song.mid lasts 2.5 s, truncated to a Length of 2 whole seconds.
    EXPECT_EQ(inspection.Record.Length, 2);
}

}  // namespace
