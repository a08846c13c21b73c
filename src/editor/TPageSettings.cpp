/*
 * Builds the "Settings" page as four tabs: General, Preview image, Banner and Sale information.
 * The constructor sets the two replaceable hooks, builds each tab, then wires every editing
 * control to Changed or to a handler. Typed or chosen picture paths go through PictureBoxChange,
 * which loads them into a fixed-size framed label and emits either Changed or Message. The "..."
 * buttons run PictureDialog and remember the chosen folder in LastPreviewFolder or
 * LastBannerFolder. "Go" checks the purchase address with WebAddressWithScheme before passing it
 * to OpenAddress.
 */
#include "editor/TPageSettings.h"

#include "controls/TMediaOpenDialog.h"

#include "editor/TWebAddress.h"
#include "platform/TPictureLoader.h"
#include "system/UnitGlobe.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

QString LastBannerFolder;
QString LastPreviewFolder;

const char* const ImageFileFilter =
    "Image Files(All Supported Image Types)|*.bmp;*.rle;*.dib;*.jpg;*.jpeg;*.wmf;*.emf;*.tiff;*.psd;*.gif"
    "|Bitmap Files(*.bmp;*.rle;*.dib)|*.bmp;*.rle;*.dib"
    "|JPEG Files(*.jpg;*.jpeg)|*.jpg;*.jpeg"
    "|Windows Meta Format(*.wmf)|*.wmf"
    "|Enhanced Metafile Format(*.emf)|*.emf"
    "|TIFF Files(*.tiff)|*.tiff"
    "|PHOTOSHOP Document(*.psd)|*.psd"
    "|GIF Files(*.gif)|*.gif";

// Joins the list that TMediaOpenDialog::QtFilters builds from the pipe-separated filter with ";;",
// the separator Qt file dialogs expect between filters.
QString QtFileFilter(const QString& pipeFilter)
{
    return TMediaOpenDialog::QtFilters(pipeFilter).join(QStringLiteral(";;"));
}

