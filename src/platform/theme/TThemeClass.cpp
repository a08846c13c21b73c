/*
 * Builds a fixed list of ten named looks, turns a look into a QPalette, picks its accent colour by
 * contrast, and finds looks by name. Each look is filled in by its own maker function. MakeThemes
 * then numbers the looks in list order and, for styled looks only, fills any colour left unset
 * from a related colour. RegisteredThemes builds that list once and keeps it for the whole run, so
 * ThemeNames and FindThemeClass read from the same storage. Palette and Accent work on whichever
 * look they are called on and change nothing.
 */
#include "platform/theme/TThemeClass.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// QColor::fromRgb ignores the alpha byte of rgb, so the six-digit literals below give fully opaque
// colours.
QColor C(QRgb rgb)
{
    return QColor::fromRgb(rgb);
}

// Fills the fields that most looks derive from others; a look overrides what it needs.
void DeriveDefaults(TThemeClass& t)
{
    // A default-constructed QColor is invalid, so each step fills a field only when the look left
    // it unset. Example: Base 255 with darker(104) divides the value by 1.04, giving about 245.
    if (!t.AlternateBase.isValid())
        t.AlternateBase = t.Base.darker(104);
    // With no bottom colour set, bottom equals top, so the averaged button colour in Palette comes
    // out as ButtonTop.
    if (!t.ButtonBottom.isValid())
        t.ButtonBottom = t.ButtonTop;
    if (!t.MenuBarBottom.isValid())
        t.MenuBarBottom = t.MenuBarTop;
    if (!t.MenuGutter.isValid())
        t.MenuGutter = t.MenuFill;
    if (!t.MenuSelectionBorder.isValid())
        t.MenuSelectionBorder = t.MenuSelection;
    if (!t.HeaderBottom.isValid())
        t.HeaderBottom = t.HeaderTop;
    if (!t.ToolBarBottom.isValid())
        t.ToolBarBottom = t.ToolBarTop;
    // Among the looks here, only Advanced sets its own tooltip colours; every other styled look
    // gets these two.
    if (!t.ToolTipBase.isValid())
        t.ToolTipBase = C(0xffffe1);
    if (!t.ToolTipText.isValid())
        t.ToolTipText = C(0x000000);
}

// Sets no Radius_px, Gradients or Frames, so those keep the class defaults. AlternateBase, the
// bottom colours, gutter, selection border and tooltip colours come from DeriveDefaults.
TThemeClass Flat()
{
    TThemeClass t;
    t.Name = QStringLiteral("Flat");
    t.Window = C(0xf0f0f0);
    t.WindowText = C(0x1b1b1b);
    t.Base = C(0xffffff);
    t.Text = C(0x1b1b1b);
    t.ButtonTop = C(0xe3e3e3);
    t.ButtonText = C(0x1b1b1b);
    t.ButtonBorder = C(0xa0a0a0);
    t.HoverFill = C(0xd9e8f7);
    t.HoverBorder = C(0x3c7fb1);
    t.PressedFill = C(0xbcd6ee);
    t.Border = C(0xa8a8a8);
    t.FocusColor = C(0x0a64c2);
    t.Highlight = C(0x0a64c2);
    t.HighlightedText = C(0xffffff);
    t.MenuBarTop = C(0xf0f0f0);
    t.MenuBarText = C(0x1b1b1b);
    t.MenuFill = C(0xffffff);
    t.MenuText = C(0x1b1b1b);
    t.MenuSelection = C(0x0a64c2);
    t.MenuSelectionText = C(0xffffff);
    t.HeaderTop = C(0xe8e8e8);
    t.HeaderText = C(0x1b1b1b);
    t.ToolBarTop = C(0xf0f0f0);
    t.Progress = C(0x5cbf7f);
    t.GroupTitle = C(0x1b1b1b);
    t.Link = C(0x0a58ad);
    t.DisabledText = C(0x848484);
    t.DisabledFill = C(0xf4f4f4);
    return t;
}

