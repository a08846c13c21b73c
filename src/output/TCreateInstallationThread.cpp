/*
 * Builds the self-installing program in two phases that share PackageList. BuildPackage makes a
 * private temporary work folder and packs pictures and small media into a .mda archive there. It
 * saves the build copy as a .ssp project beside the archive and lists what the installer must
 * carry; large movies, large music and the screensaver stub are listed as named entries read
 * straight from their source. BuildInstaller then copies the Install.bin stub and appends the
 * install header, the document blocks, every listed entry, an end marker and a trailer. run
 * removes the work folder whatever the outcome, and removes the program after a failure.
 */
#include "output/TCreateInstallationThread.h"

#include "model/OutputFormat.h"
#include "model/TScreenSaverFile.h"
#include "output/BuildCopy.h"
#include "output/MediaAppend.h"
#include "output/TBuildError.h"
#include "system/UnitGlobe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// In PackageList this line starts a three-line entry: the mark, the name stored in the installer,
// then the source path. Any other line is a work-folder file, stored under its own name.
const QString kGroupMark = QStringLiteral("::");

bool IsReadableFile(const QString& path)
{
    return PathExists(path) && !FolderExists(path);
}

// Writes the appended part of the self-installing program in the output encodings.
class TInstallerWriter {
public:
    explicit TInstallerWriter(QFile& file)
        : m_file(file)
    {}

    // Every writer goes through Write, which checks the 32-bit room before the first byte; the
    // text passed along only names the part in the error message.
    void WriteInteger(qint32 value) { Write(EncodeInt(value), QStringLiteral("the installation header")); }
    void WriteString(const QString& text) { Write(EncodeStr(text), text); }
    void WriteHeader(const TInstallData& header)
    {
        Write(EncodeInstallHeader(header), QStringLiteral("the installation header"));
    }
    void WriteTrailer(qint32 start) { Write(EncodeTrailer(start), QStringLiteral("the installation header")); }
    // The size as an Int, then every byte of the file, copied through a fixed buffer.
    void WriteFileBlock(const QString& path)
    {
        QFile input(path);
        if (FolderExists(path) || !input.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw TBuildError(QStringLiteral("Cannot read %1: %2").arg(ShownPath(path), input.errorString()));
        const qint64 size = input.size();
        // Room for the size Int and the bytes is checked together, so the count is never written
        // without space for what it announces.
        RequireLayoutRoom(m_file.pos(), IntSize + size, path, m_file.fileName());
        WriteInteger(static_cast<qint32>(size));
        std::unique_ptr<char[]> buffer(new char[AppendBufferBytes]);
        qint64 left = size;
        while (left > 0) {
            // Reads no more than the size already written in the Int: a file that grows is cut at
            // that size, and one that shrinks ends in the error below.
            const qint64 n = input.read(buffer.get(), std::min(left, AppendBufferBytes));
            if (n <= 0)
                throw TBuildError(QStringLiteral("Cannot read %1: %2")
                                      .arg(ShownPath(path),
                                           n < 0 ? input.errorString()
                                                 : QStringLiteral("the file became shorter while it was packed")));
            Write(buffer.get(), n, path);
            left -= n;
        }
    }

private:
    void Write(const QByteArray& bytes, const QString& what) { Write(bytes.constData(), bytes.size(), what); }
    void Write(const char* data, qint64 size, const QString& what)
    {
        // A failed write here does not cut the file back; run removes the whole program after a
        // failure.
        RequireLayoutRoom(m_file.pos(), size, what, m_file.fileName());
        qint64 done = 0;
        while (done < size) {
            const qint64 n = m_file.write(data + done, size - done);
            if (n <= 0)
                throw TBuildError(
                    QStringLiteral("Cannot write %1: %2").arg(ShownPath(m_file.fileName()), m_file.errorString()));
            done += n;
        }
    }

    QFile& m_file;
};

}  // namespace

QString InstallerPath(const QString& outputFolder, const QString& title)
{
    return JoinPath(outputFolder, SafeFileName(title) + QStringLiteral("-Installer.exe"));
}

