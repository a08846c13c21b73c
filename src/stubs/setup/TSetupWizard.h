#pragma once
// The windows of the setup program: the background behind the wizard (the author's
// gradient or picture with the title and copyright), and the wizard itself: welcome,
// licence, the document before installation, the folder, the progress, the document after
// installation and the finish page.

#include "stubs/setup/TSetupInstaller.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <atomic>
#include <thread>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

class TSetupBackground : public QWidget {
public:
    TSetupBackground(const TSetupInstaller& installer, const TInstallerImage& image);
    // The background with its texts at the given size.
    QImage Render(QSize size) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const TInstallerImage& m_image;
    QImage m_picture;
};

class TSetupWizard : public QDialog {
public:
    enum TPage { Welcome, License, Before, Folder, Progress, After, Finish };

    TSetupWizard(TSetupInstaller& installer, const TInstallerImage& image, QWidget* parent = nullptr);
    ~TSetupWizard() override;

    // Shows a page as it looks when reached (for screenshots); pages without a document
    // are shown empty.
    void ShowPageForLook(TPage page);
    static QString PageName(TPage page);
    TPage Page() const { return m_page; }
    // The folder offered on the folder page.
    void SetFolder(const QString& folder);
    QString FolderName() const;
    bool HasPage(TPage page) const;

protected:
    void reject() override;

private:
    void Go(int step);
    void ShowPage(TPage page);
    bool LeaveFolderPage();
    void StartInstall();
    void InstallFinished(bool ok, const QString& error);
    void FinishClicked();

    TSetupInstaller& m_installer;
    const TInstallerImage& m_image;
    TPage m_page = Welcome;
    QLabel* m_heading = nullptr;
    QLabel* m_subheading = nullptr;
    QStackedWidget* m_pages = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
    QRadioButton* m_accept = nullptr;
    QRadioButton* m_decline = nullptr;
    QLineEdit* m_folder = nullptr;
    QLabel* m_space = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_finishText = nullptr;
    QCheckBox* m_startNow = nullptr;
    std::thread m_worker;
    std::atomic<bool> m_installing{false};
    bool m_installed = false;
};
