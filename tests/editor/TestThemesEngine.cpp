// The registered looks, FindThemeClass, the engine's application-wide effect and the
// readability of every look's colours.

#include "platform/theme/TThemeEngine.h"
#include "platform/theme/ThemeStyleSheet.h"

#include <QApplication>
#include <QLineEdit>
#include <QSet>
#include <QStyle>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Relative luminance and contrast ratio as the web accessibility guidelines define them.
double Luminance(const QColor& color)
{
    // Each 0..1 channel is linearised: values at or below 0.03928 are scaled down by 12.92 and
    // brighter ones follow the 2.4 power curve. For example, 0.5 becomes ((0.5+0.055)/1.055)^2.4,
    // about 0.214.
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // The weights sum to 1, so white gives 1 and black gives 0, and green counts about ten times
    // as much as blue.
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    // The ratio puts the lighter colour on top, so argument order does not matter. The +0.05 keeps
    // black finite: white on black is 1.05/0.05 = 21 and identical colours give 1. White on a 0.5
    // grey is 1.05/(0.214+0.05), about 3.98, which passes the 3:1 focus rule but fails the 4.5:1
    // text rule.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A theme's index in this list must equal its Position, and "No Theme" must sit last as the one
// Plain look.
const QStringList RegisteredOrder = {"Flat",     "Highlight", "Lines",    "Luna", "MetalLuna",
                                     "Advanced", "Cool Flat", "OfficeXP", "KDE",  "No Theme"};

}  // namespace

TEST(ThemeRegistry, TenLooksInRegistrationOrder)
{
    EXPECT_EQ(ThemeNames(), RegisteredOrder);
    EXPECT_EQ(TThemeEngine::ThemeNames(), RegisteredOrder);
    const auto themes = RegisteredThemes();
    // Position must equal the theme's index, because the engine's index overload and the menu
    // items' data both rely on that match.
    for (size_t i = 0; i < themes.size(); ++i)
        EXPECT_EQ(themes[i].Position, static_cast<int>(i)) << themes[i].Name.toStdString();
    // Only the last look, No Theme, is Plain; the tests below skip it when they walk the Styled
    // looks.
    EXPECT_EQ(themes.back().Kind, TThemeKind::Plain);
}

TEST(ThemeRegistry, FindThemeClassMatchesExactNamesOnly)
{
    struct Case {
        const char* name;
        int position;  // -1: no theme
    };
    // The lookup is exact. Case, leading or trailing blanks, a missing inner blank and an empty
    // string all fail to find a theme.
    const Case cases[] = {
        {"Flat", 0},       {"MetalLuna", 4},   {"Cool Flat", 6}, {"No Theme", 9},  {"", -1},        {"flat", -1},
        {"METALLUNA", -1}, {"MetalLuna ", -1}, {" Flat", -1},    {"CoolFlat", -1}, {"Unknown", -1}, {"No theme", -1},
    };
    for (const Case& c : cases) {
        const TThemeClass* theme = FindThemeClass(QString::fromUtf8(c.name));
        if (c.position < 0) {
            EXPECT_EQ(theme, nullptr) << '"' << c.name << '"';
        } else {
            ASSERT_NE(theme, nullptr) << c.name;
            EXPECT_EQ(theme->Position, c.position);
            EXPECT_EQ(theme->Name, QString::fromUtf8(c.name));
        }
    }
    // A null QString must also find nothing, not only the empty "" case above.
    EXPECT_EQ(FindThemeClass(QString()), nullptr);
}

TEST(ThemeEngine, EveryEngineStartsWithMetalLuna)
{
    // The Flat applied to second must not carry over into third. Each engine reports MetalLuna
    // until ApplyTheme is called on it, whatever other engines did before.
    const TThemeEngine first;
    TThemeEngine second;
    second.ApplyTheme(QStringLiteral("Flat"));
    const TThemeEngine third;
    EXPECT_EQ(first.CurrentTheme(), QStringLiteral("MetalLuna"));
    EXPECT_EQ(third.CurrentTheme(), QStringLiteral("MetalLuna"));
    EXPECT_EQ(second.CurrentTheme(), QStringLiteral("Flat"));
}

TEST(ThemeEngine, StyledLookSetsStylePaletteAndSheetForTheWholeApplication)
{
    TThemeEngine engine;
    for (const TThemeClass& theme : RegisteredThemes()) {
        if (theme.Kind != TThemeKind::Styled)
            continue;
        SCOPED_TRACE(theme.Name.toStdString());
        // Applying a look changes state for the whole application: the engine's name, the global
        // CurrentThemeName, qApp's style sheet and QApplication's palette.
        ASSERT_TRUE(engine.ApplyTheme(theme.Name));
        EXPECT_EQ(engine.CurrentTheme(), theme.Name);
        EXPECT_EQ(CurrentThemeName(), theme.Name);
        EXPECT_EQ(qApp->styleSheet(), ThemeStyleSheet(theme));
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), theme.Window);
        EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::Text), theme.DisabledText);
        // A window made afterwards takes the look as well.
        QLineEdit edit;
        // The edit is created after ApplyTheme, so its palette proves the look reaches new
        // widgets, not only those that existed when it was applied.
        EXPECT_EQ(edit.palette().color(QPalette::Base), theme.Base);
        EXPECT_EQ(edit.palette().color(QPalette::Highlight), theme.Highlight);
    }
}

