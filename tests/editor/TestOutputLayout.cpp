// The wizard's pages and the progress window in two looks: no control is cut off, leaves
// its page or overlaps another (the labels and pictures laid over the background preview
// aside). With TAVOLIN_SHOTS set to a folder, each is also saved there as a PNG.

#include "OutputFixture.h"

#include "controls/TColorPickerButton.h"
#include "controls/TPaintBox.h"
#include "editor/TFormCreateProgress.h"
#include "editor/TFormInstall.h"
#include "platform/theme/TThemeEngine.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// Counts as a control any button, label, combo box, line edit or progress bar, and any TPaintBox
// or TStageShape. Other widgets such as pages and stacks are not controls. Because qobject_cast
// and dynamic_cast both give null for a null pointer, a widget without a parent is never a
// control.
bool IsControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
        qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const QProgressBar*>(w) || dynamic_cast<const TPaintBox*>(w) ||
        dynamic_cast<const TStageShape*>(w);
}

// Builds the failure text as class name, object name and quoted text, for example QLabel Label1
// "Verifying Files". Only buttons and labels supply text, so every other widget shows empty
// quotes.
QString Describe(const QWidget* w)
{
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

// Checks the visible controls of area; those in layered are allowed to lie over others.
void CheckArea(QWidget* area, const std::vector<QWidget*>& layered, const QString& where)
{
    std::vector<QWidget*> controls;
    // findChildren searches every level below area, so controls inside nested pages and group
    // boxes are collected as well.
    for (QWidget* w : area->findChildren<QWidget*>()) {
        // Skips widgets hidden relative to area, such as those on pages the notebook is not
        // showing. Also skips any control held by another control, so only the outermost one of
        // such a pair is measured.
        if (!w->isVisibleTo(area) || !IsControl(w) || IsControl(w->parentWidget()))
            continue;
        controls.push_back(w);
    }
    // With no controls, every check below would pass without testing anything, so the area fails
    // instead. Being an ASSERT, it also returns from CheckArea.
    ASSERT_FALSE(controls.empty()) << where.toStdString();
    for (QWidget* w : controls) {
        // mapTo gives the widget's corner in area's own coordinates, so the rectangle compares
        // with area->rect() however deeply the widget is nested.
        const QRect r(w->mapTo(area, QPoint(0, 0)), w->size());
        const std::string name = where.toStdString() + ": " + Describe(w).toStdString();
        EXPECT_TRUE(area->rect().contains(r)) << name << " leaves its page";
        if (auto* push = qobject_cast<QPushButton*>(w)) {
            // The look's padding on both sides of the text.
            EXPECT_GE(w->width(), push->sizeHint().width()) << name << " cut off";
        } else if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
            // Other buttons and labels need their full hinted width. Combo boxes, line edits,
            // progress bars and paint boxes have no width check.
            EXPECT_GE(w->width(), w->sizeHint().width()) << name << " cut off";
        }
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)) {
            // A control must be at least the smaller of its hinted height and one text line plus
            // 2. With a hint of 30 and a font height of 17 it needs 19; with a hint of 16 it needs
            // 16.
            EXPECT_GE(w->height(), std::min(w->sizeHint().height(), w->fontMetrics().height() + 2))
                << name << " cut off";
        }
    }
    auto isLayered = [&](QWidget* w) { return std::find(layered.begin(), layered.end(), w) != layered.end(); };
    // Visits each unordered pair once, so 10 controls give 45 comparisons.
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            // A layered widget is left out of every pair, whichever side it is on.
            if (isLayered(controls[i]) || isLayered(controls[j]))
                continue;
            const QRect a(controls[i]->mapTo(area, QPoint(0, 0)), controls[i]->size());
            const QRect b(controls[j]->mapTo(area, QPoint(0, 0)), controls[j]->size());
            // QRect's right edge is left + width - 1, so controls placed edge to edge do not count
            // as overlapping.
            EXPECT_FALSE(a.intersects(b)) << where.toStdString() << ": " << Describe(controls[i]).toStdString()
                                          << " overlaps " << Describe(controls[j]).toStdString();
        }
}

