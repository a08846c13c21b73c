// tavolin-cli media add / remove / list: the media and music lists of a project file,
// filled through the same inspection as the editor's add commands.

#include "cli/CliCommand.h"
#include "media/PlaybackSupport.h"
#include "media/TLoadFileThread.h"
#include "model/ProjectJson.h"
#include "model/TScreenSaverFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

const char* const kAddUsage = "media add PROJECT [--music] FILE|FOLDER...";
const char* const kRemoveUsage = "media remove PROJECT [--music] INDEX...";
const char* const kListUsage = "media list PROJECT";

// Every path in a message goes through here, so users see the platform's separators (backslashes
// on Windows).
QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Opens the project file for rewriting; error names the file.
bool OpenProject(const QString& path, TScreenSaverFile& project, QString& error)
{
    // A missing path or a folder is reported as no project file before Open is tried, so the open
    // error below only covers files that exist.
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("%1: no such project file").arg(Shown(path));
        return false;
    }
    // On failure the read error decides the message: CannotOpen means the file could not be
    // opened, and any other error means its contents did not read as a project.
    if (!project.Open(path, true)) {
        error = project.LastReadError() == TReadError::CannotOpen
            ? QStringLiteral("%1: cannot be opened for writing").arg(Shown(path))
            : QStringLiteral("%1: not a readable project file").arg(Shown(path));
        return false;
    }
    return true;
}

// Returns 0 on success or CliFail's status, so callers can return its result directly as the exit
// status.
int SaveProject(TScreenSaverFile& project, const QString& path)
{
    if (!project.Save())
        return CliFail(QStringLiteral("%1: cannot be written; the project file is unchanged").arg(Shown(path)));
    return 0;
}

// The files a folder gives: those directly inside it whose kind the list takes, in name order.
QStringList FilesOfFolder(const QString& folder, TListTarget target)
{
    QStringList files;
    // Only plain files directly in the folder are listed, sorted by name; subfolders are not
    // entered.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const quint8 kind = MediaKindOf(entry.fileName());
        // The media list takes every kind from KindImage through KindReal inclusive, and the music
        // list takes only KindAudio; other files in the folder are dropped silently, not reported
        // as left out.
        const bool taken = target == TListTarget::Media ? kind >= KindImage && kind <= KindReal : kind == KindAudio;
        if (taken)
            files << entry.absoluteFilePath();
    }
    return files;
}

// Prints what happened to each file on the command's streams.
class TConsoleReceiver : public TLoadFileReceiver {
public:
    explicit TConsoleReceiver(const TItemList& list)
        : m_list(list)
    {}
    // Progress is not shown on the console, so the three progress callbacks do nothing.
    void ProgressRange(int) override {}
    void ProgressStep(int, const QString&) override {}
    void ProgressState(int) override {}
    void RecordAdded(int index) override
    {
        // The name is read back from the list the worker fills, at the index it reports, so the
        // output shows the name as stored.
        std::printf("added %d %s\n", index, Shown(m_list.At(index).FileName).toLocal8Bit().constData());
    }
    void FileLeftOut(int, const QString& path, const QString& reason) override
    {
        std::fprintf(stderr, "tavolin-cli: left out %s: %s\n", Shown(path).toLocal8Bit().constData(),
                     reason.toLocal8Bit().constData());
        // Counted so RunAdd can turn any left-out file into a failing exit status after saving
        // what was added.
        ++LeftOut;
    }
    int LeftOut = 0;

private:
    const TItemList& m_list;
};

int RunAdd(QStringList args)
{
    // The flag may stand anywhere among the arguments; it is removed before the positional count
    // is checked, and repeats count as one.
    const bool music = args.removeAll(QStringLiteral("--music")) > 0;
    // At least the project and one file or folder must remain.
    if (args.size() < 2)
        return CliFail(QStringLiteral("usage: tavolin-cli %1").arg(QLatin1String(kAddUsage)));
    const QString projectPath = args.takeFirst();
    const TListTarget target = music ? TListTarget::Music : TListTarget::Media;

    // Every name must exist before anything is inspected or written.
    QStringList files;
    for (const QString& arg : args) {
        const QFileInfo info(arg);
        // A single missing name stops the command before the project is opened, so nothing is
        // inspected or written.
        if (!info.exists())
            return CliFail(QStringLiteral("%1: no such file or folder; nothing was added").arg(Shown(arg)));
        // A folder expands to its matching files; a file is taken as given whatever its kind,
        // leaving the kind check to the worker.
        if (info.isDir())
            files += FilesOfFolder(info.absoluteFilePath(), target);
        else
            files << info.absoluteFilePath();
    }
    TScreenSaverFile project;
    QString error;
    if (!OpenProject(projectPath, project, error))
        return CliFail(error);

    SetPlaybackFlags(ProbePlaybackSupport());
    // The receiver and the worker share this same list, which is why the receiver can look up each
    // added index.
    TItemList& list = music ? project.MusicList() : project.MediaList();
    TConsoleReceiver receiver(list);
    TLoadFileThread worker(&receiver, files, list);
    worker.MediaMode = !music;
    worker.StepPause_ms = 0;
    worker.Execute();  // on this thread: no event loop needed

    // The project is saved only when at least one item was added; if every file was left out, the
    // file on disk is not touched.
    if (worker.AddedCount() > 0) {
        // A save failure returns 1 before any left-out report.
        if (const int failed = SaveProject(project, projectPath))
            return failed;
    }
    // Added files stay saved even when others were left out, but the status is still 1, e.g. "2 of
    // 5 files were left out" when a folder gave 5 files and 2 of them were left out.
    if (receiver.LeftOut > 0)
        return CliFail(QStringLiteral("%1 of %2 files were left out").arg(receiver.LeftOut).arg(files.size()));
    return 0;
}

