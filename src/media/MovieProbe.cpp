/*
 * Reads a media container's header through FFmpeg and reports its format, video size, whether it
 * has video and audio, and its play time. ProbeMovie opens the input and takes the facts from the
 * header alone. Only when those facts are incomplete does it ask for stream information and take
 * the facts again. ProbeMovieFile opens the file at path as the source.
 */
#include "media/MovieProbe.h"

#include "media/TMediaSource.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace {

// The main video stream: the first one that is not a cover picture.
const AVStream* MainVideo(const AVFormatContext* context)
{
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        // Streams marked as attached pictures, such as cover art, are skipped, so a sound file
        // with a cover still counts as having no video.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return stream;
    }
    return nullptr;
}

qint64 Duration_us(const AVFormatContext* context)
{
    // The container duration is already in AV_TIME_BASE units (microseconds). Otherwise the
    // longest stream duration is rescaled, for example 90,000 ticks at 1/90,000 gives 1,000,000
    // µs. A result of -1 means no duration was usable.
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        return context->duration;
    qint64 longest = -1;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0 || stream->time_base.num <= 0 ||
            stream->time_base.den <= 0)
            continue;
        longest = std::max<qint64>(longest, av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q));
    }
    return longest;
}

TMovieFacts FactsOf(const AVFormatContext* context)
{
    TMovieFacts facts;
    facts.Format = QString::fromLatin1(context->iformat->name);
    if (const AVStream* video = MainVideo(context)) {
        facts.HasVideo = true;
        // Negative sizes in the codec parameters become 0.
        facts.Width = std::max(0, video->codecpar->width);
        facts.Height = std::max(0, video->codecpar->height);
    }
    for (unsigned i = 0; i < context->nb_streams; ++i)
        facts.HasAudio |= context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    facts.Duration_us = Duration_us(context);
    return facts;
}

// True when the header alone told every stream's codec, the video's size and a play time.
bool HeaderComplete(const AVFormatContext* context, const TMovieFacts& facts)
{
    // AVFMTCTX_NOHEADER means streams may be added after the header, so in that case the header
    // cannot be complete.
    if (context->ctx_flags & AVFMTCTX_NOHEADER || context->nb_streams == 0 || facts.Duration_us <= 0)
        return false;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (context->streams[i]->codecpar->codec_id == AV_CODEC_ID_NONE)
            return false;
    }
    return !facts.HasVideo || (facts.Width > 0 && facts.Height > 0);
}

}  // namespace

TProbeResult ProbeMovie(TMediaSource& source, const TProbeLimits& limits, const std::atomic<bool>* cancel)
{
    TProbeResult result;
    TFfmpegInput input(source, limits, cancel);
    result.Status = input.Open();
    if (result.Status == TProbeStatus::Ok) {
        result.Facts = FactsOf(input.Context());
        // The further stream-information step is skipped when the header already gave everything
        // HeaderComplete requires.
        if (!HeaderComplete(input.Context(), result.Facts)) {
            result.Status = input.FindStreamInfo();
            if (result.Status == TProbeStatus::Ok)
                result.Facts = FactsOf(input.Context());
        }
    }
    if (result.Status != TProbeStatus::Ok)
        result.Reason = input.Reason();
    return result;
}

TProbeResult ProbeMovieFile(const QString& path, const TProbeLimits& limits, const std::atomic<bool>* cancel)
{
    QString error;
    auto source = TFileRangeSource::Open(path, 0, -1, &error);
    if (!source) {
        TProbeResult result;
        result.Status = TProbeStatus::Unreadable;
        result.Reason = error;
        return result;
    }
    return ProbeMovie(*source, limits, cancel);
}
