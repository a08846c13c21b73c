// Every tab of both pages, at the size the main window gives a page: no control is cut
// off, none overlaps another, none reaches outside its tab. With TAVOLIN_SHOTS set to a
// folder, each tab is also saved there as a PNG to look at.

#include "controls/TCheckTreeView.h"
#include "controls/TColorPickerButton.h"
#include "controls/TPaintBox.h"
#include "controls/TPicShowView.h"
#include "editor/TPageOption.h"
#include "editor/TPageSettings.h"
#include "effects/TPicShow.h"
#include "model/TScreenSaverFile.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// A notebook page of the main window, in the window's font.
constexpr QSize PageSize(541, 397);
constexpr int WindowFontPixels = 12;

void UseWindowFont(QWidget& page)
{
    QFont font = page.font();
    font.setPixelSize(WindowFontPixels);
    page.setFont(font);
}

bool IsControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
        qobject_cast<const QComboBox*>(w) || qobject_cast<const QSlider*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTreeView*>(w) ||
        qobject_cast<const TPaintBox*>(w) || qobject_cast<const TPicShowView*>(w);
}

// The visible controls of a tab that are not parts of another control.
std::vector<QWidget*> Controls(QWidget* tab)
{
    std::vector<QWidget*> found;
    for (QWidget* w : tab->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(tab) || !IsControl(w))
            continue;
        bool inner = false;
        for (QWidget* p = w->parentWidget(); p != nullptr && p != tab; p = p->parentWidget())
            inner = inner || IsControl(p);
        if (!inner)
            found.push_back(w);
    }
    return found;
}

QString Describe(const QWidget* w)
{
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), text);
}

void CheckTab(QTabWidget* tabs, int index, const QString& shotName)
{
    tabs->setCurrentIndex(index);
    QWidget* tab = tabs->widget(index);
    QCoreApplication::processEvents();
    const std::vector<QWidget*> controls = Controls(tab);
    ASSERT_FALSE(controls.empty());
    std::vector<QRect> rects;
    for (QWidget* w : controls) {
        const QRect r(w->mapTo(tab, QPoint(0, 0)), w->size());
        rects.push_back(r);
        EXPECT_TRUE(tab->rect().contains(r)) << Describe(w).toStdString() << " leaves its tab";
        const QSize hint = w->sizeHint();
        auto* label = qobject_cast<QLabel*>(w);
        if (label != nullptr && label->wordWrap()) {
            EXPECT_GE(w->height(), label->heightForWidth(w->width())) << Describe(w).toStdString() << " cut off";
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            // Push buttons may be narrower than the style's least button width; the text
            // must fit with a few pixels on each side.
            EXPECT_GE(w->width(), push->fontMetrics().horizontalAdvance(push->text()) + 8)
                << Describe(w).toStdString() << " cut off";
        } else if (label != nullptr || qobject_cast<QAbstractButton*>(w) != nullptr) {
            EXPECT_GE(w->width(), hint.width()) << Describe(w).toStdString() << " cut off";
        }
        if (qobject_cast<QComboBox*>(w) != nullptr) {
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << Describe(w).toStdString() << " cut off";
        }
    }
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(rects[i].intersects(rects[j]))
                << Describe(controls[i]).toStdString() << " overlaps " << Describe(controls[j]).toStdString();

    const QString shots = qEnvironmentVariable("TAVOLIN_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        tabs->window()->grab().save(QDir(shots).filePath(shotName + QStringLiteral(".png")));
    }
}

}  // namespace

TEST(PagesLayout, EveryOptionTabFitsThePage)
{
    TPageOption page;
    UseWindowFont(page);
    page.resize(PageSize);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Filled in as a user would leave it: a gradient background and some effects chosen.
    page.SelectBackgroundChoice(1);
    page.pkBackgroundBeginColor->ChooseColor(0x00C0FF);
    page.pkBackgroundEndColor->ChooseColor(0x800000);
    TScreenSaverFile project;
    const qint32 effects[] = {5, 6, 23, 22, 16};
    project.SetEffects(effects, 5);
    page.MatchEffects(project);
    page.EffectTree->topLevelItem(1)->setExpanded(true);
    page.EffectTree->setCurrentItem(page.EffectTree->NodeAt(11));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page.PicShow->Busy(); }, 30000));
    for (int i = 0; i < page.OptionPageControl->count(); ++i)
        CheckTab(page.OptionPageControl, i, QStringLiteral("option-%1").arg(i));
    page.PicShow->Stop();
}

TEST(PagesLayout, EverySettingsTabFitsThePage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TPageSettings page;
    UseWindowFont(page);
    page.resize(PageSize);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Pictures in both boxes, texts in the memos.
    const QString banner = folder.filePath(QStringLiteral("banner.bmp"));
    const QString preview = folder.filePath(QStringLiteral("preview.bmp"));
    ASSERT_TRUE(TPageOption::SamplePicture(QLatin1Char('B')).scaled(440, 64).save(banner));
    ASSERT_TRUE(TPageOption::SamplePicture(QLatin1Char('A')).scaled(153, 113).save(preview));
    page.EditBannerFileName->setText(banner);
    page.EditStaticName->setText(preview);
    page.MemoNote->setPlainText(QStringLiteral("Sunsets and sailing boats.\nPress any key to return."));
    page.EditPurchaseURL->setText(QStringLiteral("www.example.com/order"));
    page.MemoSaleInformation->setPlainText(QStringLiteral("Register for $9.95 to remove the reminder."));
    for (int i = 0; i < page.SettingPageControl->count(); ++i)
        CheckTab(page.SettingPageControl, i, QStringLiteral("settings-%1").arg(i));
}
