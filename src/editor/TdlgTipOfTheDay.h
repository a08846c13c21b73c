#pragma once
// The tip-of-the-day dialog: one tip of the tips file, Previous/Next through the list with
// wrap-around, and the "show tips on start" choice. The index of the next tip and that
// choice live in the settings store as "TipsIndex" and "ShowTips".

#include "platform/theme/TThemeEngine.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// When ShowTipOfTheDay shows the dialog.
enum class TTipShowMode {
    AtStartup,  // only when "ShowTips" says so
    Always,     // from the Help menu
};

// Reads a tips file: one tip per line, lines ended by CR LF, LF or a lone CR; an empty
// line is an empty tip. A missing or unreadable file gives an empty list.
QStringList LoadTips(const QString& fileName);

// Offers the tip of the day: at start-up only when "ShowTips" is set (a missing or
// unreadable value is stored as 1 and counts as set). Shows the dialog modally and
// returns true when it was shown.
bool ShowTipOfTheDay(const QString& fileName, TTipShowMode mode);

class TdlgTipOfTheDay : public QDialog {
    Q_OBJECT

public:
    explicit TdlgTipOfTheDay(QWidget* parent = nullptr);
    ~TdlgTipOfTheDay() override;

    int TipIndex = 0;
    QStringList Tips;
    QString TipsFileName;  // set by the caller before the dialog is shown

    QLabel* ImageBar = nullptr;
    QLabel* LabelHeading = nullptr;
    QPlainTextEdit* MemoTip = nullptr;
    QCheckBox* cbShow = nullptr;
    QPushButton* btnPrevious = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnOK = nullptr;

    void btnPreviousClick();
    void btnNextClick();
    void btnOKClick();

    // The dialog's own theme engine; it takes the saved theme when the dialog is created.
    TThemeEngine TeThemeEngine;

    // Every way of closing (OK, Escape, the close button) ends here; the state is saved once.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void ShowTip();

    bool m_shown = false;
    bool m_closed = false;
};
