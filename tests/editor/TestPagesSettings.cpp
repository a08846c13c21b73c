// The Settings page: picture boxes loaded from their path boxes, the picture dialogs with
// their remembered folders, the "Go" button and which controls mark the project modified.

#include "editor/TPageSettings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each test gets its own temporary folder and page. The page is never shown, and both spies exist
// before any text is set, so they count every Changed and Message a test causes.
struct PagesSettings : ::testing::Test {
    QTemporaryDir folder;
    TPageSettings page;
    std::unique_ptr<QSignalSpy> changed;
    std::unique_ptr<QSignalSpy> messages;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        changed = std::make_unique<QSignalSpy>(&page, &TPageSettings::Changed);
        messages = std::make_unique<QSignalSpy>(&page, &TPageSettings::Message);
    }
    // Clears both shared folder globals, which the dialog tests set, so no test starts with
    // another's folder.
    void TearDown() override
    {
        LastBannerFolder.clear();
        LastPreviewFolder.clear();
    }
    // Saves a solid-colour image of the given size into the temporary folder and returns its path.
    // A failed save is recorded as a non-fatal failure, and the path is returned anyway.
    QString Picture(const QString& name, QSize size, QColor color)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Writes plain text under a picture's name. The file is closed when QFile leaves scope, before
    // the path is used.
    QString Junk(const QString& name)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is no picture");
        return path;
    }
    // A box counts as showing a picture when it holds a non-null pixmap.
    static bool Shows(const QLabel* box) { return !box->pixmap().isNull(); }
};

}  // namespace