// Unlike Flat, this look sets its own MenuSelectionBorder, so DeriveDefaults leaves that field as
// it is.
TThemeClass Highlight()
{
    TThemeClass t;
    t.Name = QStringLiteral("Highlight");
    t.Radius_px = 2;
    t.Window = C(0xf6f5f0);
    t.WindowText = C(0x202020);
    t.Base = C(0xffffff);
    t.Text = C(0x202020);
    t.ButtonTop = C(0xffffff);
    t.ButtonText = C(0x202020);
    t.ButtonBorder = C(0x9a998f);
    t.HoverFill = C(0xffe7a3);
    t.HoverBorder = C(0xd98a00);
    t.PressedFill = C(0xffd166);
    t.Border = C(0xb0afa5);
    t.FocusColor = C(0xc96f00);
    t.Highlight = C(0xffc640);
    t.HighlightedText = C(0x1a1a1a);
    t.MenuBarTop = C(0xfbfaf6);
    t.MenuBarText = C(0x202020);
    t.MenuFill = C(0xffffff);
    t.MenuText = C(0x202020);
    t.MenuSelection = C(0xffe08a);
    t.MenuSelectionText = C(0x1a1a1a);
    t.MenuSelectionBorder = C(0xd98a00);
    t.HeaderTop = C(0xf1efe6);
    t.HeaderText = C(0x202020);
    t.ToolBarTop = C(0xfbfaf6);
    t.Progress = C(0xf0a000);
    t.GroupTitle = C(0x8a4f00);
    t.Link = C(0x0b57a4);
    t.DisabledText = C(0x85847c);
    t.DisabledFill = C(0xf3f2ee);
    return t;
}

// The only look here that sets Frames, and it gives AlternateBase directly instead of taking it
// from Base.
TThemeClass Lines()
{
    TThemeClass t;
    t.Name = QStringLiteral("Lines");
    t.Frames = TFrameStyle::Lines;
    t.Window = C(0xffffff);
    t.WindowText = C(0x111111);
    t.Base = C(0xffffff);
    t.AlternateBase = C(0xf5f5f5);
    t.Text = C(0x111111);
    t.ButtonTop = C(0xffffff);
    t.ButtonText = C(0x111111);
    t.ButtonBorder = C(0x333333);
    t.HoverFill = C(0xededed);
    t.HoverBorder = C(0x000000);
    t.PressedFill = C(0xdcdcdc);
    t.Border = C(0x555555);
    t.FocusColor = C(0xb3261e);
    t.Highlight = C(0x303030);
    t.HighlightedText = C(0xffffff);
    t.MenuBarTop = C(0xffffff);
    t.MenuBarText = C(0x111111);
    t.MenuFill = C(0xffffff);
    t.MenuText = C(0x111111);
    t.MenuSelection = C(0x303030);
    t.MenuSelectionText = C(0xffffff);
    t.HeaderTop = C(0xffffff);
    t.HeaderText = C(0x111111);
    t.ToolBarTop = C(0xffffff);
    t.Progress = C(0xa8a8a8);
    t.GroupTitle = C(0xb3261e);
    t.Link = C(0x1a4fa0);
    t.DisabledText = C(0x8a8a8a);
    t.DisabledFill = C(0xf7f7f7);
    return t;
}

