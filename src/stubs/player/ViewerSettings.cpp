/*
 * Reads and writes the viewer's choices under a settings group named after the screen saver's
 * title, falling back to the project's values. Intervals are clamped both when loaded and when
 * saved.
 */
#include "ViewerSettings.h"

#include "system/UnitGlobe.h"

#include <algorithm>

QString ViewerSettingsKey(const std::string& title)
{
    QString name = QString::fromStdString(title).trimmed();
    // A slash would start a subgroup in the key, so slashes, backslashes and control characters
    // become underscores: " My/Show " gives "Screen Savers/My_Show".
    for (QChar& c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    // An empty or all-blank title still gets a group of its own.
    if (name.isEmpty())
        name = QStringLiteral("_");
    return QStringLiteral("Screen Savers/") + name;
}

player::TViewerSettings LoadViewerSettings(const player::TPlayerProject& project)
{
    player::TViewerSettings s = player::ProjectViewerSettings(project);
    // When the project does not offer the options, the store is not read and the project's values
    // are returned.
    if (!s.Use)
        return s;
    auto key = OpenRegistryKey(ViewerSettingsKey(project.Title));
    s.ImageInterval_s =
        player::ClampViewerInterval(key->value(QStringLiteral("ImageInterval"), s.ImageInterval_s).toInt());
    s.Effects = key->value(QStringLiteral("Effects"), s.Effects).toBool();
    s.Music = key->value(QStringLiteral("Music"), s.Music).toBool();
    s.RandomOrder = key->value(QStringLiteral("RandomOrder"), s.RandomOrder).toBool();
    return s;
}

void SaveViewerSettings(const player::TPlayerProject& project, const player::TViewerSettings& settings)
{
    auto key = OpenRegistryKey(ViewerSettingsKey(project.Title));
    // The interval is clamped before it is written as well, so the store never holds an
    // out-of-range value written here.
    key->setValue(QStringLiteral("ImageInterval"), player::ClampViewerInterval(settings.ImageInterval_s));
    key->setValue(QStringLiteral("Effects"), settings.Effects);
    key->setValue(QStringLiteral("Music"), settings.Music);
    key->setValue(QStringLiteral("RandomOrder"), settings.RandomOrder);
    key->sync();
}
