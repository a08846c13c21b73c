#pragma once
// A flat button that shows its selected colour and drops down a palette of colours; the
// palette's last entry, "Custom...", opens the colour dialog.
//
// Colours are platform colour values: 0x00BBGGRR, red in the lowest byte.

#include <QColor>
#include <QToolButton>

#include <functional>
#include <optional>

class QMenu;

class TColorPickerButton : public QToolButton {
    Q_OBJECT
public:
    explicit TColorPickerButton(QWidget* parent = nullptr);

    // The selected colour as 0x00BBGGRR.
    int SelectionColor() const { return m_selection; }
    // Shows the colour; emits nothing (only a choice made by the user is a change).
    void SetSelectionColor(int bgr);

    // Space in pixels between the palette's colour cells.
    int Spacing() const { return m_spacing; }
    // The colours of the palette, in order, as 0x00BBGGRR.
    static const std::vector<int>& PaletteColors();

    // Chooses a colour as if the user picked it from the palette (emits Changed when it
    // differs from the selection).
    void ChooseColor(int bgr);
    // Runs the "Custom..." entry: the colour dialog, then ChooseColor on confirmation.
    void ChooseCustomColor();

    // The colour dialog; tests replace it. Returns nothing on Cancel.
    std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)> ColorDialog;

    static QColor ToQColor(int bgr);
    static int FromQColor(const QColor& color);

signals:
    void Changed(int bgr);

protected:
    // Draws the button without the style's menu mark: the swatch carries its own arrow.
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildPalette();
    void UpdateSwatch();

    QMenu* m_menu;
    int m_selection = 0;
    int m_spacing = 8;
};