// Sets Gradients along with ButtonBottom, HeaderBottom and ToolBarBottom. MenuBarBottom is left
// unset and is copied from MenuBarTop.
TThemeClass Luna()
{
    TThemeClass t;
    t.Name = QStringLiteral("Luna");
    t.Radius_px = 3;
    t.Gradients = true;
    t.Window = C(0xece9d8);
    t.WindowText = C(0x000000);
    t.Base = C(0xffffff);
    t.Text = C(0x000000);
    t.ButtonTop = C(0xffffff);
    t.ButtonBottom = C(0xdedbcb);
    t.ButtonText = C(0x000000);
    t.ButtonBorder = C(0x003c74);
    t.HoverFill = C(0xfff6dc);
    t.HoverBorder = C(0xe59700);
    t.PressedFill = C(0xe2dfcf);
    t.Border = C(0x7f9db9);
    t.FocusColor = C(0x2a62c2);
    t.Highlight = C(0x316ac5);
    t.HighlightedText = C(0xffffff);
    t.MenuBarTop = C(0xece9d8);
    t.MenuBarText = C(0x000000);
    t.MenuFill = C(0xffffff);
    t.MenuText = C(0x000000);
    t.MenuSelection = C(0x316ac5);
    t.MenuSelectionText = C(0xffffff);
    t.HeaderTop = C(0xfaf9f4);
    t.HeaderBottom = C(0xdcd8c6);
    t.HeaderText = C(0x000000);
    t.ToolBarTop = C(0xf7f6ee);
    t.ToolBarBottom = C(0xe2dfcd);
    t.Progress = C(0x2fbf3a);
    t.GroupTitle = C(0x0046d5);
    t.Link = C(0x0046d5);
    t.DisabledText = C(0x838177);
    t.DisabledFill = C(0xf3f1e7);
    return t;
}

// Sets every derivable colour except AlternateBase and the tooltip pair, so DeriveDefaults fills
// only those three.
TThemeClass MetalLuna()
{
    TThemeClass t;
    t.Name = QStringLiteral("MetalLuna");
    t.Radius_px = 3;
    t.Gradients = true;
    t.Window = C(0xe4e6eb);
    t.WindowText = C(0x15171a);
    t.Base = C(0xffffff);
    t.Text = C(0x15171a);
    t.ButtonTop = C(0xfdfdfe);
    t.ButtonBottom = C(0xc6cbd4);
    t.ButtonText = C(0x15171a);
    t.ButtonBorder = C(0x6e7582);
    t.HoverFill = C(0xf0f5fd);
    t.HoverBorder = C(0x3f6fb0);
    t.PressedFill = C(0xb9c1cd);
    t.Border = C(0x8c929c);
    t.FocusColor = C(0x2f64b3);
    t.Highlight = C(0x3b68a8);
    t.HighlightedText = C(0xffffff);
    t.MenuBarTop = C(0xf5f6f8);
    t.MenuBarBottom = C(0xcfd3da);
    t.MenuBarText = C(0x15171a);
    t.MenuFill = C(0xf9fafb);
    t.MenuText = C(0x15171a);
    t.MenuGutter = C(0xe1e4e9);
    t.MenuSelection = C(0x3b68a8);
    t.MenuSelectionText = C(0xffffff);
    t.MenuSelectionBorder = C(0x2c5288);
    t.HeaderTop = C(0xf6f7f9);
    t.HeaderBottom = C(0xd0d4db);
    t.HeaderText = C(0x15171a);
    t.ToolBarTop = C(0xf1f2f5);
    t.ToolBarBottom = C(0xd3d7de);
    t.Progress = C(0x7ea3d6);
    t.GroupTitle = C(0x2c4a78);
    t.Link = C(0x1f56a6);
    t.DisabledText = C(0x7a7f88);
    t.DisabledFill = C(0xeceef1);
    return t;
}