TCreateInstallationThread::TCreateInstallationThread(TProgressReceiver* window, const TScreenSaverFile& project,
                                                     TBuildPaths paths, TBuildCopyProvider provider)
    : TBuildThread(window, project, std::move(paths), std::move(provider))
{}

TCreateInstallationThread::~TCreateInstallationThread()
{
    // The work folder must outlive the worker.
    wait();
}

QString TCreateInstallationThread::WorkFolder() const
{
    return m_work ? m_work->path() : QString();
}

void TCreateInstallationThread::MakeWorkFolder()
{
    // With an empty folder the template would be relative to the working directory, so it is
    // refused.
    if (Paths.TempFolder.isEmpty())
        throw TBuildError(QStringLiteral("No temporary folder was given for the build."));
    // QTemporaryDir replaces XXXXXX with a unique suffix and, by default, deletes the folder and
    // its contents when destroyed, which run relies on through m_work.reset().
    m_work = std::make_unique<QTemporaryDir>(JoinPath(Paths.TempFolder, QStringLiteral("tavolin-build-XXXXXX")));
    if (!m_work->isValid())
        throw TBuildError(QStringLiteral("Cannot create a work folder in %1: %2")
                              .arg(ShownPath(Paths.TempFolder), m_work->errorString()));
}

void TCreateInstallationThread::run()
{
    RunGuarded([this] {
        // Checked before any verification, so an unsupported target fails without touching any
        // file.
        if (!TargetHasInstaller(Paths.Target))
            throw TBuildError(InstallerUnavailableText());
        SetState(StateVerifying);
        if (!VerifyFiles()) {
            Finish(TBuildOutcome::MissingFile);
            SetState(StateMissingFile, MissingFile);
            return;
        }
        SetState(StatePackaging);
        BuildPackage();
        SetState(StateWriting);
        BuildInstaller();
        Finish(TBuildOutcome::Done);
        SetState(StateDone);
    });
    // Whatever ended the build, its work folder goes with everything in it, and a failed
    // build leaves no half-written program.
    m_work.reset();
    if (Outcome() == TBuildOutcome::Failed && !OutputPath.isEmpty())
        QFile::remove(OutputPath);
}

bool TCreateInstallationThread::VerifyFiles()
{
    SetRange(Project.MediaList().Count() + Project.MusicList().Count() + 5);
    if (Project.UseBanner && !PathExists(Project.BannerFileName)) {
        MissingFile = Project.BannerFileName;
        return false;
    }
    Step();
    if (Project.UseStatic && !PathExists(Project.StaticName)) {
        MissingFile = Project.StaticName;
        return false;
    }
    Step();
    if (Project.BackgroundKind == 2 && !PathExists(Project.BackgroundImageFile)) {
        MissingFile = Project.BackgroundImageFile;
        return false;
    }
    Step();
    if (!VerifyList(Project.MediaList()) || !VerifyList(Project.MusicList()))
        return false;
    if (!VerifyStubFile(QStringLiteral("screensaver.bin")))
        return false;
    Step();
    if (!VerifyBinFile(QStringLiteral("flash.ocx")))
        return false;
    Step();
    return true;
}

void TCreateInstallationThread::PackPicture(QFile& archive, bool& use, QString& fileName, qint32& offset, qint32& size,
                                            const QString& code)
{
    // A failure only clears use; fileName, offset and size keep their old values. On success the
    // stored name is the code plus the source extension, so top.png with code bn becomes bn.png.
    if (!use || !PathExists(fileName)) {
        use = false;
        return;
    }
    const qint64 position = archive.pos();
    const qint32 appended = AppendFile(archive, fileName);
    if (appended < 0) {
        // An unreadable picture is treated as a missing one: nothing refers to it.
        use = false;
        return;
    }
    offset = static_cast<qint32>(position);
    size = appended;
    fileName = code + ExtractFileExt(fileName);
}

