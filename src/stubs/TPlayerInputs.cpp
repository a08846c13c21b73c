/*
 * Finds the project a player copy carries and reports where each picture and item of it keeps its
 * bytes. LocatePlayerInputs first looks for a trailer at the end of the program and loads the
 * embedded project from there (stand-alone form). Without one it loads X.ssp beside the program
 * and, if X.mda is also there, treats the copy as packed. DescribePlaces then walks the banner,
 * preview, background, media and music items and passes each position to TPlaceChecker. The
 * checker reads the form, data file and data limit from the same TPlayerInputs to describe the
 * place and any inconsistency.
 */
#include "stubs/TPlayerInputs.h"

#include "model/OutputFormat.h"
#include "stubs/TInstallerImage.h"
#include "system/UnitGlobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

// The entry of folder whose name matches name without regard to case, or "".
QString FindBeside(const QString& folder, const QString& name)
{
    // Hidden and system files are listed too, so a file is found whatever its attributes; the
    // first case-insensitive match is returned, so x.ssp finds X.SSP.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(entry);
    }
    return QString();
}

QString KindName(const TItemRecord& item)
{
    // A web address is recognised by its offset before the kind is looked at, so a web item is
    // named web whatever its Kind holds.
    if (item.Offset == OffsetWebAddress)
        return QStringLiteral("web");
    switch (item.Kind) {
    case KindImage:
        return QStringLiteral("image");
    case KindFlash:
        return QStringLiteral("flash");
    case KindMovie:
        return QStringLiteral("movie");
    case KindReal:
        return QStringLiteral("realmedia");
    case KindAudio:
        return QStringLiteral("audio");
    default:
        return QStringLiteral("none");
    }
}

class TPlaceChecker {
public:
    explicit TPlaceChecker(const TPlayerInputs& inputs)
        : m_in(inputs)
    {}

    // Fills place.Where with a one-line position and place.Problem with the first inconsistency
    // found; Problem is left untouched when the place checks out.
    void Describe(TItemPlace& place, qint64 offset, qint64 size, const QString& fileName) const
    {
        const QString dataName = QFileInfo(m_in.DataPath).fileName();
        // Non-negative offsets point into the data file: the archive for the packed form, the
        // program itself for the stand-alone form.
        if (offset >= 0) {
            place.Where =
                QStringLiteral("%1 %2 offset %3 size %4")
                    .arg(m_in.Form == TPlayerForm::StandAlone ? QStringLiteral("program") : QStringLiteral("archive"),
                         dataName)
                    .arg(offset)
                    .arg(size);
            if (m_in.Form == TPlayerForm::Unpacked)
                place.Problem = QStringLiteral("a packed position, but there is no media data archive");
            else if (size < 0 || offset + size > m_in.DataLimit)
                place.Problem = QStringLiteral("the bytes lie outside %1 (%2 bytes)").arg(dataName).arg(m_in.DataLimit);
            return;
        }
        // Separate entries exist only in the packed form. Each is looked up beside the program by
        // case-insensitive name, and its name is checked first so the lookup cannot reach outside
        // that folder.
        if (offset == OffsetSeparateFile) {
            place.Where = QStringLiteral("entry %1 size %2").arg(fileName).arg(size);
            if (m_in.Form != TPlayerForm::Packed) {
                place.Problem = QStringLiteral("a separate entry outside a packed screen saver");
            } else if (!IsSafeStoredName(fileName)) {
                place.Problem = QStringLiteral("the entry name is not a plain file name");
            } else {
                const QString found = FindBeside(QFileInfo(m_in.ProgramPath).absolutePath(), fileName);
                if (found.isEmpty())
                    place.Problem = QStringLiteral("the entry %1 is missing beside the program").arg(fileName);
                else
                    place.Where += QStringLiteral(" (file %1 bytes)").arg(QFileInfo(found).size());
            }
            return;
        }
        // A local file is given by its own path, checked with PathExists as it stands.
        if (offset == OffsetLocalFile) {
            place.Where = QStringLiteral("file %1").arg(fileName);
            if (!PathExists(fileName))
                place.Problem = QStringLiteral("the file %1 does not exist").arg(fileName);
            return;
        }
        // Any other negative offset is none of the known markers.
        place.Where = QStringLiteral("offset %1").arg(offset);
        place.Problem = QStringLiteral("%1 is not a valid position").arg(offset);
    }

private:
    const TPlayerInputs& m_in;
};

}  // namespace

QString PlayerFormName(TPlayerForm form)
{
    // Returns an empty string for a value outside the three forms.
    switch (form) {
    case TPlayerForm::Unpacked:
        return QStringLiteral("unpacked screen saver");
    case TPlayerForm::Packed:
        return QStringLiteral("packed screen saver");
    case TPlayerForm::StandAlone:
        return QStringLiteral("stand-alone program");
    }
    return QString();
}

