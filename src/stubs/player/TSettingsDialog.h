#pragma once
// The screen saver's settings dialog, in the look the project was made with: the banner,
// the preview picture, the note, the publisher's details, the sale information with an
// order button, and (when the project offers it) the viewer's options.

#include "player/ShowInputs.h"
#include "player/ShowPrepare.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;
class QTabWidget;

class TSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSettingsDialog(const player::TShowInputs& inputs, QWidget* parent = nullptr);

    // The order form's address when it may be opened (http or https), else empty.
    static QString OrderAddress(const std::string& purchaseUrl);

    QTabWidget* Tabs() const { return m_tabs; }
    QPushButton* OrderButton() const { return m_order; }
    player::TViewerSettings Chosen() const;

    void accept() override;

private:
    QWidget* MakeAboutPage();
    QWidget* MakeOptionsPage();
    QPixmap PictureOf(const player::TItemPlace& place, QSize size) const;

    const player::TShowInputs& m_inputs;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_order = nullptr;
    QSpinBox* m_interval = nullptr;
    QCheckBox* m_effects = nullptr;
    QCheckBox* m_music = nullptr;
    QCheckBox* m_random = nullptr;
};
