/*
 * Builds the application-wide Qt style sheet of a styled look from four rule templates whose
 * @name@ fields are replaced with the look's colours, gradients and corner radius. ThemeStyleSheet
 * fills one map from field names to colour names or gradient expressions and fills each template
 * from it in turn. The templates are the common rules, the picture rules (only when
 * ThemeImageFolder returns a folder), the boxed focus rules and, for Lines looks, the line rules.
 * Their order matters: when selectors are equally specific, the rule later in the sheet wins, so
 * the line rules override the boxed framing before them. Plain looks get an empty sheet.
 */
#include "platform/theme/ThemeStyleSheet.h"

#include "platform/theme/TThemeClass.h"
#include "platform/theme/ThemeImages.h"

#include <QMap>

namespace {

// Writes colours as #rrggbb. The alpha channel is dropped, so a translucent colour in the record
// is opaque in the sheet.
QString Name(const QColor& color)
{
    return color.name(QColor::HexRgb);
}

// A vertical gradient, or the plain colour when both ends are equal.
QString Face(const QColor& top, const QColor& bottom)
{
    // Equal ends give a plain colour name, which avoids a gradient that would draw the same colour
    // anyway.
    if (top == bottom)
        return Name(top);
    // Goes from y1:0 to y2:1 in the box's own coordinates, so the gradient always spans the
    // widget's full height, whatever its size.
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)").arg(Name(top), Name(bottom));
}

// The rules every styled look shares; @name@ fields are filled from the look's record.
constexpr const char* CommonRules = R"(
QToolTip { color: @tipText@; background: @tipBase@; border: 1px solid @border@; padding: 2px; }
QMenuBar { background: @menuBar@; color: @menuBarText@; border-bottom: 1px solid @border@; }
QMenuBar::item { background: transparent; color: @menuBarText@; padding: 4px 9px; border: 1px solid transparent; border-radius: @radius@px; }
QMenuBar::item:selected, QMenuBar::item:pressed { background: @menuSel@; color: @menuSelText@; border-color: @menuSelBorder@; }
QMenu { background: @menuFill@; color: @menuText@; border: 1px solid @buttonBorder@; padding: 2px; }
QMenu::item { background: transparent; padding: 4px 26px 4px 28px; border: 1px solid transparent; border-radius: @radius@px; }
QMenu::item:selected { background: @menuSel@; color: @menuSelText@; border-color: @menuSelBorder@; }
QMenu::item:disabled { color: @disabledText@; background: transparent; border-color: transparent; }
QMenu::separator { height: 1px; background: @border@; margin: 3px 4px 3px 28px; }
QToolBar { background: @toolBar@; border: none; border-bottom: 1px solid @border@; spacing: 2px; padding: 2px; }
QToolButton { background: transparent; color: @windowText@; border: 1px solid transparent; border-radius: @radius@px; padding: 3px; }
QToolButton:hover { background: @hoverFill@; border-color: @hoverBorder@; }
QToolButton:pressed, QToolButton:checked { background: @pressedFill@; border-color: @hoverBorder@; }
QToolButton:focus { border-color: @focus@; }
QToolButton:disabled { color: @disabledText@; }
QPushButton { color: @buttonText@; background: @buttonFace@; border: 1px solid @buttonBorder@; border-radius: @radius@px; padding: 4px 14px; min-height: 17px; }
QPushButton:hover { background: @hoverFace@; border-color: @hoverBorder@; }
QPushButton:pressed, QPushButton:checked { background: @pressedFill@; border-color: @hoverBorder@; }
QPushButton:default { border: 2px solid @buttonBorder@; padding: 3px 13px; }
QPushButton:disabled { color: @disabledText@; background: @disabledFill@; border-color: @border@; }
QLineEdit, QPlainTextEdit, QTextEdit, QAbstractItemView, QComboBox, QAbstractSpinBox { color: @text@; background: @base@; selection-background-color: @highlight@; selection-color: @highlightedText@; }
QLineEdit, QPlainTextEdit, QTextEdit, QListView, QTreeView, QTableView, QComboBox { border: 1px solid @border@; border-radius: @radius@px; }
QLineEdit { padding: 2px 3px; }
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QAbstractItemView:disabled, QComboBox:disabled { color: @disabledText@; background: @disabledFill@; }
QLineEdit[readOnly="true"] { background: @window@; }
QAbstractItemView { alternate-background-color: @alternateBase@; }
QAbstractItemView::item:selected { color: @highlightedText@; background: @highlight@; }
QComboBox { padding: 2px 6px; min-height: 17px; }
QComboBox:hover { border-color: @hoverBorder@; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 18px; border: none; border-left: 1px solid @border@; background: @buttonFace@; }
QComboBox QAbstractItemView { border: 1px solid @buttonBorder@; background: @base@; color: @text@; outline: none; }
QCheckBox, QRadioButton { color: @windowText@; spacing: 6px; padding: 1px 2px; border: 1px solid transparent; border-radius: @radius@px; }
QCheckBox:disabled, QRadioButton:disabled, QLabel:disabled, QGroupBox:disabled { color: @disabledText@; }
QCheckBox:focus, QRadioButton:focus { border: 1px dashed @focus@; }
QGroupBox { color: @windowText@; border: 1px solid @border@; border-radius: @radius@px; margin-top: 10px; padding: 8px 4px 4px 4px; }
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px; padding: 0 3px; color: @groupTitle@; }
QTabWidget::pane { border: 1px solid @border@; border-radius: @radius@px; top: -1px; background: @window@; }
QTabBar::tab { color: @windowText@; background: @headerFace@; border: 1px solid @border@; border-bottom: none; padding: 4px 12px; margin-right: 1px; border-top-left-radius: @radius@px; border-top-right-radius: @radius@px; }
QTabBar::tab:selected { background: @window@; border-top: 2px solid @focus@; }
QTabBar::tab:hover:!selected { background: @hoverFill@; }
QTabBar::tab:disabled { color: @disabledText@; }
QHeaderView::section { color: @headerText@; background: @headerFace@; border: none; border-right: 1px solid @border@; border-bottom: 1px solid @border@; padding: 3px 6px; }
QProgressBar { color: @text@; background: @base@; border: 1px solid @border@; border-radius: @radius@px; text-align: center; min-height: 16px; }
QProgressBar::chunk { background: @progress@; border-radius: @radius@px; }
QProgressBar:disabled { color: @disabledText@; }
QSlider::groove:horizontal { height: 4px; background: @border@; border-radius: 2px; }
QSlider::sub-page:horizontal { background: @accent@; border-radius: 2px; }
QSlider::handle:horizontal { width: 12px; margin: -7px 0; background: @buttonFace@; border: 1px solid @buttonBorder@; border-radius: @radius@px; }
QSlider::handle:horizontal:hover { border-color: @hoverBorder@; }
QSlider::sub-page:horizontal:disabled { background: @disabledText@; }
QSlider::handle:horizontal:disabled { background: @disabledFill@; border-color: @border@; }
QSlider:focus { border: 1px dashed @focus@; }
QStatusBar { color: @windowText@; background: @toolBar@; border-top: 1px solid @border@; }
QStatusBar QLabel { color: @windowText@; }
QWizard, QDialog, QMainWindow { background: @window@; }
TTavButton { color: @selectorText@; }
)";

