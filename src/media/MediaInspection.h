#pragma once
// Inspection of one file for the media list or the music list: the record it becomes,
// with its size, kind and measurements, or why it is left out. Shared by the inspection
// thread and the command line.

#include "media/TFfmpegInput.h"
#include "model/TItemList.h"

#include <QString>
#include <QStringList>

#include <atomic>

// Which list the files go to: the media list takes pictures, Flash, movies and RealMedia;
// the music list takes sound files.
enum class TListTarget { Media, Music };

struct TInspectOptions {
    // What the playback engine can play; a movie, sound or RealMedia file it cannot play
    // is not measured and is left out.
    bool MoviesPlayable = false;  // movies and sound files (kinds 3 and 5)
    bool RealPlayable = false;    // RealMedia (kind 4)
    bool MidiPlayable = false;    // MIDI sound files
    TProbeLimits Limits;

    // The process-wide availability flags (MediaPlayerAvailable, RealPlayerAvailable) and
    // whether MIDI can be synthesised.
    static TInspectOptions FromProcessFlags();
};

enum class TInspectOutcome {
    Accepted,    // Record is complete
    PassedOver,  // missing file, or a kind the list does not take: still counted as handled
    Failed,      // the file could not be inspected
};

struct TInspection {
    TInspectOutcome Outcome = TInspectOutcome::Failed;
    TItemRecord Record;
    QString Reason;  // one line when not accepted
};

// The caption of a file: its name without the folder, cut before the first dot.
QString CaptionOfFile(const QString& path);

// Whether the target list takes files of this media kind.
bool ListTakesKind(TListTarget target, quint8 kind);

// The files that dropped paths stand for: a file stands for itself; a folder for the files
// directly inside it (hidden ones aside) that the target list takes, in name order.
// Subfolders and unreadable folders give nothing.
QStringList FilesForList(const QStringList& paths, TListTarget target);

// Inspects path for the target list. cancel (may be null) stops a long measurement; the
// file is then Failed. Never throws for bad files.
TInspection InspectFile(const QString& path, TListTarget target, const TInspectOptions& options,
                        const std::atomic<bool>* cancel = nullptr);
