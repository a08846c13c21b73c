#pragma once
// A theme engine sets the look of every window of the program: the Qt style, the palette
// and the application-wide style sheet of one registered look. All engines share the one
// application, so the look applied last is the one in force.

#include "platform/theme/TThemeClass.h"

#include <QString>
#include <QStringList>

class TThemeEngine {
public:
    // Starts with the default look ("MetalLuna") as its theme; nothing is applied until
    // ApplyTheme is called.
    TThemeEngine();

    static QStringList ThemeNames() { return ::ThemeNames(); }

    // Makes the registered look of that name this engine's theme and applies it to the whole
    // application (nothing is redrawn when that look is already in force). False, with
    // nothing changed, for an unknown name.
    bool ApplyTheme(const QString& name);
    // Applies the look at position index of the registration order.
    bool ApplyTheme(int index);
    // Applies this engine's theme to the application again and redraws every window.
    void Refresh();

    QString CurrentTheme() const { return m_theme->Name; }
    const TThemeClass& CurrentThemeClass() const { return *m_theme; }

private:
    const TThemeClass* m_theme;
};

// The name of the look in force for the whole application: the last one applied by any
// engine, or "MetalLuna" before any was applied. Outputs carry it as their theme name.
QString CurrentThemeName();