int RunRemove(QStringList args)
{
    const bool music = args.removeAll(QStringLiteral("--music")) > 0;
    if (args.size() < 2)
        return CliFail(QStringLiteral("usage: tavolin-cli %1").arg(QLatin1String(kRemoveUsage)));
    const QString projectPath = args.takeFirst();
    TScreenSaverFile project;
    QString error;
    if (!OpenProject(projectPath, project, error))
        return CliFail(error);
    TItemList& list = music ? project.MusicList() : project.MediaList();
    // Sorted from the highest index down, so each deletion leaves the lower indexes still to come
    // pointing at the same items; duplicates collapse, so "remove P 2 2" removes one item.
    std::set<qint32, std::greater<>> indexes;
    for (const QString& arg : args) {
        bool ok = false;
        const qint32 index = arg.toInt(&ok);
        // Every index is checked against the list size before any deletion, so one bad index means
        // nothing is removed; e.g. with 3 items, "3", "-1" or "x" each fail.
        if (!ok || index < 0 || index >= list.Count())
            return CliFail(QStringLiteral("%1: no such item in the %2 list (it has %3); nothing was removed")
                               .arg(arg, music ? QStringLiteral("music") : QStringLiteral("media"))
                               .arg(list.Count()));
        indexes.insert(index);
    }
    for (const qint32 index : indexes)
        list.Delete(index);
    return SaveProject(project, projectPath);
}

int RunList(const QStringList& args)
{
    if (args.size() != 1)
        return CliFail(QStringLiteral("usage: tavolin-cli %1").arg(QLatin1String(kListUsage)));
    TScreenSaverFile project;
    // Listing only reads, so it loads the file directly and turns a load exception into the error
    // message.
    try {
        project.LoadFromFile(args.first());
    } catch (const TProjectFileError& e) {
        return CliFail(e.Message());
    }
    // The full project JSON is built, and only its two list keys are copied into the output
    // object.
    const QJsonObject all = ProjectToJson(project);
    QJsonObject lists;
    for (const char* key : {"MediaList", "MusicList"})
        lists.insert(QLatin1String(key), all.value(QLatin1String(key)));
    const QByteArray json = QJsonDocument(lists).toJson(QJsonDocument::Indented);
    // The UTF-8 bytes are written as they are, without the local-encoding conversion used for
    // messages.
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return 0;
}

int RunMedia(const QStringList& args)
{
    // value(0) gives an empty string when no verb was given, which falls through to the usage
    // text.
    const QString verb = args.value(0);
    const QStringList rest = args.mid(1);
    if (verb == QLatin1String("add"))
        return RunAdd(rest);
    if (verb == QLatin1String("remove"))
        return RunRemove(rest);
    if (verb == QLatin1String("list"))
        return RunList(rest);
    // An unknown or missing verb prints all three usages and returns 1.
    return CliFail(QStringLiteral("usage: tavolin-cli %1\n       tavolin-cli %2\n       tavolin-cli %3")
                       .arg(QLatin1String(kAddUsage), QLatin1String(kRemoveUsage), QLatin1String(kListUsage)));
}

// Constructed during static initialization, before main runs, binding the name "media" to its help
// text and RunMedia.
const TCliRegistrar registerMedia(
    {"media",
     "media add PROJECT [--music] FILE|FOLDER...   append to the media list (--music: the music list); a\n"
     "      folder gives the files in it that the list takes, in name order; files left out are named on\n"
     "      stderr and make the exit status 1\n"
     "  media remove PROJECT [--music] INDEX...   remove items by their 0-based place in the list\n"
     "  media list PROJECT   print the media list and the music list as JSON",
     RunMedia});

}  // namespace