// Single selection only. If the dialog is cancelled or comes back with no selection, the result is
// "", which the button handlers treat as Cancel.
QString RunPictureDialog(const QString& folder, const QString& fileName, QWidget* parent)
{
    // A preselected file opens in its own folder; otherwise the remembered folder, and an
    // empty one leaves the dialog its default.
    TMediaOpenDialog dialog(parent);
    dialog.SetMultiSelect(false);
    dialog.SetFilter(QString::fromLatin1(ImageFileFilter));
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    else if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (!dialog.Execute() || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

namespace {

QLabel* WrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Sunken framed label that stretches its pixmap to fill the box. Width and height are the picture
// area inside the frame.
QLabel* PictureBox(int width, int height, QWidget* parent)
{
    auto* box = new QLabel(parent);
    box->setFrameShape(QFrame::Panel);
    box->setFrameShadow(QFrame::Sunken);
    box->setLineWidth(1);
    // The frame is added on both sides so the picture area stays exactly width by height. For a
    // 1-pixel panel, 153×113 becomes a 155×115 widget.
    box->setFixedSize(width + 2 * box->frameWidth(), height + 2 * box->frameWidth());
    box->setScaledContents(true);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

QPushButton* SmallButton(const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setAutoDefault(false);
    // Sized from the style's own hint, so a theme's padding never cuts the caption.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumWidth(32);
    return button;
}

// The edit gets stretch 1, so it takes all spare width and the button keeps its own size.
QHBoxLayout* EditWithButton(QLineEdit* edit, QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
}

}  // namespace

TPageSettings::TPageSettings(QWidget* parent)
    : QWidget(parent)
{
    // Both hooks get working defaults before anything else. The click handlers treat an empty
    // PictureDialog as Cancel and an empty OpenAddress as a failed open.
    PictureDialog = RunPictureDialog;
    OpenAddress = OpenWebPage;

    // Tabs are added in the order of the Tab enum, so TabGeneral..TabSale (0..3) are the indices
    // addTab returns.
    SettingPageControl = new QTabWidget(this);
    SettingPageControl->addTab(BuildGeneralTab(), QStringLiteral("General"));
    SettingPageControl->addTab(BuildPreviewTab(), QStringLiteral("Preview image"));
    SettingPageControl->addTab(BuildBannerTab(), QStringLiteral("Banner"));
    SettingPageControl->addTab(BuildSaleTab(), QStringLiteral("Sale information"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SettingPageControl);

    // Connections are made only after the Build*Tab calls, because those calls create the controls
    // connected here.
    connect(MemoNote, &QPlainTextEdit::textChanged, this, &TPageSettings::Changed);
    connect(EditStaticName, &QLineEdit::textChanged, this, &TPageSettings::EditStaticNameChange);
    connect(SpeedButton1, &QPushButton::clicked, this, &TPageSettings::SpeedButton1Click);
    connect(EditBannerFileName, &QLineEdit::textChanged, this, &TPageSettings::EditBannerFileNameChange);
    connect(sbtnOpenBanner, &QPushButton::clicked, this, &TPageSettings::sbtnOpenBannerClick);
    connect(EditPurchaseURL, &QLineEdit::textChanged, this, &TPageSettings::Changed);
    connect(SpeedButton4, &QPushButton::clicked, this, &TPageSettings::SpeedButton4Click);
    connect(MemoSaleInformation, &QPlainTextEdit::textChanged, this, &TPageSettings::Changed);
    // cbUseSettingsBox has no change handler: on its own it does not mark the project modified.
}

TPageSettings::~TPageSettings() = default;

// "General" tab: the settings-box check box, an explanatory label, and MemoNote, which takes the
// remaining height.
QWidget* TPageSettings::BuildGeneralTab()
{
    auto* tab = new QWidget;
    cbUseSettingsBox =
        new QCheckBox(QStringLiteral("Allow to use the option tab of the Screen Saver Settings Dialog Box"), tab);
    Label39 = WrappedLabel(QStringLiteral("Enter the following basic information about your Screen Saver."), tab);
    MemoNote = new QPlainTextEdit(tab);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(cbUseSettingsBox);
    layout->addSpacing(4);
    layout->addWidget(Label39);
    layout->addWidget(MemoNote, 1);
    return tab;
}

// "Preview image" tab: path box with a "..." button, and a 153×113 picture area centred below it.
QWidget* TPageSettings::BuildPreviewTab()
{
    auto* tab = new QWidget;
    ImageStatic = PictureBox(153, 113, tab);
    Label55 = WrappedLabel(QStringLiteral("Use a static image at Screen Saver preview window. Image must be 153 "
                                          "pixels width by 113 pixels hight."),
                           tab);
    EditStaticName = new QLineEdit(tab);
    SpeedButton1 = SmallButton(QStringLiteral("..."), tab);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(Label55);
    layout->addLayout(EditWithButton(EditStaticName, SpeedButton1));
    layout->addSpacing(6);
    layout->addWidget(ImageStatic, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return tab;
}

// "Banner" tab: same layout as the preview tab, with a 440×64 picture area.
QWidget* TPageSettings::BuildBannerTab()
{
    auto* tab = new QWidget;
    ImageBanner = PictureBox(440, 64, tab);
    Label38 = WrappedLabel(QStringLiteral("Use graphic banner at top of the screen Saver Settings Dialog Box, the "
                                          "banner must be 440 pixels width by 64 pixels hight."),
                           tab);
    EditBannerFileName = new QLineEdit(tab);
    sbtnOpenBanner = SmallButton(QStringLiteral("..."), tab);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(Label38);
    layout->addLayout(EditWithButton(EditBannerFileName, sbtnOpenBanner));
    layout->addSpacing(6);
    layout->addWidget(ImageBanner, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return tab;
}

// "Sale information" tab: purchase URL with a "Go" button, then the sale memo filling the rest.
QWidget* TPageSettings::BuildSaleTab()
{
    auto* tab = new QWidget;
    Label16 = WrappedLabel(QStringLiteral("Enter the URL of an order form on the Internet."), tab);
    EditPurchaseURL = new QLineEdit(tab);
    SpeedButton4 = SmallButton(QStringLiteral("Go"), tab);
    Label18 = WrappedLabel(QStringLiteral("Edit your sale information"), tab);
    MemoSaleInformation = new QPlainTextEdit(tab);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(Label16);
    layout->addLayout(EditWithButton(EditPurchaseURL, SpeedButton4));
    layout->addSpacing(6);
    layout->addWidget(Label18);
    layout->addWidget(MemoSaleInformation, 1);
    return tab;
}

// Returns true both when the box is cleared and when it shows the new picture; only a failed load
// returns false. The empty-path, existence and folder checks run before LoadPicture, so partial
// text never reaches the loader.
bool TPageSettings::LoadPictureBox(QLabel* box, const QString& path, QString& error)
{
    // A missing file, a folder (met while a path is typed) or an empty text clears the box.
    if (path.isEmpty() || !PathExists(path) || FolderExists(path)) {
        box->clear();
        return true;
    }
    // LoadPicture fills error when the image comes back null. That text is what PictureBoxChange
    // shows.
    const QImage picture = LoadPicture(path, &error);
    if (picture.isNull())
        return false;  // the box keeps its picture; the caller reports why
    box->setPixmap(QPixmap::fromImage(picture));
    return true;
}

// Exactly one signal per edit: Message when loading fails, otherwise Changed. A clear counts as a
// change, so emptying the path box marks the project modified.
void TPageSettings::PictureBoxChange(QLabel* box, const QString& path)
{
    QString error;
    if (!LoadPictureBox(box, path, error)) {
        emit Message(error);
        return;
    }
    emit Changed();
}

void TPageSettings::EditStaticNameChange()
{
    PictureBoxChange(ImageStatic, EditStaticName->text());
}

void TPageSettings::EditBannerFileNameChange()
{
    PictureBoxChange(ImageBanner, EditBannerFileName->text());
}

// The dialog always opens with no preselected file, in the last preview folder; an empty folder
// leaves the dialog its default. The picture itself is loaded through the textChanged connection
// to EditStaticNameChange.
void TPageSettings::SpeedButton1Click()
{
    const QString file = PictureDialog ? PictureDialog(LastPreviewFolder, QString(), this) : QString();
    if (file.isEmpty())
        return;
    // The folder is remembered only after a real choice, so cancelling keeps the previous start
    // folder.
    LastPreviewFolder = QFileInfo(file).absolutePath();
    EditStaticName->setText(file);
    emit Changed();
}

// Same flow as SpeedButton1Click, with its own remembered folder, so the banner and preview
// dialogs each reopen where they were last used.
void TPageSettings::sbtnOpenBannerClick()
{
    const QString file = PictureDialog ? PictureDialog(LastBannerFolder, QString(), this) : QString();
    if (file.isEmpty())
        return;
    LastBannerFolder = QFileInfo(file).absolutePath();
    EditBannerFileName->setText(file);
    emit Changed();
}

// The typed text is checked first. The refusal reason goes out through Message, and OpenAddress is
// called only with an accepted http or https address.
void TPageSettings::SpeedButton4Click()
{
    QString reason;
    const std::optional<QString> address = WebAddressWithScheme(EditPurchaseURL->text(), &reason);
    if (!address) {
        emit Message(reason);
        return;
    }
    // A missing OpenAddress hook and a hook that returns false produce the same message.
    if (!OpenAddress || !OpenAddress(*address))
        emit Message(QStringLiteral("The web page %1 could not be opened.").arg(*address));
}
