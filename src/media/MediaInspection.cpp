/*
 * Turns a path into a list record or into a reason for leaving it out. InspectFile fills the
 * record's name, caption, extension and kind. It rejects anything that is not a readable regular
 * file within the qint32 size limit, or that the target list does not take. It then hands the
 * record by kind to one Measure helper, which sets width, height and length or writes Reason.
 * FilesForList expands folders into files, and TInspectOptions says which kinds that need the
 * playback engine may be measured.
 */
#include "media/MediaInspection.h"

#include "media/MovieProbe.h"
#include "media/PictureSize.h"
#include "media/TMediaSource.h"
#include "media/TMidiFile.h"
#include "media/TMidiRenderer.h"
#include "platform/TSwfHeader.h"
#include "system/UnitGlobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {

// MIDI files are read whole; anything larger is not a MIDI song.
constexpr qint64 kMaxMidiBytes = 16 << 20;

// The media list takes every kind from KindImage through KindReal inclusive, so the result depends
// on the order of those constants; the music list takes KindAudio alone.
bool Takes(TListTarget target, quint8 kind)
{
    return target == TListTarget::Media ? (kind >= KindImage && kind <= KindReal) : kind == KindAudio;
}

// Whole seconds of a play time, fraction dropped; nothing when it is not above 0 or does
// not fit a record.
std::optional<qint32> WholeSeconds(qint64 duration_us)
{
    // Integer division truncates: 2,500,000 µs gives 2, while 999,999 µs gives 0 and is rejected,
    // as is a negative value such as -1.
    const qint64 seconds = duration_us / 1'000'000;
    if (seconds <= 0 || seconds > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(seconds);
}

bool MeasurePicture(TInspection& result)
{
    QString error;
    const auto size = ReadPictureSize(result.Record.FileName, &error);
    if (!size) {
        result.Reason = error;
        return false;
    }
    result.Record.Width = size->width();
    result.Record.Height = size->height();
    result.Record.Length = 0;
    return true;
}

bool MeasureFlash(TInspection& result)
{
    QString error;
    const auto info = ReadSwfHeader(result.Record.FileName, &error);
    if (!info) {
        result.Reason = error;
        return false;
    }
    // Every Flash record gets a fixed 400 by 300 size, and its Length is the header's frame count,
    // not seconds.
    result.Record.Width = 400;
    result.Record.Height = 300;
    result.Record.Length = info->FrameCount;
    return true;
}

bool MeasureMidi(TInspection& result, QFile& file, const TInspectOptions& options)
{
    if (!options.MidiPlayable) {
        result.Reason = QStringLiteral("MIDI music cannot be played here");
        return false;
    }
    if (file.size() > kMaxMidiBytes) {
        result.Reason = QStringLiteral("too large for a MIDI file");
        return false;
    }
    // The file is still open from InspectFile, so reading restarts from the first byte before the
    // whole file is taken.
    file.seek(0);
    QString error;
    const auto info = ReadMidi(file.readAll(), &error);
    const auto length = info ? WholeSeconds(info->Duration_us) : std::nullopt;
    if (!length) {
        // A song that parsed but is too short gets its own reason; a parse failure passes on the
        // reader's error.
        result.Reason = info ? QStringLiteral("plays for less than a second") : error;
        return false;
    }
    result.Record.Width = 0;
    result.Record.Height = 0;
    result.Record.Length = *length;
    return true;
}

bool MeasureMovie(TInspection& result, const TInspectOptions& options, const std::atomic<bool>* cancel)
{
    const bool real = result.Record.Kind == KindReal;
    if (real ? !options.RealPlayable : !options.MoviesPlayable) {
        result.Reason = real ? QStringLiteral("RealMedia cannot be played here")
                             : QStringLiteral("movies and sound cannot be played here");
        return false;
    }
    const TProbeResult probe = ProbeMovieFile(result.Record.FileName, options.Limits, cancel);
    if (probe.Status != TProbeStatus::Ok) {
        result.Reason = probe.Reason;
        return false;
    }
    const auto length = WholeSeconds(probe.Facts.Duration_us);
    if (!length) {
        // Duration_us is -1 when no length was found, so a negative value means unknown; 0 to
        // 999,999 µs is too short; anything else left over exceeds the qint32 seconds limit.
        result.Reason = probe.Facts.Duration_us < 0 ? QStringLiteral("play time unknown")
            : probe.Facts.Duration_us < 1'000'000   ? QStringLiteral("plays for less than a second")
                                                    : QStringLiteral("play time out of range");
        return false;
    }
    result.Record.Width = probe.Facts.Width;
    result.Record.Height = probe.Facts.Height;
    result.Record.Length = *length;
    return true;
}

}  // namespace