// Marks and arrows drawn in the look's colours (see ThemeImages).
constexpr const char* ImageRules = R"(
QCheckBox::indicator, QGroupBox::indicator, QAbstractItemView::indicator, QRadioButton::indicator { width: 13px; height: 13px; }
QCheckBox::indicator:unchecked, QGroupBox::indicator:unchecked, QAbstractItemView::indicator:unchecked { image: url(@img@/check-off.png); }
QCheckBox::indicator:unchecked:hover, QGroupBox::indicator:unchecked:hover { image: url(@img@/check-off-hover.png); }
QCheckBox::indicator:checked, QGroupBox::indicator:checked, QAbstractItemView::indicator:checked { image: url(@img@/check-on.png); }
QCheckBox::indicator:indeterminate, QAbstractItemView::indicator:indeterminate { image: url(@img@/check-partial.png); }
QCheckBox::indicator:unchecked:disabled, QGroupBox::indicator:unchecked:disabled, QAbstractItemView::indicator:unchecked:disabled { image: url(@img@/check-off-disabled.png); }
QCheckBox::indicator:checked:disabled, QGroupBox::indicator:checked:disabled, QAbstractItemView::indicator:checked:disabled { image: url(@img@/check-on-disabled.png); }
QCheckBox::indicator:indeterminate:disabled, QAbstractItemView::indicator:indeterminate:disabled { image: url(@img@/check-partial-disabled.png); }
QRadioButton::indicator:unchecked { image: url(@img@/radio-off.png); }
QRadioButton::indicator:unchecked:hover { image: url(@img@/radio-off-hover.png); }
QRadioButton::indicator:checked { image: url(@img@/radio-on.png); }
QRadioButton::indicator:unchecked:disabled { image: url(@img@/radio-off-disabled.png); }
QRadioButton::indicator:checked:disabled { image: url(@img@/radio-on-disabled.png); }
QComboBox::down-arrow { image: url(@img@/arrow-down.png); width: 9px; height: 6px; }
QComboBox::down-arrow:disabled { image: url(@img@/arrow-down-disabled.png); }
QAbstractSpinBox { border: 1px solid @border@; border-radius: @radius@px; padding: 1px 2px; min-height: 17px; }
QAbstractSpinBox:focus { border-color: @focus@; }
QAbstractSpinBox:disabled { color: @disabledText@; background: @disabledFill@; }
QAbstractSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; width: 16px; border: none; border-left: 1px solid @border@; background: @buttonFace@; }
QAbstractSpinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right; width: 16px; border: none; border-left: 1px solid @border@; background: @buttonFace@; }
QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover { background: @hoverFill@; }
QAbstractSpinBox::up-arrow { image: url(@img@/arrow-up.png); width: 9px; height: 6px; }
QAbstractSpinBox::down-arrow { image: url(@img@/arrow-down.png); width: 9px; height: 6px; }
QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::up-arrow:off { image: url(@img@/arrow-up-disabled.png); }
QAbstractSpinBox::down-arrow:disabled, QAbstractSpinBox::down-arrow:off { image: url(@img@/arrow-down-disabled.png); }
)";

