#pragma once
// The facts inspection needs about a movie or sound file: frame size and play time, read
// with FFmpeg within the limits of TProbeLimits.

#include "media/TFfmpegInput.h"

#include <QString>

#include <atomic>

class TMediaSource;

struct TMovieFacts {
    int Width = 0;  // frame size of the main video stream; 0 x 0 without video
    int Height = 0;
    qint64 Duration_us = -1;  // play time in microseconds; -1 when it cannot be told
    bool HasVideo = false;
    bool HasAudio = false;
    QString Format;  // FFmpeg's name of the container format
};

struct TProbeResult {
    TProbeStatus Status = TProbeStatus::NotMedia;
    TMovieFacts Facts;
    QString Reason;  // one line when Status is not Ok
};

// Reads the container header and, when it leaves the frame size or the play time open,
// as many packets as the limits allow. The play time is the container's, or else the
// longest stream's.
TProbeResult ProbeMovie(TMediaSource& source, const TProbeLimits& limits, const std::atomic<bool>* cancel = nullptr);
// The same for a whole file; a missing or unreadable file gives Unreadable.
TProbeResult ProbeMovieFile(const QString& path, const TProbeLimits& limits, const std::atomic<bool>* cancel = nullptr);