bool LocatePlayerInputs(const QString& programPath, TPlayerInputs& inputs, QString& error)
{
    // Reset first; the project object is created before any check, so Project is non-null even
    // when this returns false.
    inputs = TPlayerInputs();
    inputs.ProgramPath = programPath;
    inputs.Project = std::make_unique<TScreenSaverFile>();

    QFile program(programPath);
    if (!program.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open %1: %2").arg(QDir::toNativeSeparators(programPath), program.errorString());
        return false;
    }
    const qint64 size = program.size();
    // A file shorter than the trailer, or one on which the seek fails, counts as having no trailer
    // and falls through to the X.ssp search.
    const std::optional<qint32> trailer = size >= TrailerSize && program.seek(size - TrailerSize)
        ? DecodeTrailer(program.read(TrailerSize))
        : std::nullopt;
    if (trailer) {
        const qint64 start = *trailer;
        // The project must start at or before the trailer; a 1000-byte program with start 1200 is
        // refused.
        if (start < 0 || start > size - TrailerSize) {
            error = QStringLiteral("the project position %1 lies outside the program").arg(start);
            return false;
        }
        program.seek(start);
        if (!inputs.Project->LoadFromStream(&program)) {
            error =
                QStringLiteral("the project inside the program %1").arg(ReadErrorText(inputs.Project->LastReadError()));
            return false;
        }
        // The project must end exactly where the trailer begins, with nothing between them.
        if (program.pos() != size - TrailerSize) {
            error = QStringLiteral("%1 bytes lie between the project and the trailer")
                        .arg(size - TrailerSize - program.pos());
            return false;
        }
        inputs.Form = TPlayerForm::StandAlone;
        inputs.ProjectPath = programPath;
        inputs.DataPath = programPath;
        // Items stored in the program lie before the project, so their bytes must end at its
        // start.
        inputs.DataLimit = start;
        inputs.ProjectStart = start;
        return true;
    }
    program.close();

    const QFileInfo info(programPath);
    const QString folder = info.absolutePath();
    // completeBaseName drops only the last suffix: Show.v2.scr gives Show.v2, so the project is
    // looked for as Show.v2.ssp.
    const QString base = info.completeBaseName();
    const QString project = FindBeside(folder, base + QStringLiteral(".ssp"));
    if (project.isEmpty()) {
        error = QStringLiteral("no project: %1 has no trailer and %2 does not exist")
                    .arg(info.fileName(), base + QStringLiteral(".ssp"));
        return false;
    }
    try {
        // A project file that cannot be read arrives as TProjectFileError and is turned into the
        // one-line error.
        inputs.Project->LoadFromFile(project);
    } catch (const TProjectFileError& e) {
        error = e.Message();
        return false;
    }
    inputs.ProjectPath = project;
    const QString archive = FindBeside(folder, base + QStringLiteral(".mda"));
    // Without X.mda the form stays unpacked, with DataPath empty and DataLimit 0.
    if (!archive.isEmpty()) {
        inputs.Form = TPlayerForm::Packed;
        inputs.DataPath = archive;
        inputs.DataLimit = QFileInfo(archive).size();
    }
    return true;
}

std::vector<TItemPlace> DescribePlaces(const TPlayerInputs& inputs)
{
    std::vector<TItemPlace> places;
    const TScreenSaverFile& p = *inputs.Project;
    const TPlaceChecker checker(inputs);
    // Adds a picture only when the project uses it; its file name serves both as caption and as
    // the name the checker looks up.
    auto picture = [&](const char* role, bool used, const QString& name, qint32 offset, qint32 size) {
        if (!used)
            return;
        TItemPlace place;
        place.Role = QLatin1String(role);
        place.Kind = QStringLiteral("picture");
        place.Caption = name;
        checker.Describe(place, offset, size, name);
        places.push_back(place);
    };
    picture("banner", p.UseBanner, p.BannerFileName, p.BannerOffset, p.BannerSize);
    picture("preview", p.UseStatic, p.StaticName, p.StaticOffset, p.StaticSize);
    picture("background", p.BackgroundKind == 2, p.BackgroundImageFile, p.BackgroundImageOffset, p.BackgroundImageSize);

    auto list = [&](const char* role, const TItemList& items) {
        for (qint32 i = 0; i < items.Count(); ++i) {
            const TItemRecord& item = items.At(i);
            TItemPlace place;
            // Roles are numbered from 1, so the third media item is "media 3".
            place.Role = QStringLiteral("%1 %2").arg(QLatin1String(role)).arg(i + 1);
            place.Kind = KindName(item);
            place.Caption = item.Caption;
            // Web items have no bytes to check; their FileName holds the address.
            if (item.Offset == OffsetWebAddress)
                place.Where = QStringLiteral("address %1").arg(item.FileName);
            else
                checker.Describe(place, item.Offset, item.Size, item.FileName);
            places.push_back(place);
        }
    };
    list("media", p.MediaList());
    list("music", p.MusicList());
    return places;
}