// Boxed focus thickens the frame from 1 px to 2 px and takes 1 px off the padding on every side,
// so the content does not move. A line edit goes from padding 2px 3px to 1px 2px, so text still
// sits 3 px from the outer edge vertically (1 + 2 = 2 + 1). Text edits and item views only
// recolour their 1 px frame.
constexpr const char* FrameFocusRules = R"(
QPushButton:focus { border: 2px solid @focus@; padding: 3px 13px; }
QLineEdit:focus, QComboBox:focus { border: 2px solid @focus@; }
QLineEdit:focus { padding: 1px 2px; }
QComboBox:focus { padding: 1px 5px; }
QPlainTextEdit:focus, QTextEdit:focus, QListView:focus, QTreeView:focus, QTableView:focus { border: 1px solid @focus@; }
)";

// Lines: edits are open at the top and sides, group boxes show only their top line, and
// the focus is a thick line under the control.
constexpr const char* LinesRules = R"(
QLineEdit, QComboBox { border: none; border-bottom: 1px solid @border@; border-radius: 0; }
QGroupBox { border: none; border-top: 1px solid @border@; border-radius: 0; }
QPushButton:default { border: 1px solid @buttonBorder@; border-bottom: 3px solid @buttonBorder@; padding: 4px 14px 2px 14px; }
QPushButton:focus { border: 1px solid @buttonBorder@; border-bottom: 3px solid @focus@; padding: 4px 14px 2px 14px; }
QLineEdit:focus, QComboBox:focus { border: none; border-bottom: 2px solid @focus@; }
QLineEdit:focus { padding: 2px 3px 1px 3px; }
QComboBox:focus { padding: 2px 6px 1px 6px; }
QPlainTextEdit:focus, QTextEdit:focus, QListView:focus, QTreeView:focus, QTableView:focus { border: 1px solid @border@; border-bottom: 2px solid @focus@; }
QMenuBar::item:selected { background: transparent; color: @menuBarText@; border: none; border-bottom: 2px solid @focus@; }
QHeaderView::section { border-right: none; border-bottom: 2px solid @border@; }
)";

// Replaces every @key@ in text with that key's value, one whole-text pass per field. A placeholder
// with no entry in the map stays in the text as written, which is why ImageRules is filled only
// after img has been added.
QString Fill(QString text, const QMap<QString, QString>& fields)
{
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        text.replace(QLatin1Char('@') + it.key() + QLatin1Char('@'), it.value());
    return text;
}

}  // namespace

