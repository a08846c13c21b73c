/*
 * Checks the movie probe, which reads a TMediaSource or a file path and returns a TProbeResult.
 * The result holds a status, a reason and facts such as container format, streams, frame size and
 * duration in microseconds. Fixture clips cover each container. Two in-memory sources simulate
 * read failures and an endless, unseekable stream that only the time limit in TProbeLimits or a
 * cancel flag can stop. Patched AVI and WAV headers test durations that overflow or disagree with
 * the file's size, and TFileRangeSource lets the probe see one byte range of a bigger file as a
 * whole source.
 */
#include "media/MovieProbe.h"
#include "media/TMediaSource.h"

#include "MediaTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <thread>

using namespace media_test;

namespace {

struct TClipCase {
    const char* File;
    const char* Format;  // FFmpeg's container name begins so
    bool Video;
    // Expected play time in whole seconds, Duration_us truncated, so the 2.9 s WAV counts as 2.
    qint64 WholeSeconds;
};

// The fixture script makes 64 x 48 clips of two seconds and a 2.9-second WAV.
class ProbeClips : public ::testing::TestWithParam<TClipCase> {};

TEST_P(ProbeClips, GivesFrameSizeAndPlayTime)
{
    const TClipCase& c = GetParam();
    const TProbeResult result = ProbeMovieFile(Fixture(QStringLiteral("media/") + QLatin1String(c.File)), {});
    ASSERT_EQ(result.Status, TProbeStatus::Ok) << result.Reason.toStdString();
    EXPECT_TRUE(result.Facts.Format.startsWith(QLatin1String(c.Format))) << result.Facts.Format.toStdString();
    EXPECT_EQ(result.Facts.HasVideo, c.Video);
    EXPECT_TRUE(result.Facts.HasAudio);
    // Audio-only files report a frame size of 0 x 0.
    EXPECT_EQ(result.Facts.Width, c.Video ? 64 : 0);
    EXPECT_EQ(result.Facts.Height, c.Video ? 48 : 0);
    EXPECT_EQ(result.Facts.Duration_us / 1'000'000, c.WholeSeconds) << result.Facts.Duration_us;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ProbeClips,
    ::testing::Values(TClipCase{"movie.mpg", "mpeg", true, 2}, TClipCase{"movie.wmv", "asf", true, 2},
                      TClipCase{"movie.asf", "asf", true, 2}, TClipCase{"movie.avi", "avi", true, 2},
                      TClipCase{"movie.mov", "mov", true, 2}, TClipCase{"movie.rm", "rm", true, 2},
                      TClipCase{"song.mp3", "mp3", false, 2}, TClipCase{"song.wma", "asf", false, 2},
                      TClipCase{"song.wav", "wav", false, 2}),
    [](const auto& info) {
        QString name = QLatin1String(info.param.File);
        return name.replace(QLatin1Char('.'), QLatin1Char('_')).toStdString();
    });

TEST(ProbeMovie, FractionOfASecondIsKeptInMicroseconds)
{
    // 23,200 one-byte samples at 8,000 a second.
    const TProbeResult result = ProbeMovieFile(Fixture(QStringLiteral("media/song.wav")), {});
    ASSERT_EQ(result.Status, TProbeStatus::Ok);
    // 23,200 samples at 8,000 a second is 2,900,000 microseconds, kept whole rather than cut to
    // seconds.
    EXPECT_EQ(result.Facts.Duration_us, 23200LL * 1'000'000 / 8000);
}

// A source that reads from memory and can be told to fail or to crawl.
class TMemorySource : public TMediaSource {
public:
    explicit TMemorySource(QByteArray bytes, QString name)
        : m_bytes(std::move(bytes))
        , m_name(std::move(name))
    {}
    // Once the position reaches FailAt every read returns -1, and a FailAt of -1 turns failing
    // off; at the end of the data a read returns 0.
    qint64 Read(char* data, qint64 maxBytes) override
    {
        if (FailAt >= 0 && m_pos >= FailAt)
            return -1;
        const qint64 n = std::min(maxBytes, qint64(m_bytes.size()) - m_pos);
        memcpy(data, m_bytes.constData() + m_pos, size_t(std::max<qint64>(n, 0)));
        m_pos += std::max<qint64>(n, 0);
        return std::max<qint64>(n, 0);
    }
    bool Seek(qint64 position) override
    {
        // Seeking to exactly the end is allowed; past it or before the start is not.
        if (position < 0 || position > m_bytes.size())
            return false;
        m_pos = position;
        return true;
    }
    qint64 Size() const override { return m_bytes.size(); }
    QString NameHint() const override { return m_name; }
    qint64 FailAt = -1;

private:
    QByteArray m_bytes;
    QString m_name;
    qint64 m_pos = 0;
};

// An endless stream of MPEG audio frames that never says its size and hands out a few
// bytes at a time, slowly: only a time limit or a cancel ends the reading.
class TEndlessSource : public TMediaSource {
public:
    TEndlessSource()
    {
        const QByteArray song = ReadAll(Fixture(QStringLiteral("media/song.mp3")));
        // The first frame header of the fixture and the frame after it.
        const qsizetype first = song.indexOf("\xFF\xF3");
        // Ninety-six bytes from the first sync pair are repeated without end, so the probe sees
        // the same frames over and over.
        m_frame = song.mid(first, 96);
    }
    qint64 Read(char* data, qint64 maxBytes) override
    {
        // Each read waits 2 ms and returns at most 16 bytes. At that pace, 64 MiB would take
        // 4,194,304 reads, over two hours.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const qint64 n = std::min<qint64>(maxBytes, 16);
        for (qint64 i = 0; i < n; ++i)
            data[i] = m_frame.at(qsizetype((m_pos + i) % m_frame.size()));
        m_pos += n;
        ++Reads;
        return n;
    }
    // No seek and a size of -1 give the probe an unknown length and no way to jump ahead.
    bool Seek(qint64) override { return false; }
    qint64 Size() const override { return -1; }
    QString NameHint() const override { return QStringLiteral("endless.mpg"); }
    // Atomic because the canceller thread polls it while the probe reads.
    std::atomic<int> Reads{0};

private:
    QByteArray m_frame;
    qint64 m_pos = 0;
};

TEST(ProbeMovie, NonMediaBytesAreRefused)
{
    struct TCase {
        const char* Name;
        QByteArray Bytes;
    };
    // Every name hint carries a media extension, yet each case must come back NotMedia. MIDI bytes
    // are refused here even though InspectFile accepts a MIDI file named .mp3.
    const TCase cases[] = {
        {"empty.mpg", QByteArray()},
        {"text.avi", QByteArray("This is a plain text file, not a movie at all.\n").repeated(50)},
        {"zeros.wmv", QByteArray(64 * 1024, '\0')},
        // A picture is not one of the allowed container formats, whatever its name.
        {"picture.mpg", ReadAll(Fixture(QStringLiteral("media/photo.jpg")))},
        {"midi.mp3", ReadAll(Fixture(QStringLiteral("media/song.mid")))},
    };
    for (const TCase& c : cases) {
        TMemorySource source(c.Bytes, QLatin1String(c.Name));
        const TProbeResult result = ProbeMovie(source, {});
        EXPECT_EQ(result.Status, TProbeStatus::NotMedia) << c.Name;
        EXPECT_FALSE(result.Reason.isEmpty()) << c.Name;
    }
}

TEST(ProbeMovie, ReadErrorIsReported)
{
    TMemorySource source(ReadAll(Fixture(QStringLiteral("media/movie.avi"))), QStringLiteral("movie.avi"));
    // Failing from the first read gives Unreadable, which is kept apart from NotMedia for bytes
    // that were read but not recognised.
    source.FailAt = 0;
    const TProbeResult result = ProbeMovie(source, {});
    EXPECT_EQ(result.Status, TProbeStatus::Unreadable) << result.Reason.toStdString();
}

TEST(ProbeMovie, MissingFileAndFolderAreUnreadable)
{
    TScratch scratch;
    QDir().mkpath(scratch.Path(QStringLiteral("folder.avi")));
    // InspectFile passes a missing file over and fails a folder, but the probe calls both
    // Unreadable.
    for (const QString& path :
         {scratch.Path(QStringLiteral("missing.avi")), scratch.Path(QStringLiteral("folder.avi"))}) {
        const TProbeResult result = ProbeMovieFile(path, {});
        EXPECT_EQ(result.Status, TProbeStatus::Unreadable) << path.toStdString();
    }
}

TEST(ProbeMovie, EndlessStreamStopsAtTheTimeLimit)
{
    TEndlessSource source;
    TProbeLimits limits;
    // The byte and analysis limits are set far beyond what the stream can supply in time, so the
    // 300 ms limit is the only way out.
    limits.ProbeBytes = 64 << 20;
    limits.AnalyzeDuration_us = 3600LL * 1'000'000;
    limits.TimeLimit_ms = 300;
    const TProbeResult result = ProbeMovie(source, limits);
    EXPECT_EQ(result.Status, TProbeStatus::TimedOut) << result.Reason.toStdString();
    // At least one read shows the probe was reading before the limit stopped it.
    EXPECT_GT(source.Reads.load(), 0);
}

TEST(ProbeMovie, CancelStopsAnEndlessStream)
{
    TEndlessSource source;
    TProbeLimits limits;
    limits.ProbeBytes = 64 << 20;
    limits.AnalyzeDuration_us = 3600LL * 1'000'000;
    limits.TimeLimit_ms = 3600 * 1000;
    std::atomic<bool> cancel{false};
    // Cancels after 20 reads, about 40 ms in, while the hour-long time limit is still far away.
    std::thread canceller([&] {
        while (source.Reads.load() < 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cancel.store(true);
    });
    const TProbeResult result = ProbeMovie(source, limits, &cancel);
    // The thread is joined before the check, so it never outlives the source it polls.
    canceller.join();
    EXPECT_EQ(result.Status, TProbeStatus::Cancelled) << result.Reason.toStdString();
}

// AVI stream headers: dwScale at +28, dwRate at +32 and dwLength at +40 from "strh".
void SetAviStreamTiming(QByteArray& avi, quint32 scale, quint32 rate, quint32 length)
{
    // Every stream header is rewritten, searching on from four bytes past each match; each
    // declares a play time of length times scale over rate seconds.
    for (qsizetype at = avi.indexOf("strh"); at >= 0; at = avi.indexOf("strh", at + 4)) {
        PutLe32(avi, at + 28, scale);
        PutLe32(avi, at + 32, rate);
        PutLe32(avi, at + 40, length);
    }
}

TEST(ProbeMovie, HugeDeclaredDurationIsReadFromTheHeaderWithoutReadingOn)
{
    TScratch scratch;
    // 2,415,919,104 seconds: more than a 32-bit count of seconds holds.
    const QString path = scratch.Copy(QStringLiteral("media/movie.avi"), QStringLiteral("long.avi"),
                                      [](QByteArray& avi) { SetAviStreamTiming(avi, 1, 1, 0x90000000u); });
    const TProbeResult result = ProbeMovieFile(path, {});
    ASSERT_EQ(result.Status, TProbeStatus::Ok) << result.Reason.toStdString();
    // The header's seconds come back exactly, since a 64-bit microsecond count holds about 2.4e15
    // with room to spare.
    EXPECT_EQ(result.Facts.Duration_us / 1'000'000, qint64(0x90000000u));
}

TEST(ProbeMovie, DurationBeyondAnyClockIsUnknown)
{
    TScratch scratch;
    const QString path = scratch.Copy(QStringLiteral("media/movie.avi"), QStringLiteral("endless.avi"),
                                      [](QByteArray& avi) { SetAviStreamTiming(avi, 0x7FFFFFFF, 1, 0x7FFFFFFF); });
    const TProbeResult result = ProbeMovieFile(path, {});
    ASSERT_EQ(result.Status, TProbeStatus::Ok) << result.Reason.toStdString();
    EXPECT_LT(result.Facts.Duration_us, 0);
}

TEST(ProbeMovie, WaveDeclaringMoreDataThanItHoldsIsTimedByItsSize)
{
    TScratch scratch;
    const QString path =
        scratch.Copy(QStringLiteral("media/song.wav"), QStringLiteral("huge.wav"), [](QByteArray& wav) {
            // The RIFF and data sizes claim almost 4 GiB, yet the expected time is that of the
            // 23,200 bytes actually present, 2.9 s.
            PutLe32(wav, 4, 0xFFFFFFF8u);
            PutLe32(wav, 40, 0xFFFFFFF0u);
        });
    const TProbeResult result = ProbeMovieFile(path, {});
    ASSERT_EQ(result.Status, TProbeStatus::Ok) << result.Reason.toStdString();
    EXPECT_EQ(result.Facts.Duration_us, 23200LL * 1'000'000 / 8000);
}

TEST(ProbeMovie, ByteRangeOfABiggerFileIsProbedAlone)
{
    TScratch scratch;
    const QByteArray movie = ReadAll(Fixture(QStringLiteral("media/movie.rm")));
    const QByteArray before = ReadAll(Fixture(QStringLiteral("media/movie.avi")));
    // The clip sits between two copies of the AVI, so a read outside the range would find AVI
    // bytes instead.
    const QString pack = scratch.Make(QStringLiteral("pack.bin"), before + movie + before);
    QString error;
    auto source = TFileRangeSource::Open(pack, before.size(), movie.size(), &error);
    ASSERT_TRUE(source) << error.toStdString();
    // The range has no file name of its own, so the hint supplies an extension.
    source->SetNameHint(QStringLiteral("item.rm"));
    const TProbeResult result = ProbeMovie(*source, {});
    ASSERT_EQ(result.Status, TProbeStatus::Ok) << result.Reason.toStdString();
    EXPECT_EQ(result.Facts.Format, QStringLiteral("rm"));
    EXPECT_EQ(result.Facts.Width, 64);
}

TEST(FileRangeSource, RangeOutsideTheFileIsRefused)
{
    const QString path = Fixture(QStringLiteral("media/song.mid"));
    const qint64 size = QFileInfo(path).size();
    QString error;
    // Ranges are refused when they start past the end, run one byte past it (10 plus size minus 9)
    // or start below zero.
    EXPECT_FALSE(TFileRangeSource::Open(path, size + 1, 0, &error));
    EXPECT_TRUE(error.contains(QLatin1String("outside"))) << error.toStdString();
    EXPECT_FALSE(TFileRangeSource::Open(path, 10, size - 9, &error));
    EXPECT_FALSE(TFileRangeSource::Open(path, -1, 4, &error));
    auto whole = TFileRangeSource::Open(path, 10, size - 10, &error);
    ASSERT_TRUE(whole);
    char buffer[256];
    // One read returns the whole range, so this needs the fixture to be at most 266 bytes; the
    // next read returns 0 at the range's end.
    EXPECT_EQ(whole->Read(buffer, sizeof buffer), size - 10);
    EXPECT_EQ(whole->Read(buffer, sizeof buffer), 0);
    // Seek positions count from the range start; its end can be reached, one byte more cannot.
    EXPECT_TRUE(whole->Seek(size - 10));
    EXPECT_FALSE(whole->Seek(size - 9));
}

}  // namespace