// Window lightness is about 50, below 128, so Palette takes its dark branch for BrightText, Light
// and Shadow.
TThemeClass Advanced()
{
    TThemeClass t;
    t.Name = QStringLiteral("Advanced");
    t.Radius_px = 4;
    t.Gradients = true;
    t.Window = C(0x2d3038);
    t.WindowText = C(0xe8e8e8);
    t.Base = C(0x1f2228);
    t.AlternateBase = C(0x272a31);
    t.Text = C(0xececec);
    t.ButtonTop = C(0x4a505c);
    t.ButtonBottom = C(0x3a3e48);
    t.ButtonText = C(0xf0f0f0);
    t.ButtonBorder = C(0x6a7280);
    t.HoverFill = C(0x566070);
    t.HoverBorder = C(0x5aa9ff);
    t.PressedFill = C(0x2f333b);
    t.Border = C(0x5f6673);
    t.FocusColor = C(0x5aa9ff);
    t.Highlight = C(0x2a6cc0);
    t.HighlightedText = C(0xffffff);
    t.MenuBarTop = C(0x2a2d34);
    t.MenuBarBottom = C(0x22252b);
    t.MenuBarText = C(0xe8e8e8);
    t.MenuFill = C(0x2a2d34);
    t.MenuText = C(0xe8e8e8);
    t.MenuSelection = C(0x2a6cc0);
    t.MenuSelectionText = C(0xffffff);
    t.HeaderTop = C(0x40444f);
    t.HeaderBottom = C(0x33373f);
    t.HeaderText = C(0xe8e8e8);
    t.ToolBarTop = C(0x33363e);
    t.ToolBarBottom = C(0x2a2d33);
    t.Progress = C(0x2c7043);
    t.GroupTitle = C(0x8cc4ff);
    t.Link = C(0x7fb8ff);
    t.DisabledText = C(0x868b95);
    t.DisabledFill = C(0x2a2c31);
    t.ToolTipBase = C(0x3a3e48);
    t.ToolTipText = C(0xf0f0f0);
    return t;
}

// The name has a space in it, so FindThemeClass matches "Cool Flat" and not the maker's name.
TThemeClass CoolFlat()
{
    TThemeClass t;
    t.Name = QStringLiteral("Cool Flat");
    t.Radius_px = 2;
    t.Window = C(0xe9f1f4);
    t.WindowText = C(0x14323d);
    t.Base = C(0xffffff);
    t.AlternateBase = C(0xf2f7f9);
    t.Text = C(0x14323d);
    t.ButtonTop = C(0xd3e5ec);
    t.ButtonText = C(0x14323d);
    t.ButtonBorder = C(0x8cb3c2);
    t.HoverFill = C(0xbfe0ea);
    t.HoverBorder = C(0x1f7a8c);
    t.PressedFill = C(0xa9d3e0);
    t.Border = C(0x9dbfcc);
    t.FocusColor = C(0x1f7a8c);
    t.Highlight = C(0x1f6f80);
    t.HighlightedText = C(0xffffff);
    t.MenuBarTop = C(0x1f5f70);
    t.MenuBarText = C(0xffffff);
    t.MenuFill = C(0xf7fbfc);
    t.MenuText = C(0x14323d);
    t.MenuSelection = C(0x1f6f80);
    t.MenuSelectionText = C(0xffffff);
    t.HeaderTop = C(0xdcebf0);
    t.HeaderText = C(0x14323d);
    t.ToolBarTop = C(0xdfecf1);
    t.Progress = C(0x5fc2b5);
    t.GroupTitle = C(0x1f6f80);
    t.Link = C(0x13678a);
    t.DisabledText = C(0x6f8992);
    t.DisabledFill = C(0xf0f5f7);
    return t;
}

// Has no rounding and no gradients, but sets its own gutter and selection border.
TThemeClass OfficeXP()
{
    TThemeClass t;
    t.Name = QStringLiteral("OfficeXP");
    t.Window = C(0xefede6);
    t.WindowText = C(0x000000);
    t.Base = C(0xffffff);
    t.Text = C(0x000000);
    t.ButtonTop = C(0xf7f6f2);
    t.ButtonText = C(0x000000);
    t.ButtonBorder = C(0x8d8b84);
    t.HoverFill = C(0xc1d2ee);
    t.HoverBorder = C(0x316ac5);
    t.PressedFill = C(0x98b5e2);
    t.Border = C(0x8d8b84);
    t.FocusColor = C(0x316ac5);
    t.Highlight = C(0xb6cbed);
    t.HighlightedText = C(0x000000);
    t.MenuBarTop = C(0xf7f6f3);
    t.MenuBarText = C(0x000000);
    t.MenuFill = C(0xfcfcfb);
    t.MenuText = C(0x000000);
    t.MenuGutter = C(0xe3e0d7);
    t.MenuSelection = C(0xc1d2ee);
    t.MenuSelectionText = C(0x000000);
    t.MenuSelectionBorder = C(0x316ac5);
    t.HeaderTop = C(0xf7f6f3);
    t.HeaderText = C(0x000000);
    t.ToolBarTop = C(0xf7f6f3);
    t.Progress = C(0x7fa4e0);
    t.GroupTitle = C(0x2c4b8a);
    t.Link = C(0x1c4fa8);
    t.DisabledText = C(0x828079);
    t.DisabledFill = C(0xf5f4f0);
    return t;
}