QString ThemeStyleSheet(const TThemeClass& theme)
{
    // Plain looks keep the platform style and palette, so they get no sheet at all.
    if (theme.Kind == TThemeKind::Plain)
        return QString();

    // darker(108) divides the colour's value by 1.08, so a hover fill with value 216 ends at 200.
    // Without gradients both ends are equal, and Face returns a plain colour.
    const QColor hoverBottom = theme.Gradients ? theme.HoverFill.darker(108) : theme.HoverFill;
    // Every @name@ used in CommonRules, FrameFocusRules and LinesRules needs an entry, either here
    // or from the inserts below, before the first Fill. Names missing from the map would show up
    // literally in the sheet.
    QMap<QString, QString> fields{
        {QStringLiteral("radius"), QString::number(theme.Radius_px)},
        {QStringLiteral("window"), Name(theme.Window)},
        {QStringLiteral("windowText"), Name(theme.WindowText)},
        {QStringLiteral("base"), Name(theme.Base)},
        {QStringLiteral("alternateBase"), Name(theme.AlternateBase)},
        {QStringLiteral("text"), Name(theme.Text)},
        {QStringLiteral("buttonFace"), Face(theme.ButtonTop, theme.ButtonBottom)},
        {QStringLiteral("buttonText"), Name(theme.ButtonText)},
        {QStringLiteral("buttonBorder"), Name(theme.ButtonBorder)},
        {QStringLiteral("hoverFill"), Name(theme.HoverFill)},
        {QStringLiteral("hoverFace"), Face(theme.HoverFill, hoverBottom)},
        {QStringLiteral("hoverBorder"), Name(theme.HoverBorder)},
        {QStringLiteral("pressedFill"), Name(theme.PressedFill)},
        {QStringLiteral("border"), Name(theme.Border)},
        {QStringLiteral("focus"), Name(theme.FocusColor)},
        {QStringLiteral("highlight"), Name(theme.Highlight)},
        {QStringLiteral("accent"), Name(theme.Accent())},
        {QStringLiteral("highlightedText"), Name(theme.HighlightedText)},
        {QStringLiteral("menuBar"), Face(theme.MenuBarTop, theme.MenuBarBottom)},
        {QStringLiteral("menuBarText"), Name(theme.MenuBarText)},
        {QStringLiteral("menuText"), Name(theme.MenuText)},
        {QStringLiteral("menuSel"), Name(theme.MenuSelection)},
        {QStringLiteral("menuSelText"), Name(theme.MenuSelectionText)},
        {QStringLiteral("menuSelBorder"), Name(theme.MenuSelectionBorder)},
        {QStringLiteral("headerFace"), Face(theme.HeaderTop, theme.HeaderBottom)},
        {QStringLiteral("headerText"), Name(theme.HeaderText)},
        {QStringLiteral("toolBar"), Face(theme.ToolBarTop, theme.ToolBarBottom)},
        {QStringLiteral("progress"), Name(theme.Progress)},
        {QStringLiteral("groupTitle"), Name(theme.GroupTitle)},
        {QStringLiteral("disabledText"), Name(theme.DisabledText)},
        {QStringLiteral("disabledFill"), Name(theme.DisabledFill)},
        {QStringLiteral("tipBase"), Name(theme.ToolTipBase)},
        {QStringLiteral("tipText"), Name(theme.ToolTipText)},
    };
    // The page-selector buttons stand on the main window's light artwork, whatever the look:
    // their captions keep the look's text colour only where it reads on that artwork.
    const QColor artwork(0xd9, 0xe3, 0xef);
    // The caption keeps WindowText only when its contrast against the artwork colour is at least
    // 4.5:1. A light text colour reaching, say, 2.1:1 is replaced with the fixed dark caption
    // colour. menuFill, added below, becomes a left-to-right gradient with a near-instant step at
    // 12% of the menu's width, so a 200 px wide menu shows a 24 px gutter band.
    fields.insert(QStringLiteral("selectorText"),
                  Name(ContrastRatio(theme.WindowText, artwork) >= 4.5 ? theme.WindowText : QColor(0x1d, 0x24, 0x30)));
    // A menu with a gutter shows a band of its own colour behind the check marks.
    if (theme.MenuGutter != theme.MenuFill)
        fields.insert(
            QStringLiteral("menuFill"),
            QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:0.12 %1, stop:0.121 %2, stop:1 %2)")
                .arg(Name(theme.MenuGutter), Name(theme.MenuFill)));
    else
        fields.insert(QStringLiteral("menuFill"), Name(theme.MenuFill));

    // The common rules come first, so each later block, filled from the same map, overrides them
    // wherever its selectors are just as specific.
    QString sheet = Fill(QString::fromLatin1(CommonRules), fields);
    // The pictures are written the first time a look asks for them and reused after that. The
    // result is empty when no folder could be written.
    const QString images = ThemeImageFolder(theme);
    // Without pictures the image rules are left out entirely, so indicators, combo arrows and spin
    // boxes keep Fusion's own drawing and take only the colours from the common rules.
    if (!images.isEmpty()) {
        // The folder uses '/' separators and has no trailing one, so it goes straight into
        // url(@img@/name.png).
        fields.insert(QStringLiteral("img"), images);
        sheet += Fill(QString::fromLatin1(ImageRules), fields);
    }
    // The boxed focus rules are added for both frame styles. Lines looks override most of them
    // with the line rules that follow.
    sheet += Fill(QString::fromLatin1(FrameFocusRules), fields);
    // The line rules come last. They strip the top and side frames of edits, combo boxes and group
    // boxes, and move the focus to a bottom line. The focused line edit's padding of 2px 3px 1px
    // 3px gives back the 1 px taken by its 2 px bottom line, so its height stays the same.
    if (theme.Frames == TFrameStyle::Lines)
        sheet += Fill(QString::fromLatin1(LinesRules), fields);
    return sheet;
}
