#include "ViewerSettings.h"

#include "system/UnitGlobe.h"

#include <algorithm>

QString ViewerSettingsKey(const std::string& title)
{
    QString name = QString::fromStdString(title).trimmed();
    for (QChar& c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    if (name.isEmpty())
        name = QStringLiteral("_");
    return QStringLiteral("Screen Savers/") + name;
}

player::TViewerSettings LoadViewerSettings(const player::TPlayerProject& project)
{
    player::TViewerSettings s;
    s.Use = project.UseSettingsBox;
    s.ImageInterval_s = std::clamp(project.ImageInterval, 1, 60);
    s.Effects = true;
    s.Music = !project.MusicMute;
    s.RandomOrder = project.MediaPlayOrder == 1;
    if (!s.Use)
        return s;
    auto key = OpenRegistryKey(ViewerSettingsKey(project.Title));
    s.ImageInterval_s = std::clamp(key->value(QStringLiteral("ImageInterval"), s.ImageInterval_s).toInt(), 1, 60);
    s.Effects = key->value(QStringLiteral("Effects"), s.Effects).toBool();
    s.Music = key->value(QStringLiteral("Music"), s.Music).toBool();
    s.RandomOrder = key->value(QStringLiteral("RandomOrder"), s.RandomOrder).toBool();
    return s;
}

void SaveViewerSettings(const player::TPlayerProject& project, const player::TViewerSettings& settings)
{
    auto key = OpenRegistryKey(ViewerSettingsKey(project.Title));
    key->setValue(QStringLiteral("ImageInterval"), std::clamp(settings.ImageInterval_s, 1, 60));
    key->setValue(QStringLiteral("Effects"), settings.Effects);
    key->setValue(QStringLiteral("Music"), settings.Music);
    key->setValue(QStringLiteral("RandomOrder"), settings.RandomOrder);
    key->sync();
}