// Lookup uses the Name field, so this look is found as "KDE".
TThemeClass Kde()
{
    TThemeClass t;
    t.Name = QStringLiteral("KDE");
    t.Radius_px = 4;
    t.Gradients = true;
    t.Window = C(0xeff0f1);
    t.WindowText = C(0x232627);
    t.Base = C(0xfcfcfc);
    t.AlternateBase = C(0xf3f4f5);
    t.Text = C(0x232627);
    t.ButtonTop = C(0xfcfcfc);
    t.ButtonBottom = C(0xeceef0);
    t.ButtonText = C(0x232627);
    t.ButtonBorder = C(0xa9adb1);
    t.HoverFill = C(0xe8f4fb);
    t.HoverBorder = C(0x2387c0);
    t.PressedFill = C(0xcde8f7);
    t.Border = C(0xb0b4b8);
    t.FocusColor = C(0x2387c0);
    t.Highlight = C(0x1e72b8);
    t.HighlightedText = C(0xffffff);
    t.MenuBarTop = C(0xeff0f1);
    t.MenuBarText = C(0x232627);
    t.MenuFill = C(0xfcfcfc);
    t.MenuText = C(0x232627);
    t.MenuSelection = C(0x1e72b8);
    t.MenuSelectionText = C(0xffffff);
    t.HeaderTop = C(0xf5f6f7);
    t.HeaderBottom = C(0xe3e5e7);
    t.HeaderText = C(0x232627);
    t.ToolBarTop = C(0xeff0f1);
    t.Progress = C(0x3daee9);
    t.GroupTitle = C(0x232627);
    t.Link = C(0x1d6fb8);
    t.DisabledText = C(0x7f8387);
    t.DisabledFill = C(0xf4f5f6);
    return t;
}

// Kind is Plain, so MakeThemes skips DeriveDefaults here and every colour keeps its
// default-constructed value.
TThemeClass NoTheme()
{
    TThemeClass t;
    t.Name = QStringLiteral("No Theme");
    t.Kind = TThemeKind::Plain;
    return t;
}

// Position becomes the array index, so Flat is 0 and No Theme is 9. ThemeNames lists the looks in
// the same order.
std::array<TThemeClass, 10> MakeThemes()
{
    std::array<TThemeClass, 10> themes = {Flat(),     Highlight(), Lines(),    Luna(), MetalLuna(),
                                          Advanced(), CoolFlat(),  OfficeXP(), Kde(),  NoTheme()};
    for (size_t i = 0; i < themes.size(); ++i) {
        themes[i].Position = static_cast<int>(i);
        if (themes[i].Kind == TThemeKind::Styled)
            DeriveDefaults(themes[i]);
    }
    return themes;
}

}  // namespace

