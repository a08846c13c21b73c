/*
 * Runs libavformat over a TMediaSource through custom I/O. Open allocates an AVIO context whose
 * read and seek callbacks call the source, sets the probing limits, the interrupt callback, the
 * format whitelist and a refusing io_open, and then opens the input; FindStreamInfo reads packets
 * after that. ShouldStop is polled by FFmpeg through Interrupt and by every read and seek, and it
 * latches the cancel and timeout flags. Fail checks those flags before the FFmpeg error, so a stop
 * is reported as cancelled or timed out rather than as not media.
 */
#include "media/TFfmpegInput.h"

#include "media/TMediaSource.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <new>

namespace {

constexpr int kIoBufferBytes = 32 * 1024;

// Any nested open (a playlist entry, a QuickTime reference, an HLS segment) is refused.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    // Any error code makes FFmpeg fail the nested open.
    return AVERROR(EPERM);
}

QString ErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// "input.ext" with the source's extension, letters and digits only: enough for FFmpeg's
// extension-based probing, and nothing it could take for a protocol or a path.
QByteArray ProbeName(const QString& hint)
{
    // Example: "Clip.MP4" gives "input.mp4"; with no suffix, or more than 8 kept characters, the
    // name stays "input".
    QByteArray name("input");
    const QString suffix = QFileInfo(hint).suffix().toLower();
    QByteArray ext;
    for (QChar c : suffix) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            ext.append(char(c.unicode()));
    }
    if (!ext.isEmpty() && ext.size() <= 8)
        name += '.' + ext;
    return name;
}

}  // namespace

const char* TFfmpegInput::AllowedFormats()
{
    return "mpeg,mpegts,mpegvideo,m4v,asf,avi,mov,rm,mp3,wav,w64,xwma,aiff,au,sami,aac,ac3,flac,ogg,matroska,flv,"
           "h264,hevc";
}

TFfmpegInput::TFfmpegInput(TMediaSource& source, const TProbeLimits& limits, const std::atomic<bool>* cancel)
    : m_source(source)
    , m_limits(limits)
    , m_cancel(cancel)
    , m_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.TimeLimit_ms))
{
    // The program keeps no log; FFmpeg's remarks about odd files are not shown either.
    static std::once_flag quiet;
    // The log level is process-wide in FFmpeg, and it is set only once.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
}

