#pragma once
// The "Settings" page of the main window: what the screen saver's settings dialog shows
// (note, preview picture, banner, sale information), in the tab control SettingPageControl.
//
// Controls are public and named as the form names them: text boxes QLineEdit, memos
// QPlainTextEdit, picture boxes QLabel showing a scaled pixmap. Every change a control
// makes emits Changed() (UpdateSummary(true)), except cbUseSettingsBox, which has none.

#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// Folders the banner and preview picture dialogs opened last; empty at start-up, never saved.
extern QString LastBannerFolder;
extern QString LastPreviewFolder;

// The filter of the three picture dialogs, in the "caption|patterns|..." form.
extern const char* const ImageFileFilter;
// The same filter in the form the Qt file dialogs take ("caption (*.a *.b);;...").
QString QtFileFilter(const QString& pipeFilter);
// Opens the picture dialog with the image filter; returns the chosen file or "" on Cancel.
QString RunPictureDialog(const QString& folder, const QString& fileName, QWidget* parent);

class TPageSettings : public QWidget {
    Q_OBJECT
public:
    enum Tab { TabGeneral = 0, TabPreview = 1, TabBanner = 2, TabSale = 3 };

    explicit TPageSettings(QWidget* parent = nullptr);
    ~TPageSettings() override;

    // Picture file dialog: starts in folder with fileName preselected; "" on Cancel.
    std::function<QString(const QString& folder, const QString& fileName, QWidget* parent)> PictureDialog;
    // Opens an address that WebAddressWithScheme accepted; tests replace it.
    std::function<bool(const QString& address)> OpenAddress;

    QTabWidget* SettingPageControl;

    // "General"
    QCheckBox* cbUseSettingsBox;
    QLabel* Label39;
    QPlainTextEdit* MemoNote;

    // "Preview image"
    QLabel* ImageStatic;
    QLabel* Label55;
    QLineEdit* EditStaticName;
    QPushButton* SpeedButton1;

    // "Banner"
    QLabel* ImageBanner;
    QLabel* Label38;
    QLineEdit* EditBannerFileName;
    QPushButton* sbtnOpenBanner;

    // "Sale information"
    QLabel* Label16;
    QLineEdit* EditPurchaseURL;
    QPushButton* SpeedButton4;
    QLabel* Label18;
    QPlainTextEdit* MemoSaleInformation;

public slots:
    void EditStaticNameChange();
    void EditBannerFileNameChange();
    void SpeedButton1Click();
    void sbtnOpenBannerClick();
    void SpeedButton4Click();

signals:
    void Changed();
    // Text for the window's message box (a refused address, a failed open).
    void Message(const QString& text);

private:
    QWidget* BuildGeneralTab();
    QWidget* BuildPreviewTab();
    QWidget* BuildBannerTab();
    QWidget* BuildSaleTab();
    // Shows the picture at path in box; false, with the box unchanged, for an existing file
    // that is not a readable picture.
    bool LoadPictureBox(QLabel* box, const QString& path, QString& error);
    void PictureBoxChange(QLabel* box, const QString& path);
};