TEST(ThemeEngine, LooksAreDistinct)
{
    QSet<QString> sheets;
    QSet<QRgb> windows;
    for (const TThemeClass& theme : RegisteredThemes()) {
        if (theme.Kind != TThemeKind::Styled)
            continue;
        sheets.insert(ThemeStyleSheet(theme));
        windows.insert(theme.Window.rgb());
    }
    // There are nine Styled looks, the ten registered minus No Theme. A QSet drops duplicates, so
    // two looks sharing a sheet or a window colour would bring a count below 9.
    EXPECT_EQ(sheets.size(), 9);
    EXPECT_EQ(windows.size(), 9);
}

TEST(ThemeEngine, NoThemeGivesBackThePlatformLook)
{
    TThemeEngine engine;
    ASSERT_TRUE(engine.ApplyTheme(QStringLiteral("Advanced")));
    // A styled look must be in force first; otherwise an empty sheet afterwards would prove
    // nothing.
    ASSERT_FALSE(qApp->styleSheet().isEmpty());
    ASSERT_TRUE(engine.ApplyTheme(QStringLiteral("No Theme")));
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(CurrentThemeName(), QStringLiteral("No Theme"));
    // No Theme restores the current style's standard palette rather than keeping any theme colour.
    // The check against Advanced's Window rules out a stale palette.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              QApplication::style()->standardPalette().color(QPalette::Window));
    EXPECT_NE(QApplication::palette().color(QPalette::Window), FindThemeClass(QStringLiteral("Advanced"))->Window);
}

TEST(ThemeEngine, UnknownNameChangesNothing)
{
    TThemeEngine engine;
    ASSERT_TRUE(engine.ApplyTheme(QStringLiteral("Luna")));
    const QString sheet = qApp->styleSheet();
    // A null name, wrong case and an unregistered name must each return false and leave the
    // engine's name, the global name and the style sheet as they were.
    for (const QString& name : {QString(), QStringLiteral("luna"), QStringLiteral("Windows XP")}) {
        EXPECT_FALSE(engine.ApplyTheme(name)) << name.toStdString();
        EXPECT_EQ(engine.CurrentTheme(), QStringLiteral("Luna"));
        EXPECT_EQ(CurrentThemeName(), QStringLiteral("Luna"));
        EXPECT_EQ(qApp->styleSheet(), sheet);
    }
    // The index overload accepts 0 to 9 only. Both -1 and 10, one past the last theme, fail, and 2
    // selects the third name, "Lines".
    EXPECT_FALSE(engine.ApplyTheme(-1));
    EXPECT_FALSE(engine.ApplyTheme(10));
    EXPECT_TRUE(engine.ApplyTheme(2));
    EXPECT_EQ(engine.CurrentTheme(), QStringLiteral("Lines"));
}

// Text must stand out from what it is drawn on (4.5:1), focus marks from the faces around
// them (3:1), and disabled text must stay legible (2.8:1) while looking dimmer than
// enabled text.
TEST(ThemeReadability, EveryStyledLookKeepsContrast)
{
    for (const TThemeClass& t : RegisteredThemes()) {
        if (t.Kind != TThemeKind::Styled)
            continue;
        struct Pair {
            const char* what;
            QColor fore, back;
            double minimum;
        };
        const Pair pairs[] = {
            {"text on base", t.Text, t.Base, 4.5},
            {"text on alternate rows", t.Text, t.AlternateBase, 4.5},
            {"window text", t.WindowText, t.Window, 4.5},
            {"button text on top", t.ButtonText, t.ButtonTop, 4.5},
            {"button text on bottom", t.ButtonText, t.ButtonBottom, 4.5},
            {"button text on hover", t.ButtonText, t.HoverFill, 4.5},
            {"button text pressed", t.ButtonText, t.PressedFill, 4.5},
            {"selected text", t.HighlightedText, t.Highlight, 4.5},
            {"menu bar top", t.MenuBarText, t.MenuBarTop, 4.5},
            {"menu bar bottom", t.MenuBarText, t.MenuBarBottom, 4.5},
            {"menu text", t.MenuText, t.MenuFill, 4.5},
            {"menu text on gutter", t.MenuText, t.MenuGutter, 4.5},
            {"selected menu item", t.MenuSelectionText, t.MenuSelection, 4.5},
            {"header top", t.HeaderText, t.HeaderTop, 4.5},
            {"header bottom", t.HeaderText, t.HeaderBottom, 4.5},
            {"tool bar text", t.WindowText, t.ToolBarTop, 4.5},
            {"tool bar text bottom", t.WindowText, t.ToolBarBottom, 4.5},
            {"group title", t.GroupTitle, t.Window, 4.5},
            {"link", t.Link, t.Base, 4.5},
            {"progress text over the bar", t.Text, t.Progress, 4.5},
            {"progress text beside the bar", t.Text, t.Base, 4.5},
            {"tool tip", t.ToolTipText, t.ToolTipBase, 4.5},
            {"focus on window", t.FocusColor, t.Window, 3.0},
            {"focus on base", t.FocusColor, t.Base, 3.0},
            {"disabled on window", t.DisabledText, t.Window, 2.8},
            {"disabled on disabled face", t.DisabledText, t.DisabledFill, 2.8},
            {"disabled in menus", t.DisabledText, t.MenuFill, 2.8},
        };
        // The failure message names the look and the pair and shows both colours as #rrggbb.
        for (const Pair& p : pairs)
            EXPECT_GE(Contrast(p.fore, p.back), p.minimum)
                << t.Name.toStdString() << ": " << p.what << ' ' << p.fore.name().toStdString() << " on "
                << p.back.name().toStdString();
        // Disabled text must contrast less with the window than enabled window text does, so it
        // reads as dimmer.
        EXPECT_LT(Contrast(t.DisabledText, t.Window), Contrast(t.WindowText, t.Window)) << t.Name.toStdString();
    }
}
