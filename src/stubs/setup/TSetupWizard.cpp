#include "stubs/setup/TSetupWizard.h"

#include "media/TBackground.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace {

QPlainTextEdit* DocumentView(const QString& text)
{
    auto* view = new QPlainTextEdit;
    view->setReadOnly(true);
    view->setPlainText(text);
    return view;
}

// Divides by 2^20 and keeps one decimal, so 1572864 bytes gives "1.5 MB".
QString Megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(QString::number(bytes / 1048576.0, 'f', 1));
}

// Text drawn over a copy of itself offset by `shift` pixels.
void ShadowText(QPainter& p, const QRect& box, const QString& text, const QFont& font, const QColor& color,
                const QColor& shadow, int shift)
{
    p.setFont(font);
    p.setPen(shadow);
    p.drawText(box.translated(shift, shift), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    p.setPen(color);
    p.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
}

}  // namespace

// The picture is read only when the header asks for one. If several blocks have the background
// role, the last one wins. Data that does not decode leaves m_picture null, and Render then falls
// back to the gradient.
TSetupBackground::TSetupBackground(const TSetupInstaller& installer, const TInstallerImage& image)
    : m_image(image)
{
    setWindowTitle(image.Header.Title + QStringLiteral(" Setup"));
    if (image.Header.UsePicture) {
        for (const TInstallerBlock& block : image.Documents)
            if (block.Role == QLatin1String("background"))
                m_picture = QImage::fromData(installer.ReadBlock(block));
    }
}

QImage TSetupBackground::Render(QSize size) const
{
    QImage canvas(size, QImage::Format_RGB32);
    const TInstallData& h = m_image.Header;
    if (!m_picture.isNull()) {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(canvas.rect(), m_picture);
    } else {
        TBackground background(&canvas, size.width(), size.height());
        background.SetMode(TBackground::ModeGradient);
        background.SetBeginColor(static_cast<quint32>(h.BeginColor));
        background.SetEndColor(static_cast<quint32>(h.EndColor));
        // Clamped to 0..3 before narrowing, so a negative or large header value cannot wrap in the
        // quint8 cast.
        background.SetDirection(static_cast<quint8>(std::clamp(h.GradientDirection, 0, 3)));
        background.Draw();
    }
    QPainter p(&canvas);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The title large and bold, light yellow over a dark copy; the copyright under it.
    const int titlePx = std::max(24, size.height() / 14);
    const int copyrightPx = std::max(13, titlePx / 2);
    QFont title = font();
    title.setBold(true);
    title.setPixelSize(titlePx);
    QFont copyright = title;
    copyright.setPixelSize(copyrightPx);
    const int margin = size.width() / 20;
    const QRect titleBox(margin, size.height() / 16, size.width() - 2 * margin, titlePx * 3);
    const QRect used = QFontMetrics(title).boundingRect(titleBox, Qt::AlignHCenter | Qt::TextWordWrap, h.Title);
    ShadowText(p, titleBox, h.Title, title, QColor(0xFF, 0xFF, 0x75), QColor(0, 0, 0), std::max(2, titlePx / 24));
    const QRect copyrightBox(margin, used.bottom() + copyrightPx / 2, size.width() - 2 * margin, copyrightPx * 3);
    ShadowText(p, copyrightBox, h.Copyright, copyright, Qt::white, Qt::black, std::max(1, copyrightPx / 13));
    return canvas;
}

// Renders a fresh image at the current widget size on every paint, so a resize rescales the
// picture or gradient and the text.
void TSetupBackground::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, Render(size()));
}

