#include "output/InstallDataJson.h"

#include "model/TScreenSaverFile.h"
#include "system/UnitGlobe.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <variant>

TInstallData InitialInstallData(const TScreenSaverFile& project)
{
    TInstallData d;
    d.Title = project.Title;
    d.Copyright = project.Copyright;
    d.WebSite = project.WebSite;
    // The desktop title starts as the project title. The colours and flags below are fixed
    // starting values, not taken from the project.
    d.DesktopTitle = project.Title;
    d.ThemeName = project.ThemeName;
    d.BeginColor = 0xFF0000;
    d.EndColor = 0;
    d.GradientDirection = 2;
    d.UseBackground = true;
    d.StartMenuGroup = true;
    d.InternetShortcut = false;
    d.UninstallIcon = true;
    d.ConfigureShortcut = false;
    d.RunShortcut = true;
    d.DesktopIcon = false;
    d.UsePicture = false;
    d.ReadmeShortcut = false;
    d.ReadmeIsBefore = true;
    return d;
}

bool ApplyInstallDataJson(const QByteArray& json, TInstallData& data, QString& error)
{
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError) {
        error = QStringLiteral("not valid JSON: %1 at offset %2").arg(parse.errorString()).arg(parse.offset);
        return false;
    }
    // Valid JSON whose top level is an array or a scalar is refused here.
    if (!document.isObject()) {
        error = QStringLiteral("the installation settings must be a JSON object");
        return false;
    }
    using TField = std::variant<QString*, qint32*, bool*>;
    TInstallData d = data;
    // Each key maps to a pointer into the working copy, and the pointer's type decides which JSON
    // type is accepted. Keys match case-sensitively. Settings the JSON leaves out keep their
    // incoming values.
    const std::pair<const char*, TField> fields[] = {
        {"Title", &d.Title},
        {"Copyright", &d.Copyright},
        {"WebSite", &d.WebSite},
        {"LicenseFile", &d.LicenseFile},
        {"BeforeFile", &d.BeforeFile},
        {"AfterFile", &d.AfterFile},
        {"DesktopTitle", &d.DesktopTitle},
        {"BackgroundPicture", &d.BackgroundPicture},
        {"IconFile", &d.IconFile},
        {"ThemeName", &d.ThemeName},
        {"BeginColor", &d.BeginColor},
        {"EndColor", &d.EndColor},
        {"GradientDirection", &d.GradientDirection},
        {"UseBackground", &d.UseBackground},
        {"StartMenuGroup", &d.StartMenuGroup},
        {"InternetShortcut", &d.InternetShortcut},
        {"UninstallIcon", &d.UninstallIcon},
        {"ConfigureShortcut", &d.ConfigureShortcut},
        {"RunShortcut", &d.RunShortcut},
        {"DesktopIcon", &d.DesktopIcon},
        {"UsePicture", &d.UsePicture},
        {"ReadmeShortcut", &d.ReadmeShortcut},
        {"ReadmeIsBefore", &d.ReadmeIsBefore},
    };
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const TField* field = nullptr;
        for (const auto& [name, target] : fields) {
            if (it.key() == QLatin1String(name))
                field = &target;
        }
        // A key outside the table is an error rather than being ignored, so a misspelt setting is
        // reported.
        if (!field) {
            error = QStringLiteral("unknown installation setting \"%1\"").arg(it.key());
            return false;
        }
        const QJsonValue value = it.value();
        bool ok = true;
        if (auto* text = std::get_if<QString*>(field)) {
            ok = value.isString();
            if (ok)
                **text = value.toString();
        } else if (auto* number = std::get_if<qint32*>(field)) {
            const double v = value.toDouble();
            // The number must be whole and fit a signed or an unsigned 32-bit value. 4294967295
            // passes and is stored through the 64-bit step as -1, while 1.5 and 4294967296 are
            // rejected.
            ok = value.isDouble() && std::floor(v) == v && v >= -2147483648.0 && v <= 4294967295.0;
            if (ok)
                **number = static_cast<qint32>(static_cast<qint64>(v));
        } else if (auto* flag = std::get_if<bool*>(field)) {
            ok = value.isBool();
            if (ok)
                **flag = value.toBool();
        }
        if (!ok) {
            error = QStringLiteral("the installation setting \"%1\" has a value of the wrong type").arg(it.key());
            return false;
        }
    }
    // The picture is kept only when UsePicture ended true and BackgroundPicture names an existing
    // path that is not a folder. Otherwise the path is cleared along with the flag.
    d.UsePicture = d.UsePicture && PathExists(d.BackgroundPicture) && !FolderExists(d.BackgroundPicture);
    if (!d.UsePicture)
        d.BackgroundPicture.clear();
    data = d;
    return true;
}
