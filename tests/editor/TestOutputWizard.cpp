// The installation wizard: its pages, controls and events, the installation settings it
// collects, Cancel during a build, and a whole run to an installer read back by the
// installer program.

#include "OutputFixture.h"

#include "controls/TColorPickerButton.h"
#include "controls/TPaintBox.h"
#include "editor/TFormInstall.h"
#include "media/TBackground.h"
#include "output/TCreateInstallationThread.h"
#include "platform/theme/TThemeEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <map>

namespace {

// Tests name a page by the current page widget's object name, so a check holds against the stack
// itself and not only against the index that PageIndex reports.
QString PageName(const TFormInstall& w)
{
    return w.Notebook1->currentWidget()->objectName();
}

// "Name: value" lines printed by the installer's --list.
std::map<QString, QString> ListedFields(const QString& installer)
{
    // Runs the installer with --list and waits up to 30 seconds. EXPECT is used rather than ASSERT
    // because ASSERT needs a void function, so a timeout or a nonzero exit is recorded and
    // whatever output came is still parsed.
    QProcess process;
    process.start(installer, {QStringLiteral("--list")});
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    std::map<QString, QString> fields;
    // The output is split on '\n', so a trailing newline gives an empty last line, which has no ":
    // " and matches neither branch.
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        // A line such as "Title: Bay" splits at its first ": " into name "Title" and value "Bay".
        // A colon at position 0, or any tab, sends the line to the second test. There,
        // "entry\tBay.mda\t123" is keyed by its first two tab fields, "entry\tBay.mda", and the
        // value is everything from the third field on. Other lines with a tab are dropped, and a
        // repeated name keeps its last value.
        if (colon > 0 && !line.contains(QLatin1Char('\t')))
            fields[line.left(colon)] = line.mid(colon + 2);
        else if (line.startsWith(QStringLiteral("entry\t")) || line.startsWith(QStringLiteral("document\t")))
            fields[line.section(QLatin1Char('\t'), 0, 1)] = line.section(QLatin1Char('\t'), 2);
    }
    return fields;
}

void WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // Truncate replaces an earlier file of the same name. A failed open ends only this helper,
    // because gtest fatal assertions return from the function they are in, so the test goes on
    // without the file. The QFile closes when it leaves scope.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

}  // namespace

// Builds the wizard on the editor form that the base fixture starts, and destroys it first at
// teardown.
class WizardTest : public OutputTest {
protected:
    TFormInstall& OpenWizard(const QString& title = QStringLiteral("Sea"))
    {
        // The editor is started with a one-movie project only when the test has not started one. A
        // test that calls StartWith itself keeps its own project, and title is then unused.
        if (!form)
            StartWith(title, {Movie()});
        // Each call builds a fresh wizard from the current form; an earlier one is destroyed when
        // the pointer is replaced.
        wizard = std::make_unique<TFormInstall>(*form);
        return *wizard;
    }
    void TearDown() override
    {
        // The wizard was built on *form, so it is destroyed before the base teardown runs.
        wizard.reset();
        OutputTest::TearDown();
    }
    // Null until OpenWizard; owns the wizard the tests drive.
    std::unique_ptr<TFormInstall> wizard;
};