// All seven pages are added even when a document is absent. Missing ones are skipped by Go through
// HasPage, so stack indices always equal the TPage values.
TSetupWizard::TSetupWizard(TSetupInstaller& installer, const TInstallerImage& image, QWidget* parent)
    : QDialog(parent)
    , m_installer(installer)
    , m_image(image)
{
    const TInstallData& h = image.Header;
    setWindowTitle(h.Title + QStringLiteral(" Setup"));
    setModal(true);
    resize(560, 420);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("SetupHeader"));
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Base);
    auto* headerLayout = new QVBoxLayout(header);
    m_heading = new QLabel;
    QFont bold = m_heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_heading->setFont(bold);
    m_subheading = new QLabel;
    m_subheading->setWordWrap(true);
    headerLayout->addWidget(m_heading);
    headerLayout->addWidget(m_subheading);
    layout->addWidget(header);

    m_pages = new QStackedWidget;
    layout->addWidget(m_pages, 1);

    // Welcome.
    {
        auto* page = new QWidget;
        auto* l = new QVBoxLayout(page);
        auto* text = new QLabel(QStringLiteral("This will install %1 on your computer.\n\n"
                                               "Click Next to continue, or Cancel to exit Setup.")
                                    .arg(h.Title));
        text->setWordWrap(true);
        l->addWidget(text);
        l->addSpacing(16);
        if (!h.Copyright.isEmpty())
            l->addWidget(new QLabel(h.Copyright));
        if (!h.WebSite.isEmpty()) {
            auto* site = new QLabel(QStringLiteral("Web site: %1").arg(h.WebSite));
            site->setTextInteractionFlags(Qt::TextSelectableByMouse);
            l->addWidget(site);
        }
        l->addStretch();
        m_pages->addWidget(page);
    }
    // A missing document gives an empty view. On the licence page Decline starts checked, so
    // ShowPage keeps Next disabled there. Each toggle of Accept then sets Next to match whether
    // Accept is checked.
    auto documentPage = [&](const QString& role, bool licence) {
        auto* page = new QWidget;
        auto* l = new QVBoxLayout(page);
        const TInstallerBlock* block = installer.Document(role);
        l->addWidget(DocumentView(block ? TSetupInstaller::DocumentText(installer.ReadBlock(*block)) : QString()));
        if (licence) {
            m_accept = new QRadioButton(QStringLiteral("I &accept the agreement"));
            m_decline = new QRadioButton(QStringLiteral("I &do not accept the agreement"));
            m_decline->setChecked(true);
            m_accept->setObjectName(QStringLiteral("Accept"));
            m_decline->setObjectName(QStringLiteral("Decline"));
            connect(m_accept, &QRadioButton::toggled, this, [this] { m_next->setEnabled(m_accept->isChecked()); });
            l->addWidget(m_accept);
            l->addWidget(m_decline);
        }
        m_pages->addWidget(page);
    };
    documentPage(QStringLiteral("license"), true);
    documentPage(QStringLiteral("before"), false);
    // Folder.
    {
        auto* page = new QWidget;
        auto* l = new QVBoxLayout(page);
        auto* text = new QLabel(QStringLiteral("Setup will install %1 into the following folder. To install into "
                                               "another folder, type its name or click Browse.")
                                    .arg(h.Title));
        text->setWordWrap(true);
        l->addWidget(text);
        auto* row = new QHBoxLayout;
        // Browse starts at the parent of the current text and appends SafeTitle of the title to
        // the chosen folder, so the user picks the folder that will hold the installation.
        m_folder = new QLineEdit(installer.DefaultTarget());
        auto* browse = new QPushButton(QStringLiteral("B&rowse..."));
        connect(browse, &QPushButton::clicked, this, [this] {
            const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Installation folder"),
                                                                     QFileInfo(m_folder->text()).path());
            if (!folder.isEmpty())
                m_folder->setText(QDir(folder).filePath(SafeTitle(m_image.Header.Title)));
        });
        row->addWidget(m_folder, 1);
        row->addWidget(browse);
        l->addLayout(row);
        // The shown requirement is image.Start plus every entry size. For example, Start 524288
        // with entries of 1048576 and 524288 bytes gives 2097152 bytes, shown as "2.0 MB".
        qint64 needed = image.Start;
        for (const TInstallerBlock& block : image.Entries)
            needed += block.Size;
        m_space = new QLabel(QStringLiteral("At least %1 of free disk space is required.").arg(Megabytes(needed)));
        l->addWidget(m_space);
        l->addStretch();
        m_pages->addWidget(page);
    }
    // Progress.
    {
        auto* page = new QWidget;
        auto* l = new QVBoxLayout(page);
        m_status = new QLabel(QStringLiteral("Click Install to copy the files."));
        m_status->setWordWrap(true);
        m_bar = new QProgressBar;
        // The range 0..1000 gives tenths of a percent; the worker's progress callback scales
        // done/total onto it.
        m_bar->setRange(0, 1000);
        m_bar->setValue(0);
        l->addWidget(m_status);
        l->addWidget(m_bar);
        l->addStretch();
        m_pages->addWidget(page);
    }
    documentPage(QStringLiteral("after"), false);
    // Finish.
    {
        auto* page = new QWidget;
        auto* l = new QVBoxLayout(page);
        m_finishText = new QLabel;
        m_finishText->setWordWrap(true);
        m_finishText->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->addWidget(m_finishText);
        m_startNow = new QCheckBox(QStringLiteral("&Start the screen saver now"));
        m_startNow->setObjectName(QStringLiteral("StartNow"));
        l->addWidget(m_startNow);
        l->addStretch();
        m_pages->addWidget(page);
    }

    auto* buttons = new QHBoxLayout;
    m_back = new QPushButton(QStringLiteral("< &Back"));
    m_next = new QPushButton(QStringLiteral("&Next >"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"));
    m_next->setDefault(true);
    m_back->setObjectName(QStringLiteral("Back"));
    m_next->setObjectName(QStringLiteral("Next"));
    m_cancel->setObjectName(QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addSpacing(12);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_back, &QPushButton::clicked, this, [this] { Go(-1); });
    // On the finish page the same button reads Finish and closes the dialog instead of moving on.
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_page == Finish)
            FinishClicked();
        else
            Go(+1);
    });
    // Cancel goes through the overridden reject, which QDialog also calls for the Escape key.
    connect(m_cancel, &QPushButton::clicked, this, &TSetupWizard::reject);
    ShowPage(Welcome);
}

