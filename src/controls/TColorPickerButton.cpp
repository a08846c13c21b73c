/*
 * A colour button with a drop-down palette: colours are held as ints with red in the lowest byte
 * and are converted to and from QColor at the edges. The constructor builds the menu once, as a
 * grid of colour cells followed by "Custom...", and draws the button's icon from the selection.
 * Picking a cell or confirming the dialog goes through ChooseColor, which emits Changed only when
 * the value differs; SetSelectionColor only redraws.
 */
#include "controls/TColorPickerButton.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QWidgetAction>

namespace {

constexpr int PaletteColumns = 8;
constexpr int CellSize = 16;

int Bgr(int r, int g, int b)
{
    // E.g. Bgr(255, 128, 0) is 0x0080FF: blue 0 in bits 16 to 23, green 0x80 in bits 8 to 15 and
    // red 0xFF in the lowest byte.
    return (b << 16) | (g << 8) | r;
}

}  // namespace

const std::vector<int>& TColorPickerButton::PaletteColors()
{
    // Five rows of eight: greys, full colours, dark shades, light tints, pastel tints.
    static const std::vector<int> colors = {
        Bgr(0, 0, 0),       Bgr(64, 64, 64),    Bgr(128, 128, 128), Bgr(160, 160, 160), Bgr(192, 192, 192),
        Bgr(224, 224, 224), Bgr(240, 240, 240), Bgr(255, 255, 255), Bgr(255, 0, 0),     Bgr(255, 128, 0),
        Bgr(255, 255, 0),   Bgr(0, 255, 0),     Bgr(0, 255, 255),   Bgr(0, 0, 255),     Bgr(128, 0, 255),
        Bgr(255, 0, 255),   Bgr(128, 0, 0),     Bgr(128, 64, 0),    Bgr(128, 128, 0),   Bgr(0, 128, 0),
        Bgr(0, 128, 128),   Bgr(0, 0, 128),     Bgr(64, 0, 128),    Bgr(128, 0, 128),   Bgr(255, 128, 128),
        Bgr(255, 192, 128), Bgr(255, 255, 128), Bgr(128, 255, 128), Bgr(128, 255, 255), Bgr(128, 128, 255),
        Bgr(192, 128, 255), Bgr(255, 128, 255), Bgr(255, 224, 224), Bgr(255, 240, 208), Bgr(255, 255, 224),
        Bgr(224, 255, 224), Bgr(224, 255, 255), Bgr(208, 224, 255), Bgr(232, 224, 255), Bgr(255, 224, 255),
    };
    return colors;
}

QColor TColorPickerButton::ToQColor(int bgr)
{
    // The reverse of Bgr: 0x0080FF gives red 255, green 128 and blue 0; anything above bit 23 is
    // ignored.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

int TColorPickerButton::FromQColor(const QColor& color)
{
    return Bgr(color.red(), color.green(), color.blue());
}

TColorPickerButton::TColorPickerButton(QWidget* parent)
    : QToolButton(parent)
    , m_menu(new QMenu(this))
{
    setAutoRaise(true);
    // InstantPopup opens the palette on a press anywhere on the button.
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(46, 14));
    setMenu(m_menu);
    // QColorDialog::getColor gives an invalid colour on Cancel, which becomes nullopt.
    ColorDialog = [](const QColor& initial, QWidget* owner) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(initial, owner);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };
    BuildPalette();
    UpdateSwatch();
}

void TColorPickerButton::BuildPalette()
{
    auto* grid = new QWidget(m_menu);
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(m_spacing);
    layout->setContentsMargins(m_spacing, m_spacing, m_spacing, m_spacing);
    const auto& colors = PaletteColors();
    for (size_t i = 0; i < colors.size(); ++i) {
        const int bgr = colors[i];
        auto* cell = new QToolButton(grid);
        cell->setAutoRaise(true);
        // Four pixels larger than the 16-pixel swatch, leaving room around the icon.
        cell->setFixedSize(CellSize + 4, CellSize + 4);
        QPixmap swatch(CellSize, CellSize);
        swatch.fill(ToQColor(bgr));
        QPainter frame(&swatch);
        frame.setPen(QColor(96, 96, 96));
        // The frame is drawn on the swatch's outermost pixels, 0 to 15.
        frame.drawRect(0, 0, CellSize - 1, CellSize - 1);
        frame.end();
        cell->setIcon(QIcon(swatch));
        cell->setIconSize(QSize(CellSize, CellSize));
        cell->setToolTip(ToQColor(bgr).name());
        // bgr is captured by value, so each cell keeps its own colour; the menu closes before the
        // choice is made.
        connect(cell, &QToolButton::clicked, this, [this, bgr] {
            m_menu->close();
            ChooseColor(bgr);
        });
        // Cells fill row by row, eight per row: index 13 goes to row 1, column 5.
        layout->addWidget(cell, static_cast<int>(i) / PaletteColumns, static_cast<int>(i) % PaletteColumns);
    }
    auto* gridAction = new QWidgetAction(m_menu);
    gridAction->setDefaultWidget(grid);
    m_menu->addAction(gridAction);
    m_menu->addSeparator();
    m_menu->addAction(tr("Custom..."), this, [this] { ChooseCustomColor(); });
}

void TColorPickerButton::UpdateSwatch()
{
    // The colour, framed, and a small arrow that says a palette drops down.
    const QSize size = iconSize();
    const int arrowWidth = 9;
    // With the 46 by 14 icon set in the constructor, the colour takes x 0 to 33 (width 34), three
    // pixels are left blank and the arrow fills x 37 to 45.
    const QRect colorRect(0, 0, size.width() - arrowWidth - 3, size.height());
    QPixmap swatch(size);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    const QColor text = palette().color(QPalette::Active, QPalette::WindowText);
    painter.fillRect(colorRect, ToQColor(m_selection));
    painter.setPen(text);
    painter.drawRect(colorRect.adjusted(0, 0, -1, -1));
    const int left = size.width() - arrowWidth;
    // For a 14-pixel icon top is 5, so the triangle's points are (37, 5), (45, 5) and (41, 9).
    const int top = size.height() / 2 - 2;
    const QPoint arrow[3] = {{left, top}, {left + arrowWidth - 1, top}, {left + (arrowWidth - 1) / 2, top + 4}};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(text);
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(arrow, 3);
    painter.end();
    setIcon(QIcon(swatch));
}

void TColorPickerButton::SetSelectionColor(int bgr)
{
    // Only the low 24 bits are kept, so a value such as 0x12FF0000 is stored as 0xFF0000.
    m_selection = bgr & 0xFFFFFF;
    UpdateSwatch();
}

void TColorPickerButton::ChooseColor(int bgr)
{
    const int value = bgr & 0xFFFFFF;
    // Choosing the current colour again emits nothing.
    if (value == m_selection)
        return;
    SetSelectionColor(value);
    emit Changed(m_selection);
}

void TColorPickerButton::ChooseCustomColor()
{
    // When ColorDialog is cleared, the entry does nothing.
    if (!ColorDialog)
        return;
    const std::optional<QColor> chosen = ColorDialog(ToQColor(m_selection), this);
    if (chosen && chosen->isValid())
        ChooseColor(FromQColor(*chosen));
}

void TColorPickerButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Without HasMenu the style draws no menu indicator; the icon's own arrow takes its place.
    option.features &= ~QStyleOptionToolButton::HasMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