TInspectOptions TInspectOptions::FromProcessFlags()
{
    TInspectOptions options;
    options.MoviesPlayable = MediaPlayerAvailable;
    options.RealPlayable = RealPlayerAvailable;
    // MIDI counts as playable only when the media player and the MIDI synthesiser are both
    // available.
    options.MidiPlayable = MediaPlayerAvailable && MidiSynthAvailable();
    return options;
}

QString CaptionOfFile(const QString& path)
{
    const QString name = ExtractFileName(path);
    // Cuts at the first dot, not the last: "a.b.mp3" gives "a", and a name that starts with a dot
    // gives an empty caption.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

TInspection InspectFile(const QString& path, TListTarget target, const TInspectOptions& options,
                        const std::atomic<bool>* cancel)
{
    TInspection result;
    // Only a missing path is PassedOver at this point; the early returns after it leave Outcome at
    // its default, Failed.
    if (!PathExists(path)) {
        result.Outcome = TInspectOutcome::PassedOver;
        result.Reason = QStringLiteral("file not found");
        return result;
    }
    // The record is filled before any check, so a result that fails still carries its name,
    // caption and kind.
    TItemRecord& record = result.Record;
    record.FileName = path;
    record.Caption = CaptionOfFile(path);
    record.FileExt = ExtractFileExt(path);
    record.Kind = MediaKindOf(path);
    record.Offset = OffsetLocalFile;

    // Folders, pipes and devices are not files to add; a pipe would block the open.
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile()) {
        result.Reason = QStringLiteral("not a regular file");
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.Reason = QStringLiteral("cannot be read (%1)").arg(file.errorString());
        return result;
    }
    const qint64 size = file.size();
    if (size > std::numeric_limits<qint32>::max()) {
        result.Reason = QStringLiteral("larger than 2 GB");
        return result;
    }
    record.Size = qint32(size);

    // This check comes after opening and sizing, so an unreadable or oversized file of a kind the
    // list does not take is Failed, not PassedOver.
    if (!Takes(target, record.Kind)) {
        result.Outcome = TInspectOutcome::PassedOver;
        result.Reason = QStringLiteral("not a kind this list takes");
        return result;
    }
    bool measured = false;
    switch (record.Kind) {
    case KindImage:
        // The picture and Flash readers work from the file name, so this handle is closed first.
        file.close();
        measured = MeasurePicture(result);
        break;
    case KindFlash:
        file.close();
        measured = MeasureFlash(result);
        break;
    case KindAudio:
        // peek reads the first 12 bytes without moving the position; an audio file that is not
        // MIDI goes on to the movie probe.
        if (LooksLikeMidi(file.peek(12))) {
            measured = MeasureMidi(result, file, options);
            break;
        }
        [[fallthrough]];
    case KindMovie:
    case KindReal:
        file.close();
        measured = MeasureMovie(result, options, cancel);
        break;
    default:
        break;
    }
    if (measured) {
        result.Outcome = TInspectOutcome::Accepted;
        result.Reason.clear();
    } else {
        // The readers name the file; the caller knows it.
        const QString prefix = info.fileName() + QStringLiteral(": ");
        if (result.Reason.startsWith(prefix))
            result.Reason.remove(0, prefix.size());
    }
    return result;
}

bool ListTakesKind(TListTarget target, quint8 kind)
{
    return Takes(target, kind);
}

QStringList FilesForList(const QStringList& paths, TListTarget target)
{
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.isDir()) {
            files << path;
            continue;
        }
        const QDir folder(path);
        // QDir::Files lists only files directly inside the folder and leaves out hidden ones
        // unless QDir::Hidden is given; each entry is filtered by the kind its name implies, not
        // by its content.
        const QFileInfoList entries = folder.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& entry : entries)
            if (Takes(target, MediaKindOf(entry.fileName())))
                files << entry.filePath();
    }
    return files;
}