TEST_F(PagesSettings, TabsAndCaptions)
{
    ASSERT_EQ(page.SettingPageControl->count(), 4);
    EXPECT_EQ(page.SettingPageControl->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(page.SettingPageControl->tabText(1), QStringLiteral("Preview image"));
    EXPECT_EQ(page.SettingPageControl->tabText(2), QStringLiteral("Banner"));
    EXPECT_EQ(page.SettingPageControl->tabText(3), QStringLiteral("Sale information"));
    EXPECT_EQ(page.cbUseSettingsBox->text(),
              QStringLiteral("Allow to use the option tab of the Screen Saver Settings Dialog Box"));
    EXPECT_EQ(page.Label55->text(),
              QStringLiteral("Use a static image at Screen Saver preview window. Image must be "
                             "153 pixels width by 113 pixels hight."));
    EXPECT_EQ(page.SpeedButton4->text(), QStringLiteral("Go"));
    // The contents size, inside any frame, must equal the picture sizes the page asks for.
    EXPECT_EQ(page.ImageBanner->contentsRect().size(), QSize(440, 64));
    EXPECT_EQ(page.ImageStatic->contentsRect().size(), QSize(153, 113));
}

TEST_F(PagesSettings, BannerBoxFollowsItsPathBox)
{
    const QString banner = Picture(QStringLiteral("banner.bmp"), {440, 64}, Qt::red);
    // Dropping the last two characters leaves a path that names no file, so no picture loads.
    page.EditBannerFileName->setText(banner.left(banner.size() - 2));  // not a file yet
    EXPECT_FALSE(Shows(page.ImageBanner));
    page.EditBannerFileName->setText(banner);
    ASSERT_TRUE(Shows(page.ImageBanner));
    EXPECT_EQ(page.ImageBanner->pixmap().toImage().pixel(10, 10), qRgb(255, 0, 0));
    page.EditBannerFileName->setText(folder.filePath(QStringLiteral("missing.png")));
    EXPECT_FALSE(Shows(page.ImageBanner));
    // All three setText calls count as changes, including the two that leave the box empty.
    EXPECT_EQ(changed->count(), 3);
}

struct PathCase {
    const char* what;
    // Picks the kind of text the test types into the path box.
    int kind;  // 0 picture, 1 missing file, 2 not a picture, 3 a folder, 4 empty text
    bool shows;
    bool reported;  // an error message instead of a change
};

class PagesSettingsPath : public PagesSettings, public ::testing::WithParamInterface<PathCase> {};

// The box starts with a blue picture. Only an existing file that will not decode is reported: a
// Message names the file, no Changed is emitted, and the blue picture stays. A missing file, a
// folder or empty text clears the box and emits Changed instead. The typed text is kept in every
// case.
TEST_P(PagesSettingsPath, PreviewBoxShowsOnlyReadablePictures)
{
    page.EditStaticName->setText(Picture(QStringLiteral("before.bmp"), {153, 113}, Qt::blue));
    ASSERT_TRUE(Shows(page.ImageStatic));
    changed->clear();
    QString text;
    switch (GetParam().kind) {
    case 0:
        text = Picture(QStringLiteral("after.bmp"), {153, 113}, Qt::green);
        break;
    case 1:
        text = folder.filePath(QStringLiteral("gone.bmp"));
        break;
    case 2:
        text = Junk(QStringLiteral("junk.jpg"));
        break;
    case 3:
        text = folder.path();
        break;
    default:
        break;
    }
    page.EditStaticName->setText(text);
    EXPECT_EQ(Shows(page.ImageStatic), GetParam().shows) << GetParam().what;
    EXPECT_EQ(changed->count(), GetParam().reported ? 0 : 1) << GetParam().what;
    EXPECT_EQ(messages->count(), GetParam().reported ? 1 : 0) << GetParam().what;
    if (GetParam().reported) {
        // The previous picture stays and the message names the file.
        EXPECT_EQ(page.ImageStatic->pixmap().toImage().pixel(10, 10), qRgb(0, 0, 255));
        EXPECT_TRUE(messages->at(0).at(0).toString().contains(QStringLiteral("junk.jpg")));
    }
    EXPECT_EQ(page.EditStaticName->text(), text);
}

INSTANTIATE_TEST_SUITE_P(Pages, PagesSettingsPath,
                         ::testing::Values(PathCase{"picture", 0, true, false}, PathCase{"missing", 1, false, false},
                                           PathCase{"not a picture", 2, true, true},
                                           PathCase{"folder", 3, false, false}, PathCase{"empty", 4, false, false}));

// Both dialogs get an empty name even when a banner path is already typed. Each button opens its
// own remembered folder, and only that folder is replaced by the folder of the chosen file.
TEST_F(PagesSettings, PictureDialogsStartEmptyInTheirOwnLastFolder)
{
    QString askedFolder, askedName = QStringLiteral("unset");
    QString answer = Picture(QStringLiteral("b.bmp"), {440, 64}, Qt::yellow);
    page.PictureDialog = [&](const QString& f, const QString& name, QWidget*) {
        askedFolder = f;
        askedName = name;
        return answer;
    };
    LastBannerFolder = QStringLiteral("/banner/folder");
    LastPreviewFolder = QStringLiteral("/preview/folder");
    page.EditBannerFileName->setText(QStringLiteral("/some/old/banner.jpg"));
    changed->clear();

    page.sbtnOpenBanner->click();
    EXPECT_EQ(askedFolder, QStringLiteral("/banner/folder"));
    EXPECT_TRUE(askedName.isEmpty());
    EXPECT_EQ(page.EditBannerFileName->text(), answer);
    EXPECT_TRUE(Shows(page.ImageBanner));
    EXPECT_EQ(LastBannerFolder, folder.path());
    EXPECT_EQ(LastPreviewFolder, QStringLiteral("/preview/folder"));
    // At least one Changed is expected, since filling in the path box is the change.
    EXPECT_GE(changed->count(), 1);

    page.SpeedButton1->click();
    EXPECT_EQ(askedFolder, QStringLiteral("/preview/folder"));
    EXPECT_EQ(page.EditStaticName->text(), answer);
    EXPECT_EQ(LastPreviewFolder, folder.path());
}

// The stub returns an empty string for Cancel. Texts and folders stay as they were, and nothing is
// marked modified.
TEST_F(PagesSettings, CancelledPictureDialogChangesNothing)
{
    page.PictureDialog = [](const QString&, const QString&, QWidget*) { return QString(); };
    page.EditStaticName->setText(QStringLiteral("kept.jpg"));
    LastPreviewFolder = QStringLiteral("/kept");
    changed->clear();
    page.SpeedButton1->click();
    page.sbtnOpenBanner->click();
    EXPECT_EQ(page.EditStaticName->text(), QStringLiteral("kept.jpg"));
    EXPECT_TRUE(page.EditBannerFileName->text().isEmpty());
    EXPECT_EQ(LastPreviewFolder, QStringLiteral("/kept"));
    EXPECT_EQ(changed->count(), 0);
}

TEST_F(PagesSettings, GoOpensHttpAddressesAndRefusesOthersWithAMessage)
{
    QStringList opened;
    bool openResult = true;
    page.OpenAddress = [&](const QString& address) {
        opened << address;
        return openResult;
    };
    page.EditPurchaseURL->setText(QStringLiteral("shop.example.com/order"));
    page.SpeedButton4->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://shop.example.com/order")});
    EXPECT_EQ(messages->count(), 0);

    page.EditPurchaseURL->setText(QStringLiteral("file:///etc/passwd"));
    page.SpeedButton4->click();
    EXPECT_EQ(opened.size(), 1);
    ASSERT_EQ(messages->count(), 1);
    EXPECT_TRUE(messages->at(0).at(0).toString().contains(QStringLiteral("http")));

    openResult = false;  // no browser
    page.EditPurchaseURL->setText(QStringLiteral("https://example.com"));
    page.SpeedButton4->click();
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(messages->count(), 2);
}

// Toggling the settings-box option emits no Changed. Each of the three text edits emits exactly
// one.
TEST_F(PagesSettings, UseSettingsBoxAloneDoesNotMarkModifiedButTextsDo)
{
    page.cbUseSettingsBox->click();
    EXPECT_EQ(changed->count(), 0);
    page.MemoNote->setPlainText(QStringLiteral("a\nb"));
    page.MemoSaleInformation->setPlainText(QStringLiteral("price"));
    page.EditPurchaseURL->setText(QStringLiteral("example.com"));
    EXPECT_EQ(changed->count(), 3);
}

// The converted filter is split on ";;" into 8 entries, each a description followed by its
// patterns in parentheses, so no entry or pattern is dropped.
TEST(PagesPictureFilter, QtFormKeepsEveryEntryAndPattern)
{
    const QString filter = QtFileFilter(QString::fromLatin1(ImageFileFilter));
    const QStringList entries = filter.split(QStringLiteral(";;"));
    ASSERT_EQ(entries.size(), 8);
    EXPECT_EQ(entries.at(0),
              QStringLiteral("Image Files(All Supported Image Types) (*.bmp *.rle *.dib *.jpg *.jpeg "
                             "*.wmf *.emf *.tiff *.psd *.gif)"));
    EXPECT_EQ(entries.at(7), QStringLiteral("GIF Files(*.gif) (*.gif)"));
}