void TCreateInstallationThread::BuildPackage()
{
    MakeWorkFolder();
    std::unique_ptr<TScreenSaverFile> copy = TakeBuildCopy();
    // Reset for each build, so separate entry numbers start at 1 every time.
    m_separateCounter = 1;
    const TItemList& media = Project.MediaList();
    const TItemList& music = Project.MusicList();
    // Five fixed steps (banner, static picture, background, project and stub entry) plus one per
    // item.
    SetRange(media.Count() + music.Count() + 5);

    const QString baseName = SafeFileName(copy->Title);
    const QString archivePath = JoinPath(WorkFolder(), baseName + QStringLiteral(".mda"));
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        throw TBuildError(QStringLiteral("Cannot create the media data archive %1: %2")
                              .arg(ShownPath(archivePath), archive.errorString()));
    // A plain line: the installer stores it under its own name and deletes it once it is packed.
    PackageList.append(archivePath);

    PackPicture(archive, copy->UseBanner, copy->BannerFileName, copy->BannerOffset, copy->BannerSize,
                QStringLiteral("bn"));
    Step();
    PackPicture(archive, copy->UseStatic, copy->StaticName, copy->StaticOffset, copy->StaticSize, QStringLiteral("st"));
    Step();
    if (copy->BackgroundKind == 2) {
        bool use = true;
        PackPicture(archive, use, copy->BackgroundImageFile, copy->BackgroundImageOffset, copy->BackgroundImageSize,
                    QStringLiteral("bk"));
        if (!use) {
            copy->BackgroundKind = 0;
            copy->BackgroundSolidColor = 0;
        }
    }
    Step();

    // The item keeps the Size the project recorded. Its source file goes into the installer
    // directly and stays in place, since only plain lines are deleted.
    auto makeSeparate = [&](TItemRecord& item) {
        const QString source = item.FileName;
        item.Offset = OffsetSeparateFile;
        item.FileName = SeparateEntryName(copy->Title, m_separateCounter);
        ++m_separateCounter;
        PackageList << kGroupMark << item.FileName << source;
    };

    for (qint32 i = 0; i < media.Count() && !Terminated(); ++i) {
        TItemRecord item = media.At(i);
        if (item.Offset != OffsetWebAddress) {
            const qint64 position = archive.pos();
            switch (item.Kind) {
            case KindImage:
                item.Offset = static_cast<qint32>(position);
                item.Size = AppendImageAsJpeg(archive, item.FileName);
                break;
            case KindFlash:
                item.Offset = static_cast<qint32>(position);
                item.Size = AppendFile(archive, item.FileName);
                item.FileName = QStringLiteral("swf.swf");
                break;
            case KindMovie:
            case KindReal:
                // item.Size here is the size the project recorded, not a fresh measurement;
                // exactly SplitThreshold still goes into the archive.
                if (item.Size <= SplitThreshold) {
                    item.Offset = static_cast<qint32>(position);
                    item.Size = AppendFile(archive, item.FileName);
                    item.FileName =
                        item.Kind == KindMovie ? QStringLiteral("001.001") : QStringLiteral("001") + item.FileExt;
                } else {
                    makeSeparate(item);
                }
                break;
            default:
                break;
            }
        }
        Step();
        msleep(PackPause_ms);
        if (item.Size != -1)
            copy->MediaList().Add() = item;
    }

    for (qint32 i = 0; i < music.Count() && !Terminated(); ++i) {
        TItemRecord item = music.At(i);
        if (item.Size <= SplitThreshold) {
            item.Offset = static_cast<qint32>(archive.pos());
            item.Size = AppendFile(archive, item.FileName);
            item.FileName = QStringLiteral("002.002");
        } else {
            makeSeparate(item);
        }
        Step();
        msleep(PackPause_ms);
        if (item.Size != -1)
            copy->MusicList().Add() = item;
    }

    const QString projectPath = JoinPath(WorkFolder(), baseName + QStringLiteral(".ssp"));
    // The copy, with its rebuilt lists, is written into the work folder and listed only after it
    // has been saved.
    if (!copy->CreateNew(projectPath) || !copy->Save())
        throw TBuildError(QStringLiteral("Cannot write the packed project %1.").arg(ShownPath(projectPath)));
    copy->Close();
    PackageList.append(projectPath);
    Step();

    // The stub is a named entry: it is stored as <title>.scr and read from the Bin folder without
    // being deleted.
    PackageList << kGroupMark << baseName + QStringLiteral(".scr") << Paths.StubFile(QStringLiteral("screensaver.bin"));
    Step();
    archive.close();
}