// All three colour groups get the same colours, except that the Disabled group swaps in
// DisabledText and DisabledFill. With Gradients, the button colour is the per-channel mean of top
// and bottom. For Luna, red is (255+222)/2, about 238.
QPalette TThemeClass::Palette() const
{
    QPalette p;
    const QColor button = Gradients ? QColor::fromRgbF((ButtonTop.redF() + ButtonBottom.redF()) / 2,
                                                       (ButtonTop.greenF() + ButtonBottom.greenF()) / 2,
                                                       (ButtonTop.blueF() + ButtonBottom.blueF()) / 2)
                                    : ButtonTop;
    // QColor lightness runs from 0 to 255. Anything below the midpoint counts as a dark look,
    // which flips BrightText to black and changes Light and Shadow.
    const bool dark = Window.lightness() < 128;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, Window);
        p.setColor(group, QPalette::WindowText, disabled ? DisabledText : WindowText);
        p.setColor(group, QPalette::Base, disabled ? DisabledFill : Base);
        p.setColor(group, QPalette::AlternateBase, AlternateBase);
        p.setColor(group, QPalette::Text, disabled ? DisabledText : Text);
        p.setColor(group, QPalette::Button, disabled ? DisabledFill : button);
        p.setColor(group, QPalette::ButtonText, disabled ? DisabledText : ButtonText);
        p.setColor(group, QPalette::BrightText, dark ? QColor(Qt::black) : QColor(Qt::white));
        // In the Disabled group the selection is drawn as DisabledText behind DisabledFill text,
        // the reverse of disabled plain text.
        p.setColor(group, QPalette::Highlight, disabled ? DisabledText : Highlight);
        p.setColor(group, QPalette::HighlightedText, disabled ? DisabledFill : HighlightedText);
        p.setColor(group, QPalette::Link, Link);
        // darker(120) divides the value by 1.2, so a link value of 168 becomes 140.
        p.setColor(group, QPalette::LinkVisited, Link.darker(120));
        p.setColor(group, QPalette::ToolTipBase, ToolTipBase);
        p.setColor(group, QPalette::ToolTipText, ToolTipText);
        p.setColor(group, QPalette::PlaceholderText, DisabledText);
        // Bevel shades the Fusion style draws frames and grooves with.
        p.setColor(group, QPalette::Light, dark ? button.lighter(140) : QColor(Qt::white));
        // lighter(115) raises the button value by 15 percent, capped at the top of the range.
        p.setColor(group, QPalette::Midlight, button.lighter(115));
        p.setColor(group, QPalette::Mid, Border);
        p.setColor(group, QPalette::Dark, ButtonBorder);
        // Light looks derive the shadow from ButtonBorder, darker by a factor of 1.5. Dark looks
        // use black because a darker shade of a dark border would hardly show.
        p.setColor(group, QPalette::Shadow, dark ? QColor(Qt::black) : ButtonBorder.darker(150));
    }
    return p;
}

// Uses Highlight only when it stands out from Base by a ratio of at least 3. Example: the
// Highlight look's Highlight on its Base gives about 1.6, so Accent returns FocusColor.
QColor TThemeClass::Accent() const
{
    return ContrastRatio(Highlight, Base) >= 3.0 ? Highlight : FocusColor;
}

// Linearises each channel, weights the channels into a luminance between 0 and 1, and divides the
// lighter value plus 0.05 by the darker value plus 0.05. The result runs from 1 for equal colours
// to 21 for black against white, and the argument order does not matter.
double ContrastRatio(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& c) {
        // Small channel values scale linearly. Above the 0.03928 cut they follow a 2.4 power
        // curve, so 0.776 maps to about 0.564.
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::span<const TThemeClass> RegisteredThemes()
{
    // A function-local static is built on first call and initialised once, even across threads.
    // The returned span and the pointers from FindThemeClass stay valid until the program ends.
    static const std::array<TThemeClass, 10> themes = MakeThemes();
    return themes;
}

QStringList ThemeNames()
{
    QStringList names;
    for (const TThemeClass& theme : RegisteredThemes())
        names << theme.Name;
    return names;
}

const TThemeClass* FindThemeClass(const QString& name)
{
    // An empty name returns nullptr without searching. The search compares names case-sensitively,
    // returns the first match, and returns nullptr when nothing matches.
    if (name.isEmpty())
        return nullptr;
    for (const TThemeClass& theme : RegisteredThemes())
        if (theme.Name == name)
            return &theme;
    return nullptr;
}