TEST_F(WizardTest, StartsOnTheBackgroundPageWithTheControlsAsTheyAreMeantToStart)
{
    // The title given here reappears below as the starting desktop icon title.
    TFormInstall& w = OpenWizard(QStringLiteral("Sunset Bay"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Installation Wizard"));
    EXPECT_EQ(w.size(), QSize(477, 331));
    EXPECT_EQ(w.PageIndex(), 0);
    EXPECT_EQ(PageName(w), QStringLiteral("background"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Application Background"));
    EXPECT_TRUE(w.Label1->font().bold());
    // Back is disabled only on the first page; the walk test shows it enabled on every other page.
    EXPECT_FALSE(w.Button1->isEnabled());
    EXPECT_EQ(w.Button1->text(), QStringLiteral("< &Back"));
    EXPECT_EQ(w.Button2->text(), QStringLiteral("&Next >"));
    EXPECT_EQ(w.Button3->text(), QStringLiteral("&Cancel"));

    // Background page.
    EXPECT_TRUE(w.cbUseBK->isChecked());
    EXPECT_EQ(w.cbUseBK->text(), QStringLiteral("Use installation background"));
    // Colours are stored with red in the low byte, as the picker's ToQColor shows. The begin
    // colour 0xFF0000 is therefore blue and the end colour 0 is black.
    EXPECT_EQ(w.color1->SelectionColor(), 0xFF0000);
    EXPECT_EQ(w.color2->SelectionColor(), 0);
    EXPECT_EQ(w.color1->toolTip(), QStringLiteral("Select begin color"));
    EXPECT_EQ(w.color2->toolTip(), QStringLiteral("Select end color"));
    EXPECT_EQ(w.LabelFrom->text(), QStringLiteral("From"));
    EXPECT_EQ(w.LabelTo->text(), QStringLiteral("to"));
    // Only the first and last of the four directions are named here; index 1 gives the preview
    // TBackground::RightToLeft, as the events test shows.
    ASSERT_EQ(w.direct->count(), 4);
    EXPECT_EQ(w.direct->itemText(0), QStringLiteral("Left to Right"));
    EXPECT_EQ(w.direct->itemText(3), QStringLiteral("Bottom to Top"));
    EXPECT_EQ(w.direct->currentText(), QStringLiteral("Top to Bottom"));
    EXPECT_FALSE(w.direct->isEditable());
    // The expected caption ends in a space, and the comparison includes it.
    EXPECT_EQ(w.CheckBox4->text(), QStringLiteral("Use a picture as the background "));
    EXPECT_FALSE(w.CheckBox4->isChecked());
    // Browse stays disabled until the picture box is checked.
    EXPECT_FALSE(w.ButtonBrowse->isEnabled());
    EXPECT_EQ(w.ButtonBrowse->text(), QStringLiteral("Browse..."));
    EXPECT_EQ(w.PaintBox1->size(), QSize(313, 121));
    // Image2 appears once the picture box is checked, as the picture test shows; Image3 is shown
    // from the start.
    EXPECT_TRUE(w.Image2->isHidden());
    EXPECT_FALSE(w.Image3->isHidden());
    EXPECT_TRUE(w.OpenPicBKFileName().isEmpty());
    // The preview draws the gradient the controls show.
    ASSERT_NE(w.Background(), nullptr);
    // The preview's background object mirrors the control defaults: gradient mode, the same two
    // colours, and TBackground::TopToBottom for the selected "Top to Bottom".
    EXPECT_EQ(w.Background()->Mode(), TBackground::ModeGradient);
    EXPECT_EQ(w.Background()->BeginColor(), 0xFF0000u);
    EXPECT_EQ(w.Background()->EndColor(), 0u);
    EXPECT_EQ(w.Background()->Direction(), TBackground::TopToBottom);
    struct Overlay {
        QLabel* label;
        const char* text;
        int pixels;
    };
    for (const Overlay o : {Overlay{w.LabelTitle1, "Title", 24}, Overlay{w.LabelTitle2, "Title", 24},
                            Overlay{w.LabelCopyright1, "Copyright", 13}, Overlay{w.LabelCopyright2, "Copyright", 13}}) {
        EXPECT_EQ(o.label->text(), QLatin1String(o.text));
        EXPECT_EQ(o.label->font().pixelSize(), o.pixels);
        EXPECT_TRUE(o.label->font().bold());
        EXPECT_FALSE(o.label->isHidden());
    }
    EXPECT_EQ(w.LabelTitle2->pos() - w.LabelTitle1->pos(), QPoint(2, 2));
    EXPECT_EQ(w.LabelCopyright2->pos() - w.LabelCopyright1->pos(), QPoint(1, 1));
    // These are QColor values in ordinary RGB order, not the picker's stored layout.
    EXPECT_EQ(w.LabelTitle1->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0x75));
    EXPECT_EQ(w.LabelCopyright1->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(w.LabelCopyright2->palette().color(QPalette::WindowText), QColor(Qt::black));

    // Document page.
    for (QLineEdit* edit : {w.EditLicense, w.EditBefore, w.EditAfter})
        EXPECT_TRUE(edit->text().isEmpty());
    // Of the two document radio buttons, the Readme one starts checked.
    EXPECT_TRUE(w.RadioButton1->isChecked());
    EXPECT_FALSE(w.RadioButton2->isChecked());
    EXPECT_EQ(w.RadioButton1->text(), QStringLiteral("Readme"));

    // Icons page.
    struct Box {
        QCheckBox* box;
        const char* text;
        bool checked;
    };
    for (const Box b :
         {Box{w.CheckBox7, "Create a desktop icon", false}, Box{w.CheckBox1, "Create Start Menu group", true},
          Box{w.CheckBox2, "Create a Internet shortcut in the Start Menu group", false},
          Box{w.CheckBox3, "Allows create an Uninstall icon in the Start Menu group", true},
          Box{w.CheckBox5, "Use Configure Screen Saver shortcut", false},
          Box{w.CheckBox6, "Use Run Screen Saver shortcut", true}, Box{w.CheckBox8, "Use Readme shortcut", false}}) {
        EXPECT_EQ(b.box->text(), QLatin1String(b.text));
        EXPECT_EQ(b.box->isChecked(), b.checked) << b.text;
        EXPECT_TRUE(b.box->isEnabled()) << b.text;
    }
    // The desktop title starts as the project title given to OpenWizard.
    EXPECT_EQ(w.EditDesktopTitle->text(), QStringLiteral("Sunset Bay"));
    // The desktop title, the icon button and the icon follow CheckBox7, which starts unchecked.
    EXPECT_FALSE(w.EditDesktopTitle->isEnabled());
    EXPECT_FALSE(w.btnDesktopIcon->isEnabled());
    EXPECT_EQ(w.btnDesktopIcon->text(), QStringLiteral("Choose an icon"));
    EXPECT_TRUE(w.ImageDesktopIcon->isHidden());
    // The icon already holds a default picture while hidden.
    EXPECT_FALSE(w.ImageDesktopIcon->pixmap().isNull());
    EXPECT_EQ(w.ImageDesktopIcon->size(), QSize(32, 32));

    // Nothing chosen yet: no icon, no picture, no desktop icon.
    const TInstallData initial = w.CollectInstallData();
    EXPECT_TRUE(initial.IconFile.isEmpty());
    EXPECT_FALSE(initial.DesktopIcon);
    EXPECT_FALSE(initial.UsePicture);
    EXPECT_TRUE(initial.BackgroundPicture.isEmpty());

    // Output page.
    EXPECT_EQ(w.LabelHint->text(), QStringLiteral("Create a Self-installation Setup Program, Click Create."));
    // No build thread exists before Create is pressed.
    EXPECT_EQ(w.Thread(), nullptr);
}

TEST_F(WizardTest, BackAndNextWalkThePagesAndTheLastOneReadsCreate)
{
    TFormInstall& w = OpenWizard();
    // One click and the state it should lead to: page index and name, header text, Next caption,
    // and whether Back is enabled.
    struct Step {
        QPushButton* button;
        int index;
        const char* page;
        const char* header;
        const char* next;
        bool back;
    };
    // Next three times reaches the output page, whose Next reads "Create"; Back three times
    // returns to the first page.
    const Step steps[] = {
        {w.Button2, 1, "document", "Application Document", "Next >", true},
        {w.Button2, 2, "icons", "Application Icons", "Next >", true},
        {w.Button2, 3, "output", "Application Output", "Create", true},
        {w.Button1, 2, "icons", "Application Icons", "Next >", true},
        {w.Button1, 1, "document", "Application Document", "Next >", true},
        // The first page leaves the caption as it is.
        {w.Button1, 0, "background", "Application Background", "Next >", false},
    };
    for (const Step& s : steps) {
        s.button->click();
        EXPECT_EQ(w.PageIndex(), s.index);
        EXPECT_EQ(PageName(w), QLatin1String(s.page));
        EXPECT_EQ(w.Label1->text(), QLatin1String(s.header));
        // After any click, Next reads "Next >" without the "&" it had at the start, also back on
        // the first page.
        EXPECT_EQ(w.Button2->text(), QLatin1String(s.next)) << "page " << s.index;
        EXPECT_EQ(w.Button1->isEnabled(), s.back) << "page " << s.index;
    }
    // Walking the pages, even onto the output page, starts no build.
    EXPECT_EQ(w.Thread(), nullptr);
}

TEST_F(WizardTest, ControlEventsEnableAndShowWhatBelongsToThem)
{
    TFormInstall& w = OpenWizard();
    // No background: its colours and picture choice go, and so does the preview.
    w.cbUseBK->click();
    // The explicit initializer_list type is needed because the widgets have different pointer
    // types, and a braced list of them cannot be deduced.
    for (QWidget* c : std::initializer_list<QWidget*>{w.color1, w.color2, w.direct, w.CheckBox4})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    for (QWidget* c : std::initializer_list<QWidget*>{w.PaintBox1, w.LabelTitle1, w.LabelTitle2, w.LabelCopyright1,
                                                      w.LabelCopyright2})
        EXPECT_TRUE(c->isHidden()) << c->objectName().toStdString();
    // The second click turns the background back on and re-enables each control.
    w.cbUseBK->click();
    for (QWidget* c : std::initializer_list<QWidget*>{w.color1, w.color2, w.direct, w.CheckBox4})
        EXPECT_TRUE(c->isEnabled());
    EXPECT_FALSE(w.PaintBox1->isHidden());

    // The start menu group carries the five shortcut boxes.
    w.CheckBox1->click();
    for (QCheckBox* box : {w.CheckBox2, w.CheckBox3, w.CheckBox5, w.CheckBox6, w.CheckBox8})
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    w.CheckBox1->click();
    for (QCheckBox* box : {w.CheckBox2, w.CheckBox3, w.CheckBox5, w.CheckBox6, w.CheckBox8})
        EXPECT_TRUE(box->isEnabled());

    // The desktop icon carries its title, its button and its picture.
    w.CheckBox7->click();
    EXPECT_TRUE(w.EditDesktopTitle->isEnabled());
    EXPECT_TRUE(w.btnDesktopIcon->isEnabled());
    EXPECT_FALSE(w.ImageDesktopIcon->isHidden());
    // The second click turns the desktop icon off again, disabling the title and hiding the icon.
    w.CheckBox7->click();
    EXPECT_FALSE(w.EditDesktopTitle->isEnabled());
    EXPECT_TRUE(w.ImageDesktopIcon->isHidden());

    // Colours and direction go straight to the preview.
    w.color1->ChooseColor(0x00FF00);
    w.color2->ChooseColor(0x0000FF);
    w.direct->setCurrentIndex(1);
    EXPECT_EQ(w.Background()->BeginColor(), 0x00FF00u);
    EXPECT_EQ(w.Background()->EndColor(), 0x0000FFu);
    EXPECT_EQ(w.Background()->Direction(), TBackground::RightToLeft);
    // repaint paints at once, so the canvas holds the new gradient before its pixels are read.
    w.PaintBox1->repaint();
    const QImage& canvas = w.PaintBox1->Canvas();
    // Right to left: the begin colour on the right, the end colour on the left.
    const QColor right = canvas.pixelColor(canvas.width() - 1, 60);
    const QColor left = canvas.pixelColor(0, 60);
    EXPECT_GT(right.green(), 0xF0);
    EXPECT_LT(right.red(), 0x10);
    EXPECT_GT(left.red(), 0xF0);
    EXPECT_LT(left.green(), 0x10);
}

TEST_F(WizardTest, ThePictureDialogOpensOnTheFirstCheckAndACancelLeavesNoPicture)
{
    TFormInstall& w = OpenWizard();
    // The first check of CheckBox4 opens a file dialog at once; the fixture records each dialog's
    // filter in filters.
    w.CheckBox4->click();  // the dialog is answered with Cancel
    ASSERT_EQ(filters.size(), 1);
    EXPECT_EQ(filters[0], QStringLiteral("JPEG Image File (*.jpg)"));
    // With the dialog cancelled, Browse is enabled and Image2 shown, but no picture counts:
    // UsePicture stays false and the name stays empty.
    EXPECT_TRUE(w.ButtonBrowse->isEnabled());
    EXPECT_FALSE(w.Image2->isHidden());
    EXPECT_FALSE(w.CollectInstallData().UsePicture);
    EXPECT_TRUE(w.CollectInstallData().BackgroundPicture.isEmpty());

    // A file that is no picture is refused with a word.
    const QString broken = AppFile(QStringLiteral("broken.jpg"));
    WriteText(broken, "not a picture");
    openAnswers = {broken};
    // Browse takes the next queued answer from openAnswers.
    w.ButtonBrowse->click();
    // The refusal is one message naming the full path, and the stored name stays empty.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Text, QStringLiteral("The picture %1 cannot be read.").arg(broken));
    EXPECT_TRUE(w.OpenPicBKFileName().isEmpty());

    const QString picture = AppFile(QStringLiteral("back.jpg"));
    // A real 40 by 30 JPEG, which loads into Image2 and becomes the background picture.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture, "JPG"));
    openAnswers = {picture};
    w.ButtonBrowse->click();
    EXPECT_EQ(w.OpenPicBKFileName(), picture);
    EXPECT_FALSE(w.Image2->pixmap().isNull());
    EXPECT_TRUE(w.CollectInstallData().UsePicture);
    EXPECT_EQ(w.CollectInstallData().BackgroundPicture, picture);

    // Unchecked and checked again: the chosen picture stays and no dialog opens.
    w.CheckBox4->click();
    EXPECT_FALSE(w.CollectInstallData().UsePicture);
    EXPECT_TRUE(w.CollectInstallData().BackgroundPicture.isEmpty());
    // The dialog count before the re-check, which shows that no new dialog opens.
    const qsizetype dialogs = filters.size();
    w.CheckBox4->click();
    EXPECT_EQ(filters.size(), dialogs);
    EXPECT_TRUE(w.CollectInstallData().UsePicture);
    // A picture removed before the build is not used.
    ASSERT_TRUE(QFile::remove(picture));
    EXPECT_FALSE(w.CollectInstallData().UsePicture);
}

TEST_F(WizardTest, InstallDataTakesEveryPageAsItStands)
{
    // Started here so that OpenWizard reuses this form and its title "Sea".
    StartWith(QStringLiteral("Sea"), {Movie()});
    form->PagePublisher->EditCopyright->setText(QStringLiteral("(c) 2026 Sea People"));
    form->PagePublisher->EditWebSite->setText(QStringLiteral("www.example.com"));
    TFormInstall& w = OpenWizard();
    const QString licence = AppFile(QStringLiteral("licence.txt"));
    const QString icon = AppFile(QStringLiteral("sea.ico"));
    WriteText(licence, "terms");
    QImage(16, 16, QImage::Format_ARGB32).save(icon, "ICO");

    // Each file dialog takes the next queued answer: the licence for ButtonLicense here, the icon
    // for btnDesktopIcon below.
    openAnswers = {licence};
    w.ButtonLicense->click();
    // A typed path is taken as text and does not have to exist.
    w.EditBefore->setText(QStringLiteral("/nowhere/before.txt"));
    // RadioButton2 makes ReadmeIsBefore false.
    w.RadioButton2->click();
    w.CheckBox7->click();
    w.EditDesktopTitle->setText(QStringLiteral("Sea on the desk"));
    openAnswers = {icon};
    w.btnDesktopIcon->click();
    // Begin colour, end colour and direction come back as plain integers: 0x123456, 0x654321 and
    // the list index 3.
    w.color1->ChooseColor(0x123456);
    w.color2->ChooseColor(0x654321);
    w.direct->setCurrentIndex(3);
    // CheckBox2 and CheckBox8 start unchecked and CheckBox6 checked. These clicks therefore give
    // InternetShortcut and ReadmeShortcut true and RunShortcut false.
    w.CheckBox2->click();
    w.CheckBox8->click();
    w.CheckBox6->click();
    // Boxes count as they stand, also when the group that carries them is off.
    w.CheckBox1->click();
    // The title is changed after the wizard opened, and CollectInstallData still reads "Sea 2", so
    // the title is read from the form at each call.
    form->PagePublisher->EditTitle->setText(QStringLiteral("Sea 2"));

    const TInstallData d = w.CollectInstallData();
    EXPECT_EQ(d.Title, QStringLiteral("Sea 2"));
    EXPECT_EQ(d.LicenseFile, licence);
    EXPECT_EQ(d.BeforeFile, QStringLiteral("/nowhere/before.txt"));
    // AfterFile was never set, so it is an empty QString.
    EXPECT_EQ(d.AfterFile, QString());
    EXPECT_EQ(d.DesktopTitle, QStringLiteral("Sea on the desk"));
    EXPECT_EQ(d.IconFile, icon);
    EXPECT_EQ(d.BackgroundPicture, QString());
    // The theme name is the one the editor currently uses.
    EXPECT_EQ(d.ThemeName, CurrentThemeName());
    EXPECT_EQ(d.BeginColor, 0x123456);
    EXPECT_EQ(d.EndColor, 0x654321);
    EXPECT_EQ(d.GradientDirection, 3);
    EXPECT_TRUE(d.UseBackground);
    EXPECT_FALSE(d.StartMenuGroup);
    EXPECT_TRUE(d.InternetShortcut);
    EXPECT_TRUE(d.UninstallIcon);
    // ConfigureShortcut was never clicked and starts false.
    EXPECT_FALSE(d.ConfigureShortcut);
    EXPECT_FALSE(d.RunShortcut);
    EXPECT_TRUE(d.DesktopIcon);
    EXPECT_FALSE(d.UsePicture);
    EXPECT_TRUE(d.ReadmeShortcut);
    EXPECT_FALSE(d.ReadmeIsBefore);
    // filters holds one entry per dialog opened, in order: the licence dialog's filter, then the
    // icon dialog's.
    EXPECT_EQ(filters,
              QStringList({QStringLiteral("Documentation files (*.txt)"), QStringLiteral("Icon files (*.ico)")}));

    // Copyright and web site are the project's once the build copies the form into it;
    // the icon chosen earlier stays when the desktop icon is turned off again.
    w.CheckBox7->click();
    form->FormToProject(*form->CurrentProject);
    const TInstallData later = w.CollectInstallData();
    EXPECT_EQ(later.Copyright, QStringLiteral("(c) 2026 Sea People"));
    EXPECT_EQ(later.WebSite, QStringLiteral("www.example.com"));
    EXPECT_FALSE(later.DesktopIcon);
    EXPECT_EQ(later.IconFile, icon);
}

TEST_F(WizardTest, CancelAsksFirstAndNoLeavesTheBuildRunning)
{
    WriteScriptStub(QStringLiteral("Screensaver.bin"), QStringLiteral(":"));
    CopyRealInstaller();
    TFormInstall& w = OpenWizard();
    // Shown so that isVisible can tell whether answering No closed the wizard.
    w.show();
    // Three clicks reach the output page, and the fourth, on Create, starts the build thread.
    // PageIndex then reads 4 while the page shown is still named "output".
    for (int i = 0; i < 4; ++i)
        w.Button2->click();
    ASSERT_NE(w.Thread(), nullptr);
    EXPECT_EQ(w.PageIndex(), 4);
    EXPECT_EQ(PageName(w), QStringLiteral("output"));
    // During the build, of the three buttons only Cancel stays enabled.
    EXPECT_FALSE(w.Button1->isEnabled());
    EXPECT_FALSE(w.Button2->isEnabled());
    EXPECT_TRUE(w.Button3->isEnabled());

    // answers queues replies to message boxes; IDNO answers the exit question.
    answers = {IDNO};
    w.Button3->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Text, QStringLiteral("Exit Installation Wizard?"));
    EXPECT_EQ(messages[0].Flags, 0x24u);
    // Answering No neither terminates the thread nor closes the wizard.
    EXPECT_FALSE(w.Thread()->Terminated());
    EXPECT_TRUE(w.isVisible());
    // The build then runs to its end, the wizard finishes with Accepted, and the installer is
    // named after the title, "Sea-Installer.exe".
    WaitForThreadEnd(*w.Thread());
    EXPECT_EQ(w.Thread()->Outcome(), TBuildOutcome::Done);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(QFile::exists(JoinPath(OutputFolder, QStringLiteral("Sea-Installer.exe"))));
}

TEST_F(WizardTest, YesWhileTheBuildEndsClosesWithCancelAndTheCommandAsksNothingMore)
{
    WriteScriptStub(QStringLiteral("Screensaver.bin"), QStringLiteral(":"));
    CopyRealInstaller();
    TFormMain& window = StartWith(QStringLiteral("Sea"), {Movie(), Movie()});
    bool endedDuringQuestion = false;
    // Replaces the fixture's message hook. It records each message, then looks at the active modal
    // widget to let the build finish while the exit question is open.
    DialogHooks().MessageBox = [&](const QString& text, quint32 flags) {
        messages.push_back({text, flags});
        auto* w = dynamic_cast<TFormInstall*>(QApplication::activeModalWidget());
        // No modal wizard at the exit question means the wizard has already closed on the build's
        // end.
        if (text == QStringLiteral("Exit Installation Wizard?") && w == nullptr) {
            // The wizard closed itself on the build's end while the question was open.
            endedDuringQuestion = true;
            return int(IDYES);
        }
        // Waits inside the hook, up to 30 seconds, for the build thread. It then records whether
        // the wizard closed while the question was still being asked.
        if (w != nullptr && w->Thread() != nullptr) {
            // Let the build finish while the question is "open".
            EXPECT_TRUE(QTest::qWaitFor([w] { return w->Thread()->isFinished(); }, 30000));
            endedDuringQuestion = w->Closed();
        }
        // Every other message is answered Yes as well.
        return int(IDYES);
    };
    // Runs once the wizard is modal. Three Next clicks reach the output page, the fourth is Create
    // and starts the build, and then Cancel asks the exit question.
    WhenModal<TFormInstall>([](TFormInstall& w) {
        for (int i = 0; i < 4; ++i)
            w.Button2->click();
        w.Button3->click();
    });
    // The command opens the wizard modally; the scripted clicks and the hook run inside that call.
    window.ActionCreateInstallation->trigger();
    EXPECT_TRUE(endedDuringQuestion);
    // The exit question is the only message. After the wizard ends with Cancel, the command asks
    // nothing about testing the installer, the question the full run below receives.
    EXPECT_EQ(MessageTexts(), QStringList({QStringLiteral("Exit Installation Wizard?")}));
}

TEST_F(WizardTest, WizardToInstallerCarriesEveryPageIntoTheInstallersHeader)
{
    // The stub written here supplies the three lines counted in the package list's progress range
    // below.
    WriteScriptStub(QStringLiteral("Screensaver.bin"), QStringLiteral(": player"));
    CopyRealInstaller();
    const QString licence = AppFile(QStringLiteral("licence.txt"));
    const QString after = AppFile(QStringLiteral("after.txt"));
    const QString icon = AppFile(QStringLiteral("sea.ico"));
    const QString picture = AppFile(QStringLiteral("bay.jpg"));
    // Small real files for each chosen path; only their file names reach the header.
    WriteText(licence, "licence terms");
    WriteText(after, "thank you");
    ASSERT_TRUE(QImage(32, 32, QImage::Format_ARGB32).save(icon, "ICO"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(picture, "JPG"));

    TFormMain& window = StartWith(QStringLiteral("Bay"), {Movie(), Movie()});
    window.PagePublisher->EditCopyright->setText(QStringLiteral("(c) Bay"));
    window.PagePublisher->EditWebSite->setText(QStringLiteral("www.bay.example"));
    // A look other than the first, so that the name is seen to come from the editor.
    const QString look = TThemeEngine::ThemeNames().at(3);
    TThemeEngine engine;
    ASSERT_TRUE(engine.ApplyTheme(look));

    // Maximum and value of the progress bar, taken when the wizard finishes.
    std::vector<int> ranges;
    // Drives every page in order. On the background page it sets the colours, direction 0 and the
    // picture through the first check's dialog. On the document page it sets the licence and after
    // files, taken from openAnswers in that order, and RadioButton2. On the icons page it sets the
    // desktop icon with its title and icon, plus the configure and readme shortcuts. It then moves
    // on to the output page.
    WhenModal<TFormInstall>([&](TFormInstall& w) {
        w.color1->ChooseColor(0x00A0FF);
        w.color2->ChooseColor(0x202020);
        w.direct->setCurrentIndex(0);
        openAnswers = {picture};
        w.CheckBox4->click();
        w.Button2->click();
        openAnswers = {licence, after};
        w.ButtonLicense->click();
        w.ButtonAfter->click();
        w.RadioButton2->click();
        w.Button2->click();
        w.CheckBox7->click();
        w.EditDesktopTitle->setText(QStringLiteral("Bay icon"));
        openAnswers = {icon};
        w.btnDesktopIcon->click();
        w.CheckBox5->click();
        w.CheckBox8->click();
        w.Button2->click();
        // Connected before Create, so the bar is read when the dialog closes, after the build has
        // set its last range.
        QObject::connect(&w, &QDialog::finished, [&] {
            ranges = {w.ProgressBar1->maximum(), w.ProgressBar1->value()};
        });
        // This click is Create and starts the build.
        w.Button2->click();
    });
    // IDNO answers the closing question about testing the installation, so the installer is not
    // run.
    answers = {IDNO};
    window.ActionCreateInstallation->trigger();
    const QString installer = JoinPath(OutputFolder, QStringLiteral("Bay-Installer.exe"));
    ASSERT_EQ(messages.size(), 1u) << MessageTexts().join(QLatin1Char('|')).toStdString();
    // The lines are joined with "\n\r", and the message names the installer's full path.
    EXPECT_EQ(messages[0].Text,
              QStringLiteral("The Setup images were successfully created to\n\r") + installer +
                  QStringLiteral("\n\r\n\rWould you like to test the installation now?"));
    EXPECT_EQ(messages[0].Flags, 0x44u);
    // The last range is the package list's: archive, project, and the stub's three lines;
    // the bar ends full.
    EXPECT_EQ(ranges, (std::vector<int>{5, 5}));

    std::map<QString, QString> f = ListedFields(installer);
    // Paths appear by file name only, so AppFile's licence.txt is listed as "licence.txt". Colours
    // are decimal: 0x00A0FF is "41215" and 0x202020 is "2105376". Switches are "1" or "0", and
    // BeforeFile is empty because none was chosen.
    const std::map<QString, QString> expected = {
        {QStringLiteral("Title"), QStringLiteral("Bay")},
        {QStringLiteral("Copyright"), QStringLiteral("(c) Bay")},
        {QStringLiteral("WebSite"), QStringLiteral("www.bay.example")},
        {QStringLiteral("LicenseFile"), QStringLiteral("licence.txt")},
        {QStringLiteral("BeforeFile"), QString()},
        {QStringLiteral("AfterFile"), QStringLiteral("after.txt")},
        {QStringLiteral("BeginColor"), QString::number(0x00A0FF)},
        {QStringLiteral("EndColor"), QString::number(0x202020)},
        {QStringLiteral("GradientDirection"), QStringLiteral("0")},
        {QStringLiteral("UseBackground"), QStringLiteral("1")},
        {QStringLiteral("StartMenuGroup"), QStringLiteral("1")},
        {QStringLiteral("InternetShortcut"), QStringLiteral("0")},
        {QStringLiteral("UninstallIcon"), QStringLiteral("1")},
        {QStringLiteral("ConfigureShortcut"), QStringLiteral("1")},
        {QStringLiteral("RunShortcut"), QStringLiteral("1")},
        {QStringLiteral("DesktopIcon"), QStringLiteral("1")},
        {QStringLiteral("DesktopTitle"), QStringLiteral("Bay icon")},
        {QStringLiteral("IconFile"), QStringLiteral("sea.ico")},
        {QStringLiteral("BackgroundPicture"), QStringLiteral("bay.jpg")},
        {QStringLiteral("UsePicture"), QStringLiteral("1")},
        {QStringLiteral("ReadmeShortcut"), QStringLiteral("1")},
        {QStringLiteral("ReadmeIsBefore"), QStringLiteral("0")},
        {QStringLiteral("ThemeName"), look},
    };
    // f[name] inserts an empty value for a name the installer did not list. An expected empty
    // value is therefore met either by an empty line or by no line at all.
    for (const auto& [name, value] : expected)
        EXPECT_EQ(f[name], value) << name.toStdString();
    // Archive, project and screensaver are each listed once, under keys built the way ListedFields
    // builds entry lines.
    for (const char* entry : {"Bay.mda", "Bay.ssp", "Bay.scr"})
        EXPECT_EQ(f.count(QStringLiteral("entry\t") + QLatin1String(entry)), 1u) << entry;
}
