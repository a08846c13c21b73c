#pragma once
// The installation wizard: four pages that set up the self-installing program (its
// background, documents, shortcuts and desktop icon), then the build with its progress on
// the last page. It closes with the OK result when the build has finished and with the
// Cancel result when the user cancels or a file is missing.

#include "editor/TBuildProgressDialog.h"
#include "model/OutputFormat.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TBackground;
class TColorPickerButton;
class TCreateInstallationThread;
class TFormMain;
class TPaintBox;

class TFormInstall : public TBuildProgressDialog {
public:
    explicit TFormInstall(TFormMain& main);
    ~TFormInstall() override;

    // Header and navigation.
    QLabel* Image1;  // logo
    QLabel* Label1;  // "Application " + page name
    QStackedWidget* Notebook1;
    QPushButton* Button1;  // "< &Back"
    QPushButton* Button2;  // "&Next >", "Next >", "Create"
    QPushButton* Button3;  // "&Cancel"

    // Page "background".
    QCheckBox* cbUseBK;
    QLabel* LabelFrom;
    TColorPickerButton* color1;
    QLabel* LabelTo;
    TColorPickerButton* color2;
    QComboBox* direct;
    QCheckBox* CheckBox4;
    QPushButton* ButtonBrowse;
    TPaintBox* PaintBox1;
    QLabel* Image2;
    QLabel* LabelTitle1;
    QLabel* LabelTitle2;
    QLabel* LabelCopyright1;
    QLabel* LabelCopyright2;
    QLabel* Image3;

    // Page "document".
    QLineEdit* EditLicense;
    QPushButton* ButtonLicense;
    QLineEdit* EditBefore;
    QPushButton* ButtonBefore;
    QRadioButton* RadioButton1;
    QLineEdit* EditAfter;
    QPushButton* ButtonAfter;
    QRadioButton* RadioButton2;

    // Page "icons".
    QCheckBox* CheckBox7;
    QLineEdit* EditDesktopTitle;
    QPushButton* btnDesktopIcon;
    QLabel* ImageDesktopIcon;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox6;
    QCheckBox* CheckBox8;

    // Page "output".
    QLabel* LabelHint;
    TStageShape* Shape1;  // "Verifying Files"
    TStageShape* Shape2;  // "Creating Screen Saver"
    TStageShape* Shape4;  // "Creating Self-Installation setup program"
    QProgressBar* ProgressBar1;

    // Wizard state.
    int PageIndex() const { return m_pageIndex; }
    TBackground* Background() const { return m_background.get(); }
    TCreateInstallationThread* Thread() const { return m_thread.get(); }
    // The file names the three file dialogs hold (empty until a file was chosen).
    QString OpenPicBKFileName() const { return m_picFileName; }
    QString OpenIconFileName() const { return m_iconFileName; }

    // The installation settings as the pages give them now.
    TInstallData CollectInstallData() const;

    // Handlers.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void ShowPage();
    void ColorChange();
    void cbUseBKClick();
    void CheckBox4Click();
    void BrowseClick();
    void DocumentButtonClick(QLineEdit* edit);
    void CheckBox1Click();
    void CheckBox7Click();
    void btnDesktopIconClick();

    // The Cancel question and the frame's close button.
    void reject() override;

protected:
    TStageShape* ShapeForState(int state) const override;

private:
    QWidget* BuildBackgroundPage();
    QWidget* BuildDocumentPage();
    QWidget* BuildIconsPage();
    QWidget* BuildOutputPage();
    void StartBuild();
    // Run the file dialogs; empty for Cancel.
    QString OpenFile(const QString& caption, const QString& filter, const QString& defaultSuffix);
    QString OpenPicture();

    TFormMain& m_main;
    int m_pageIndex = 0;
    std::unique_ptr<TBackground> m_background;
    std::unique_ptr<TCreateInstallationThread> m_thread;
    QString m_picFileName;
    QString m_iconFileName;
    QString m_documentFolder;
    QString m_pictureFolder;
};