void Shoot(QWidget& window, const QString& name)
{
    const QString shots = qEnvironmentVariable("TAVOLIN_SHOTS");
    // With TAVOLIN_SHOTS unset or empty, nothing is written and the test only checks.
    if (shots.isEmpty())
        return;
    QDir().mkpath(shots);
    // Handles pending events so the grab shows the window as last laid out and painted.
    QCoreApplication::processEvents();
    window.grab().save(QDir(shots).filePath(name + QStringLiteral(".png")));
}

QString FileLabel(const QString& look)
{
    // Drops spaces from a look name for use in a file name, so "Metal Luna" gives "MetalLuna".
    return QString(look).remove(QLatin1Char(' '));
}

}  // namespace

class OutputLayoutTest : public OutputTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OutputLayoutTest, EveryWizardPageFitsItsWindow)
{
    const QString look = QLatin1String(GetParam());
    StartWith(QStringLiteral("Sunset Bay"), {Movie()});
    TThemeEngine engine;
    // Stops the test if the look cannot be applied, so the checks always run under the look named
    // by the parameter.
    ASSERT_TRUE(engine.ApplyTheme(look));
    TFormInstall w(*form);
    w.show();
    // Waits until the window is shown, so layouts have given the controls their final sizes before
    // they are measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // PaintBox1 is in this list too, so the pictures and labels over it do not count as
    // overlapping it.
    const std::vector<QWidget*> overPreview = {w.PaintBox1,   w.Image2,          w.Image3,         w.LabelTitle1,
                                               w.LabelTitle2, w.LabelCopyright1, w.LabelCopyright2};
    // As a user leaves them: a desktop icon, a document chosen, the output page under way.
    w.CheckBox7->click();
    w.EditLicense->setText(QStringLiteral("/home/user/Documents/licence.txt"));
    const char* pages[] = {"background", "document", "icons", "output"};
    for (int i = 0; i < 4; ++i) {
        QWidget* page = w.Notebook1->currentWidget();
        // Each loop reads the notebook's current page, so this also checks that the Button2 click
        // at the end of the previous pass moved to the expected page.
        EXPECT_EQ(page->objectName(), QLatin1String(pages[i]));
        CheckArea(page, overPreview, look + QLatin1Char('/') + QLatin1String(pages[i]));
        // The preview's overlays stay inside the preview.
        if (i == 0) {
            for (QWidget* overlay : overPreview)
                EXPECT_TRUE(w.PaintBox1->geometry().contains(overlay->geometry())) << Describe(overlay).toStdString();
        }
        if (i == 3) {
            // Runs after CheckArea, so only the saved picture shows the output page with a build
            // under way at 6 of 10 steps.
            w.ProgressState(StateVerifying, {});
            w.ProgressState(StatePackaging, {});
            w.ProgressRange(10);
            w.ProgressStep(6);
        }
        // For example, wizard-MetalLuna-3-output.png.
        Shoot(w, QStringLiteral("wizard-%1-%2-%3").arg(FileLabel(look)).arg(i).arg(QLatin1String(pages[i])));
        // No click after the last page, so the window check below sees the output page.
        if (i < 3)
            w.Button2->click();
    }
    // The window itself: header, notebook and buttons one under the other.
    CheckArea(&w, {w.Notebook1}, look + QStringLiteral("/window"));
}

TEST_P(OutputLayoutTest, ProgressWindowFitsItsStages)
{
    const QString look = QLatin1String(GetParam());
    Start();
    TThemeEngine engine;
    ASSERT_TRUE(engine.ApplyTheme(look));
    TFormCreateProgress w(form.get(), {});
    w.setWindowTitle(QStringLiteral("Tavolin"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Puts the window at the verifying stage with the bar at 4 of 9 before it is measured.
    w.ProgressState(StateVerifying, {});
    w.ProgressRange(9);
    w.ProgressStep(4);
    CheckArea(&w, {}, look + QStringLiteral("/progress"));
    Shoot(w, QStringLiteral("progress-%1").arg(FileLabel(look)));
}

INSTANTIATE_TEST_SUITE_P(TwoLooks, OutputLayoutTest, ::testing::Values("MetalLuna", "Highlight"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Spaces are removed because gtest test names may hold only letters,
                             // digits and underscores.
                             return QString::fromLatin1(info.param).remove(QLatin1Char(' ')).toStdString();
                         });