// Joins a still-running installation, so the worker never outlives the members it uses; destroying
// a joinable std::thread would terminate the program.
TSetupWizard::~TSetupWizard()
{
    if (m_worker.joinable())
        m_worker.join();
}

// Indexed by the page value, so the names must follow the TPage order.
QString TSetupWizard::PageName(TPage page)
{
    static const char* const names[] = {"welcome", "license", "before", "folder", "progress", "after", "finish"};
    return QString::fromLatin1(names[page]);
}

// Only the three document pages are optional; each exists when the installer holds a document of
// that role.
bool TSetupWizard::HasPage(TPage page) const
{
    switch (page) {
    case License:
        return m_installer.Document(QStringLiteral("license")) != nullptr;
    case Before:
        return m_installer.Document(QStringLiteral("before")) != nullptr;
    case After:
        return m_installer.Document(QStringLiteral("after")) != nullptr;
    default:
        return true;
    }
}

// Forward from the folder page, the folder is validated first. The loop then steps over absent
// document pages and stops at Welcome or Finish. With no licence and no before-notes, Next on
// Welcome tries 1, then 2, and lands on Folder (3). Once installed, a step landing on Progress or
// earlier is refused, so Back from After does nothing. The install starts only when arriving
// forward at an uninstalled progress page.
void TSetupWizard::Go(int step)
{
    int page = m_page;
    if (step > 0 && m_page == Folder && !LeaveFolderPage())
        return;
    do
        page += step;
    while (page > Welcome && page < Finish && !HasPage(static_cast<TPage>(page)));
    // Back never returns to the progress page or before it once installed.
    if (m_installed && page <= Progress)
        return;
    ShowPage(static_cast<TPage>(std::clamp(page, 0, static_cast<int>(Finish))));
    if (m_page == Progress && !m_installed && step > 0)
        StartInstall();
}