void TCreateInstallationThread::BuildInstaller()
{
    // One step per PackageList line; StepTo(i) after a three-line entry jumps by three. For
    // [archive, project, ::, name.scr, stub] the steps are 1, 2 and 5.
    SetRange(static_cast<int>(PackageList.size()));
    const QString path = InstallerPath(Paths.OutputFolder, Project.Title);
    OutputPath = path;
    CopyStubOrThrow(Paths.StubFile(QStringLiteral("Install.bin")), path);

    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw TBuildError(QStringLiteral("Cannot open %1: %2").arg(ShownPath(path), file.errorString()));
    file.seek(file.size());
    const qint64 start = file.pos();
    // The stub must fit the 32-bit layout, so start can be stored as qint32 in the trailer.
    RequireLayoutRoom(0, start, path, path);
    TInstallerWriter out(file);
    const TInstallData& d = InstallData;
    // Each document is looked at once, so its Name and its Block always agree.
    const bool hasLicense = IsReadableFile(d.LicenseFile);
    const bool hasBefore = IsReadableFile(d.BeforeFile);
    const bool hasAfter = IsReadableFile(d.AfterFile);
    const bool hasIcon = IsReadableFile(d.IconFile);
    const bool usePicture = d.UsePicture && IsReadableFile(d.BackgroundPicture);
    auto nameOf = [](bool present, const QString& path) { return present ? ExtractFileName(path) : QString(); };

    TInstallData header = d;
    header.LicenseFile = nameOf(hasLicense, d.LicenseFile);
    header.BeforeFile = nameOf(hasBefore, d.BeforeFile);
    header.AfterFile = nameOf(hasAfter, d.AfterFile);
    header.IconFile = nameOf(hasIcon, d.IconFile);
    // The header names a readable background picture even when UsePicture is false; only the
    // picture block depends on usePicture.
    header.BackgroundPicture = nameOf(IsReadableFile(d.BackgroundPicture), d.BackgroundPicture);
    header.UsePicture = usePicture;
    out.WriteHeader(header);

    // The blocks follow the header in a fixed order: license, before, after, icon, picture. Each
    // of the first four is present exactly when its header name is non-empty.
    if (hasLicense)
        out.WriteFileBlock(d.LicenseFile);
    if (hasBefore)
        out.WriteFileBlock(d.BeforeFile);
    if (hasAfter)
        out.WriteFileBlock(d.AfterFile);
    if (hasIcon)
        out.WriteFileBlock(d.IconFile);
    if (usePicture)
        out.WriteFileBlock(d.BackgroundPicture);

    qsizetype i = 0;
    // A stop request skips the remaining entries, but the end marker and trailer are still
    // written, so the program stays whole.
    while (i < PackageList.size() && !Terminated()) {
        const QString& line = PackageList.at(i);
        if (line != kGroupMark) {
            out.WriteString(ExtractFileName(line));
            out.WriteFileBlock(line);
            QFile::remove(line);
        } else {
            // A mark needs two lines after it, so i + 2 must be a valid index.
            if (i + 2 >= PackageList.size())
                throw TBuildError(QStringLiteral("The package list ends inside an entry."));
            out.WriteString(PackageList.at(i + 1));
            out.WriteFileBlock(PackageList.at(i + 2));
            i += 2;
        }
        ++i;
        StepTo(static_cast<int>(i));
    }

    out.WriteInteger(EndOfEntries);
    // The trailer records where the appended part starts, which is the stub's own size.
    out.WriteTrailer(static_cast<qint32>(start));
    file.close();
}
