#include "platform/theme/TThemeEngine.h"

#include "platform/theme/ThemeStyleSheet.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace {

// The application's own style and palette, taken before the first look is applied, so
// that the plain look can give them back.
struct TPlatformLook {
    bool Captured = false;
    QString StyleName;
    QPalette Palette;
};

TPlatformLook& PlatformLook()
{
    static TPlatformLook look;
    return look;
}

// The look in force application-wide; empty until the first one is applied.
QString& AppliedThemeName()
{
    static QString name;
    return name;
}

void CapturePlatformLook()
{
    TPlatformLook& look = PlatformLook();
    if (look.Captured)
        return;
    look.Captured = true;
    look.StyleName = QApplication::style() ? QApplication::style()->name() : QString();
    look.Palette = QApplication::style() ? QApplication::style()->standardPalette() : QApplication::palette();
}

void SetApplicationLook(const TThemeClass& theme)
{
    CapturePlatformLook();
    if (theme.Kind == TThemeKind::Plain) {
        const TPlatformLook& look = PlatformLook();
        // The style sheet goes first: it wraps the style, and changing the style under a
        // sheet would repolish every widget twice.
        qApp->setStyleSheet(QString());
        if (QStyle* style = QStyleFactory::create(look.StyleName))
            QApplication::setStyle(style);
        QApplication::setPalette(look.Palette);
        return;
    }
    qApp->setStyleSheet(QString());
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    QApplication::setPalette(theme.Palette());
    qApp->setStyleSheet(ThemeStyleSheet(theme));
}

}  // namespace

TThemeEngine::TThemeEngine()
    : m_theme(FindThemeClass(QString::fromLatin1(DefaultThemeName)))
{}

bool TThemeEngine::ApplyTheme(const QString& name)
{
    const TThemeClass* theme = FindThemeClass(name);
    if (!theme)
        return false;
    m_theme = theme;
    if (AppliedThemeName() != theme->Name)
        Refresh();
    return true;
}

bool TThemeEngine::ApplyTheme(int index)
{
    const auto themes = RegisteredThemes();
    if (index < 0 || static_cast<size_t>(index) >= themes.size())
        return false;
    return ApplyTheme(themes[static_cast<size_t>(index)].Name);
}

void TThemeEngine::Refresh()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    SetApplicationLook(*m_theme);
    AppliedThemeName() = m_theme->Name;
}

QString CurrentThemeName()
{
    const QString& name = AppliedThemeName();
    return name.isEmpty() ? QString::fromLatin1(DefaultThemeName) : name;
}
