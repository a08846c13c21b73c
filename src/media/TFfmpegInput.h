#pragma once
// A container opened with FFmpeg's libavformat over a TMediaSource, with every FFmpeg
// handle owned here. Reading is bounded: a byte budget and an analysis duration for
// probing, and a stop check (caller's cancel flag, wall-clock time limit) that FFmpeg
// polls and that every read honours. Nested opens (playlists, references to other files
// or addresses) are refused, and only the container formats of movies and sound files are
// allowed, so a file's content cannot make FFmpeg reach anything but the source.

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

struct AVFormatContext;
struct AVIOContext;
class TMediaSource;

struct TProbeLimits {
    qint64 ProbeBytes = 1 << 20;            // bytes read to recognise the format and its streams
    qint64 AnalyzeDuration_us = 1'000'000;  // play time read to learn the streams' parameters
    int TimeLimit_ms = 5000;                // wall-clock limit for one source
};

enum class TProbeStatus {
    Ok,
    NotMedia,    // no allowed container format recognised, or its header is damaged
    Unreadable,  // the source failed to read
    TimedOut,    // the time limit passed
    Cancelled,   // the caller's cancel flag was set
};

class TFfmpegInput {
public:
    // source and cancel (may be null) are not owned and must outlive the object. The time
    // limit starts now.
    TFfmpegInput(TMediaSource& source, const TProbeLimits& limits, const std::atomic<bool>* cancel);
    ~TFfmpegInput();
    TFfmpegInput(const TFfmpegInput&) = delete;
    TFfmpegInput& operator=(const TFfmpegInput&) = delete;

    // Recognises the format and reads the container header.
    TProbeStatus Open();
    // Reads packets (within the limits) until every stream's parameters are known, and
    // estimates the duration when the header did not give it.
    TProbeStatus FindStreamInfo();

    // The open container; null before a successful Open.
    AVFormatContext* Context() const { return m_context; }
    // One line about the last failure.
    const QString& Reason() const { return m_reason; }

    // The container formats accepted (FFmpeg demuxer names, comma-separated).
    static const char* AllowedFormats();

private:
    static int Interrupt(void* opaque);
    static int ReadPacket(void* opaque, unsigned char* buffer, int size);
    static int64_t SeekPacket(void* opaque, int64_t offset, int whence);
    bool ShouldStop();
    TProbeStatus Fail(int error, const char* during);

    TMediaSource& m_source;
    TProbeLimits m_limits;
    const std::atomic<bool>* m_cancel;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_timedOut = false;
    bool m_cancelled = false;
    bool m_readFailed = false;
    qint64 m_position = 0;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_context = nullptr;
    QString m_reason;
};
