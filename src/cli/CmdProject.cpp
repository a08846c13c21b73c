// tavolin-cli show / convert: a project file as JSON and back.

#include "cli/CliCommand.h"
#include "model/ProjectJson.h"
#include "model/TScreenSaverFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <cstdio>

namespace {

// Case-insensitive, so "out.JSON" is treated as JSON; every other extension means the native
// project format.
bool IsJsonPath(const QString& path)
{
    return path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
}

// Reads a project from a .ssp/.dfp file or a .json file; error names the file.
bool ReadProjectAny(const QString& path, TScreenSaverFile& project, QString& error)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Checked first, so a missing file gets one message whichever format its name asks for.
    if (!QFileInfo::exists(path)) {
        error = QStringLiteral("%1: no such file").arg(shown);
        return false;
    }
    if (IsJsonPath(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("%1: %2").arg(shown, file.errorString());
            return false;
        }
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
        // A parse error leaves doc null, so its own message and offset are shown; valid JSON whose
        // top level is not an object, such as "[1]", gets "wrong top-level value" instead.
        if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
            error = QStringLiteral("%1: not a JSON object (%2 at offset %3)")
                        .arg(shown, doc.isNull() ? parseError.errorString() : QStringLiteral("wrong top-level value"))
                        .arg(parseError.offset);
            return false;
        }
        QString why;
        // JsonToProject fills project and reports its reason in why, which gets the file name put
        // in front.
        if (!JsonToProject(doc.object(), project, why)) {
            error = QStringLiteral("%1: %2").arg(shown, why);
            return false;
        }
        return true;
    }
    // Any name that does not end in .json goes to the native loader, which reports failure by
    // throwing.
    try {
        project.LoadFromFile(path);
    } catch (const TProjectFileError& e) {
        error = e.Message();
        return false;
    }
    return true;
}

int RunShow(const QStringList& args)
{
    if (args.size() != 1)
        return CliFail(QStringLiteral("usage: tavolin-cli show FILE"));
    TScreenSaverFile project;
    QString error;
    if (!ReadProjectAny(args.first(), project, error))
        return CliFail(error);
    // Unlike media list, the whole project is printed.
    const QByteArray json = QJsonDocument(ProjectToJson(project)).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
    return 0;
}

int RunConvert(const QStringList& args)
{
    if (args.size() != 2)
        return CliFail(QStringLiteral("usage: tavolin-cli convert IN OUT"));
    const QString in = args.at(0);
    const QString out = args.at(1);
    TScreenSaverFile project;
    QString error;
    if (!ReadProjectAny(in, project, error))
        return CliFail(error);

    // Written whole beside the target and then moved over it: a failure leaves nothing.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return CliFail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(out), file.errorString()));
    bool written = false;
    // The output format follows only the output name: ".json" gives JSON and anything else gives
    // the native format, so both directions and same-format copies work.
    if (IsJsonPath(out)) {
        const QByteArray json = QJsonDocument(ProjectToJson(project)).toJson(QJsonDocument::Indented);
        // A short write counts as failure, as does a failed commit.
        written = file.write(json) == json.size();
    } else {
        written = project.SaveToStream(&file);
    }
    // On either failure QSaveFile discards its temporary file, leaving any existing OUT as it was.
    if (!written || !file.commit())
        return CliFail(
            QStringLiteral("%1: cannot be written: %2").arg(QDir::toNativeSeparators(out), file.errorString()));
    return 0;
}

const TCliRegistrar registerShow({"show", "show FILE            print a project (.ssp, .dfp or .json) as JSON",
                                  RunShow});
const TCliRegistrar registerConvert({"convert", "convert IN OUT       convert between .ssp/.dfp and .json, either way",
                                     RunConvert});

}  // namespace