// The title is put in with replace rather than arg, so it goes in literally. Back is off on
// Welcome, Progress and Finish, and on After once installed. Next is off on Progress, and on
// License until Accept is checked. Cancel is off during and after installing and hidden on Finish.
void TSetupWizard::ShowPage(TPage page)
{
    m_page = page;
    m_pages->setCurrentIndex(page);
    const QString title = m_image.Header.Title;
    static const char* const headings[] = {"Welcome to the %1 Setup",    "License Agreement", "Information",
                                           "Select Installation Folder", "Installing",        "Information",
                                           "Completing the %1 Setup"};
    static const char* const subheadings[] = {
        "Setup will guide you through the installation of %1.",
        "Please read the following license agreement. You must accept it to install %1.",
        "Please read the following information before you install %1.",
        "Where should %1 be installed?",
        "Please wait while Setup installs %1 on your computer.",
        "Please read the following information about %1.",
        "Setup has finished installing %1 on your computer.",
    };
    m_heading->setText(QString::fromLatin1(headings[page]).replace(QLatin1String("%1"), title));
    m_subheading->setText(QString::fromLatin1(subheadings[page]).replace(QLatin1String("%1"), title));
    m_back->setEnabled(page > Welcome && page != Progress && page != Finish && !(m_installed && page == After));
    m_next->setText(page == Folder       ? QStringLiteral("&Install")
                        : page == Finish ? QStringLiteral("&Finish")
                                         : QStringLiteral("&Next >"));
    m_next->setEnabled(page != Progress && (page != License || (m_accept && m_accept->isChecked())));
    // Once installed there is nothing to cancel.
    m_cancel->setEnabled(page != Finish && !m_installing && !m_installed);
    m_cancel->setVisible(page != Finish);
    m_back->setVisible(page != Finish);
    if (m_next->isEnabled())
        m_next->setFocus();
}

bool TSetupWizard::LeaveFolderPage()
{
    // Trims and cleans the text, so " /home/u/apps/../X/ " becomes "/home/u/X". The cleaned name
    // is written back so the installer, status and finish text all use the same path.
    const QString folder = QDir::cleanPath(m_folder->text().trimmed());
    if (!QDir::isAbsolutePath(folder)) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Please type the full name of a folder."));
        return false;
    }
    m_folder->setText(folder);
    // An empty or unknown folder proceeds, another installation is refused, and an installation of
    // this title proceeds only when the user agrees to replace it.
    switch (m_installer.ExistingInstallation(folder)) {
    case TSetupInstaller::TExisting::None:
        return true;
    case TSetupInstaller::TExisting::Other:
        QMessageBox::warning(
            this, windowTitle(),
            QStringLiteral("\"%1\" holds another installation. Please choose another folder.").arg(folder));
        return false;
    case TSetupInstaller::TExisting::SameTitle:
        return QMessageBox::question(this, windowTitle(),
                                     QStringLiteral("%1 is already installed in \"%2\". Replace it?")
                                         .arg(m_image.Header.Title, folder)) == QMessageBox::Yes;
    }
    return false;
}

