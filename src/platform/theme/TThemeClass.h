#pragma once
// The registered looks of the user interface. Each look is a record of colours and shape
// settings; TThemeEngine turns one into a Qt style, a palette and a style sheet.

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <span>

// How a look draws its controls.
enum class TThemeKind {
    Styled,  // Fusion, the look's palette and its generated style sheet
    Plain,   // the platform's own style and palette, no style sheet
};

// How controls are framed and how the keyboard focus is marked.
enum class TFrameStyle {
    Box,    // every control framed on all sides; the focus colours and thickens the frame
    Lines,  // edits and group boxes drawn with single lines; the focus is a line under the control
};

struct TThemeClass {
    QString Name;
    int Position = 0;  // place in the registration order; the Theme menu item's tag
    TThemeKind Kind = TThemeKind::Styled;
    TFrameStyle Frames = TFrameStyle::Box;
    int Radius_px = 0;       // corner radius of buttons, edits and frames
    bool Gradients = false;  // buttons, bars and headers drawn with vertical gradients

    // Window and content areas.
    QColor Window, WindowText, Base, AlternateBase, Text;
    // Buttons: face (top and bottom of the gradient; equal when flat), text and frame.
    QColor ButtonTop, ButtonBottom, ButtonText, ButtonBorder;
    // Hover and pressed faces and the hover frame.
    QColor HoverFill, HoverBorder, PressedFill;
    // Frames of edits, lists and group boxes, and the focus mark.
    QColor Border, FocusColor;
    // Selection.
    QColor Highlight, HighlightedText;
    // Menu bar, menus and their selected item.
    QColor MenuBarTop, MenuBarBottom, MenuBarText, MenuFill, MenuText, MenuGutter;
    QColor MenuSelection, MenuSelectionText, MenuSelectionBorder;
    // Column headers, tabs, tool bar and status bar.
    QColor HeaderTop, HeaderBottom, HeaderText, ToolBarTop, ToolBarBottom;
    // Progress bar chunk, group box titles and links.
    QColor Progress, GroupTitle, Link;
    // Disabled text and faces.
    QColor DisabledText, DisabledFill;
    // Tool tips.
    QColor ToolTipBase, ToolTipText;

    QPalette Palette() const;
    // The colour of set marks and filled slider tracks: the selection colour, or the focus
    // colour when the selection colour is too pale to stand out from the content face.
    QColor Accent() const;
};

// The contrast ratio of two colours (1 to 21), from their relative luminance.
double ContrastRatio(const QColor& a, const QColor& b);

// Every registered look in registration order.
std::span<const TThemeClass> RegisteredThemes();
// Their names in registration order.
QStringList ThemeNames();
// The registered look whose name equals name exactly (case-sensitive); nullptr for an
// empty or unknown name.
const TThemeClass* FindThemeClass(const QString& name);
// The look every theme engine starts with.
inline constexpr const char* DefaultThemeName = "MetalLuna";