TFfmpegInput::~TFfmpegInput()
{
    // The container first: it may still read while closing.
    if (m_context)
        avformat_close_input(&m_context);
    if (m_io) {
        // The buffer is freed through the context's own field, because FFmpeg may replace the
        // buffer it was given.
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
}

bool TFfmpegInput::ShouldStop()
{
    // The flags stay set once set; cancellation is checked before the deadline.
    if (m_cancel && m_cancel->load(std::memory_order_relaxed))
        m_cancelled = true;
    else if (std::chrono::steady_clock::now() >= m_deadline)
        m_timedOut = true;
    return m_cancelled || m_timedOut;
}

int TFfmpegInput::Interrupt(void* opaque)
{
    // A non-zero value makes FFmpeg abort the blocking operation.
    return static_cast<TFfmpegInput*>(opaque)->ShouldStop() ? 1 : 0;
}

int TFfmpegInput::ReadPacket(void* opaque, unsigned char* buffer, int size)
{
    auto* self = static_cast<TFfmpegInput*>(opaque);
    if (self->ShouldStop())
        return AVERROR_EXIT;
    const qint64 got = self->m_source.Read(reinterpret_cast<char*>(buffer), size);
    // A negative result marks a read failure, which Fail reports as Unreadable; zero is the end of
    // the data.
    if (got < 0) {
        self->m_readFailed = true;
        return AVERROR(EIO);
    }
    if (got == 0)
        return AVERROR_EOF;
    // The offset is tracked here because SEEK_CUR needs it and the source is never asked for its
    // position.
    self->m_position += got;
    return int(got);
}

int64_t TFfmpegInput::SeekPacket(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<TFfmpegInput*>(opaque);
    const qint64 size = self->m_source.Size();
    // AVSEEK_SIZE asks only for the size; an unknown size cannot be given.
    if (whence & AVSEEK_SIZE)
        return size >= 0 ? size : AVERROR(ENOSYS);
    qint64 target = 0;
    // The AVSEEK_FORCE bit is stripped. Example: SEEK_CUR at position 4096 with offset -96 seeks
    // to 4000.
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = self->m_position + offset;
        break;
    case SEEK_END:
        if (size < 0)
            return AVERROR(ENOSYS);
        target = size + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (self->ShouldStop())
        return AVERROR_EXIT;
    if (!self->m_source.Seek(target))
        return AVERROR(EIO);
    self->m_position = target;
    return target;
}

TProbeStatus TFfmpegInput::Fail(int error, const char* during)
{
    // Order of causes: cancelled, timed out, read failure, and only then the step name with
    // FFmpeg's message.
    if (m_cancelled) {
        m_reason = QStringLiteral("cancelled");
        return TProbeStatus::Cancelled;
    }
    if (m_timedOut) {
        m_reason = QStringLiteral("not recognised within %1 ms").arg(m_limits.TimeLimit_ms);
        return TProbeStatus::TimedOut;
    }
    if (m_readFailed) {
        m_reason = QStringLiteral("read error");
        return TProbeStatus::Unreadable;
    }
    m_reason = QStringLiteral("%1 (%2)").arg(QLatin1String(during), ErrorText(error));
    return TProbeStatus::NotMedia;
}

TProbeStatus TFfmpegInput::Open()
{
    // A second Open does nothing and succeeds.
    if (m_context)
        return TProbeStatus::Ok;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (!buffer)
        throw std::bad_alloc();
    // A source with an unknown size gets no seek callback, so FFmpeg can only read it forward.
    const bool seekable = m_source.Size() >= 0;
    m_io = avio_alloc_context(buffer, kIoBufferBytes, 0, this, &TFfmpegInput::ReadPacket, nullptr,
                              seekable ? &TFfmpegInput::SeekPacket : nullptr);
    if (!m_io) {
        av_free(buffer);
        throw std::bad_alloc();
    }
    AVFormatContext* context = avformat_alloc_context();
    // m_io is already stored here, so the destructor frees it when this throws.
    if (!context)
        throw std::bad_alloc();
    context->pb = m_io;
    // With custom I/O, avformat_close_input leaves pb alone; the destructor frees it.
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    context->interrupt_callback.callback = &TFfmpegInput::Interrupt;
    context->interrupt_callback.opaque = this;
    context->probesize = m_limits.ProbeBytes;
    context->max_analyze_duration = m_limits.AnalyzeDuration_us;
    // Format detection reads at most 1 MiB even when ProbeBytes is larger (4 MiB still gives 1
    // MiB), which also keeps the int cast in range.
    context->format_probesize = int(std::min<qint64>(m_limits.ProbeBytes, 1 << 20));
    context->io_open = &RefuseNestedOpen;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", AllowedFormats(), 0);
    // Since pb is set, the name is only a hint for extension-based probing; no file is opened by
    // it.
    const QByteArray name = ProbeName(m_source.NameHint());
    // On failure FFmpeg frees the context (not our I/O context).
    const int result = avformat_open_input(&context, name.constData(), nullptr, &options);
    av_dict_free(&options);
    // m_context stays null after a failure, so the destructor closes nothing.
    if (result < 0)
        return Fail(result, "not a movie or sound file");
    m_context = context;
    return TProbeStatus::Ok;
}

TProbeStatus TFfmpegInput::FindStreamInfo()
{
    if (!m_context)
        return TProbeStatus::NotMedia;
    const int result = avformat_find_stream_info(m_context, nullptr);
    // A stop flag set during the pass makes it fail even when the result is not negative.
    if (result < 0 || m_cancelled || m_timedOut)
        return Fail(result, "damaged streams");
    return TProbeStatus::Ok;
}