// All buttons are disabled before the thread starts, and the folder is copied into the lambda so
// the worker never reads the line edit. The progress callback runs on the worker and posts each
// value to the bar. For example, 3 MB done of 12 MB gives 3*1000/12 = 250, and a total of 0 shows
// the bar full. The result is posted to InstallFinished on the GUI thread.
void TSetupWizard::StartInstall()
{
    m_installing = true;
    m_back->setEnabled(false);
    m_next->setEnabled(false);
    m_cancel->setEnabled(false);
    m_status->setText(QStringLiteral("Installing %1 into \"%2\"...").arg(m_image.Header.Title, m_folder->text()));
    const QString folder = m_folder->text();
    m_worker = std::thread([this, folder] {
        QString error;
        const bool ok = m_installer.Install(
            folder,
            [this](qint64 done, qint64 total) {
                const int value = total > 0 ? static_cast<int>(done * 1000 / total) : 1000;
                QMetaObject::invokeMethod(
                    m_bar, [bar = m_bar, value] { bar->setValue(value); }, Qt::QueuedConnection);
            },
            error);
        QMetaObject::invokeMethod(
            this, [this, ok, error] { InstallFinished(ok, error); }, Qt::QueuedConnection);
    });
}

// The worker has posted its last call by now, so the join returns. After it, a later StartInstall
// can assign m_worker again, which a joinable thread would not allow. On failure the user is back
// on the folder page with the bar reset and can retry.
void TSetupWizard::InstallFinished(bool ok, const QString& error)
{
    if (m_worker.joinable())
        m_worker.join();
    m_installing = false;
    if (!ok) {
        QMessageBox::critical(this, windowTitle(), error);
        m_status->setText(error);
        m_bar->setValue(0);
        ShowPage(Folder);
        return;
    }
    // The start-now box is enabled and pre-checked only when an installed program exists. Go(+1)
    // from Progress then shows After if present, otherwise Finish.
    m_installed = true;
    m_bar->setValue(1000);
    QString text = QStringLiteral("%1 has been installed in \"%2\".").arg(m_image.Header.Title, m_folder->text());
    for (const QString& note : m_installer.Notes())
        text += QStringLiteral("\n\n") + note;
    m_finishText->setText(text);
    m_startNow->setEnabled(!m_installer.InstalledProgram().isEmpty());
    m_startNow->setChecked(!m_installer.InstalledProgram().isEmpty());
    Go(+1);
}

// The program starts detached with its own folder as working directory, so it keeps running after
// setup exits. The dialog is accepted whether or not anything was started.
void TSetupWizard::FinishClicked()
{
    if (m_startNow->isChecked() && !m_installer.InstalledProgram().isEmpty())
        QProcess::startDetached(m_installer.InstalledProgram(), {QStringLiteral("z")},
                                QFileInfo(m_installer.InstalledProgram()).path());
    accept();
}

// Closing is ignored while installing, so the dialog cannot go away under the worker. On the
// finish page, closing counts as finishing without starting the screen saver. Elsewhere the user
// must confirm.
void TSetupWizard::reject()
{
    if (m_installing)
        return;
    if (m_page == Finish) {
        accept();
        return;
    }
    if (QMessageBox::question(this, windowTitle(), QStringLiteral("Setup is not complete. Exit Setup?")) ==
        QMessageBox::Yes)
        QDialog::reject();
}

// Not validated here; the folder is only checked when leaving the folder page.
void TSetupWizard::SetFolder(const QString& folder)
{
    m_folder->setText(folder);
}

QString TSetupWizard::FolderName() const
{
    return m_folder->text();
}

// Shows a page with sample state and never calls Go, so no installation starts. m_installed is set
// as a real run would have it at that page, so Back and Cancel look right. The progress bar shows
// 420/1000, that is 42%, and an empty finish page gets a sample text with the start box checked.
void TSetupWizard::ShowPageForLook(TPage page)
{
    if (page == Finish && m_finishText->text().isEmpty()) {
        m_finishText->setText(
            QStringLiteral("%1 has been installed in \"%2\".").arg(m_image.Header.Title, m_folder->text()));
        m_startNow->setChecked(true);
    }
    m_installed = page > Progress;
    if (page == Progress) {
        m_status->setText(QStringLiteral("Installing %1 into \"%2\"...").arg(m_image.Header.Title, m_folder->text()));
        m_bar->setValue(420);
    }
    ShowPage(page);
}
