// The "Target" submenu of the "Output" menu: the choice kept in the settings store, and the
// Create commands for Windows, which take the stubs of Bin/win and run nothing here.

#include "OutputFixture.h"

#include "editor/TFormCreateProgress.h"
#include "editor/TFormInstall.h"
#include "output/TOutputTarget.h"

#include <QActionGroup>
#include <QMenu>

namespace {

// Expected at the end of a Windows build report when the show holds Flash or web items.
const QString LeftOutNote =
    QStringLiteral("The Windows player leaves out the Flash animations and web items of this show.");

QStringList Listing(const QString& folder)
{
    // Includes hidden entries and leaves out . and .., sorted by name, so a stray file of any kind
    // makes the listing differ.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

class OutputTargetTest : public OutputTest {
protected:
    void WriteWindowsStub(const QString& name, const QByteArray& bytes)
    {
        // Creates Bin/win under the application folder, then writes through WriteBinFile with a
        // win/ prefix. A failed ASSERT here returns only from this helper.
        ASSERT_TRUE(QDir(appDir.path()).mkpath(QStringLiteral("Bin/win")));
        WriteBinFile(QStringLiteral("win/") + name, bytes);
    }

    // The window on a one-movie project titled Sea with Windows chosen from the menu.
    TFormMain& StartForWindows()
    {
        TFormMain& window = StartWith(QStringLiteral("Sea"), {Movie()});
        // Chooses Windows through the menu action, as a user would, rather than through the
        // settings store.
        window.ActionTargetWindows->trigger();
        EXPECT_EQ(window.OutputTarget(), TOutputTarget::Windows);
        return window;
    }
};

}  // namespace

TEST_F(OutputTargetTest, TheTargetIsARadioChoiceKeptInTheSettings)
{
    TFormMain& window = Start();
    ASSERT_NE(window.Target1, nullptr);
    EXPECT_EQ(window.Target1->menuAction()->text(), QStringLiteral("Target"));
    // Exactly two actions, in this order: Linux, then Windows.
    EXPECT_EQ(window.Target1->actions(), (QList<QAction*>{window.ActionTargetLinux, window.ActionTargetWindows}));
    ASSERT_NE(window.ActionTargetLinux->actionGroup(), nullptr);
    EXPECT_EQ(window.ActionTargetLinux->actionGroup(), window.ActionTargetWindows->actionGroup());
    // An exclusive group keeps exactly one of the two checked.
    EXPECT_TRUE(window.ActionTargetLinux->actionGroup()->isExclusive());
    EXPECT_TRUE(window.ActionTargetWindows->statusTip().contains(QStringLiteral("skips Flash and web items")));
    // Nothing kept: Linux.
    EXPECT_TRUE(window.ActionTargetLinux->isChecked());
    EXPECT_EQ(window.OutputTarget(), TOutputTarget::Linux);

    // Each choice is written at once and comes back with the next window.
    for (QAction* chosen : {window.ActionTargetWindows, window.ActionTargetLinux, window.ActionTargetWindows}) {
        chosen->trigger();
        EXPECT_TRUE(chosen->isChecked());
        EXPECT_EQ(OpenRegistryKey()->value(QStringLiteral("OutputTarget")).toString(),
                  OutputTargetName(window.OutputTarget()));
    }
    // Destroying the window and starting a new one makes the choice come back only through the
    // settings store.
    form.reset();
    EXPECT_EQ(Start().OutputTarget(), TOutputTarget::Windows);
    form.reset();

    // Whatever else the store holds gives Linux.
    const struct {
        const char* Stored;
        TOutputTarget Target;
    } cases[] = {
        {"linux", TOutputTarget::Linux},
        {"WINDOWS", TOutputTarget::Windows},
        {"amiga", TOutputTarget::Linux},
        {"", TOutputTarget::Linux},
    };
    for (const auto& c : cases) {
        OpenRegistryKey()->setValue(QStringLiteral("OutputTarget"), QString::fromLatin1(c.Stored));
        TFormMain& again = Start();
        EXPECT_EQ(again.OutputTarget(), c.Target) << c.Stored;
        // Whatever was stored, exactly one of the two actions is checked.
        EXPECT_NE(again.ActionTargetLinux->isChecked(), again.ActionTargetWindows->isChecked()) << c.Stored;
        form.reset();
    }
}

TEST_F(OutputTargetTest, CreateScreenSaverForWindowsWritesThePairIntoTheOutputFolderAndAsksNothing)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // HOME is an empty folder of this test, so the later listing can show the build put nothing
    // there.
    const EnvGuard homeGuard("HOME", home.path().toUtf8());
    // The Linux stub records how it was run: the preview still takes it.
    WriteScriptStub(QStringLiteral("Screensaver.bin"),
                    QStringLiteral("printf '%s\\n' \"$@\" > '%1'").arg(RecordFile(QStringLiteral("args"))));
    // The .scr written below must equal these bytes exactly.
    const QByteArray windowsStub("MZ stand-in Windows screen saver");
    WriteWindowsStub(QStringLiteral("Screensaver.bin"), windowsStub);
    TFormMain& window = StartForWindows();
    const QString scr = JoinPath(OutputFolder, QStringLiteral("Sea.scr"));
    const QString ssp = JoinPath(OutputFolder, QStringLiteral("Sea.ssp"));

    window.ActionCreateScreensaver->trigger();
    // The first build asks nothing: the only message is the report.
    ASSERT_EQ(messages.size(), 1u) << MessageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages[0].Flags, 0x40u);
    EXPECT_TRUE(messages[0].Text.contains(scr)) << messages[0].Text.toStdString();
    EXPECT_TRUE(messages[0].Text.contains(ssp)) << messages[0].Text.toStdString();
    EXPECT_FALSE(messages[0].Text.contains(LeftOutNote)) << "a movie plays on Windows";
    // Exactly the program and the project beside it, and nothing else.
    EXPECT_EQ(Listing(OutputFolder), QStringList({QStringLiteral("Sea.scr"), QStringLiteral("Sea.ssp")}));
    EXPECT_EQ(Bytes(scr), windowsStub);
    // The .ssp is a project file; it is read back to check its title.
    EXPECT_EQ(ReadProject(ssp)->Title, QStringLiteral("Sea"));
    // Nothing joined this system's screen savers.
    EXPECT_TRUE(Listing(GetSystemFolder()).isEmpty());
    EXPECT_TRUE(Listing(home.path()).isEmpty());

    // Made again: the replace question, then the same report.
    messages.clear();
    // Answers the replace question with Yes.
    answers = {IDYES};
    window.ActionCreateScreensaver->trigger();
    ASSERT_EQ(messages.size(), 2u) << MessageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages[0].Text,
              QStringLiteral("The \"Sea\" Screen Saver already exist.\r\nDo you want to replace them?"));
    EXPECT_EQ(messages[1].Flags, 0x40u);

    // The preview runs here, so it takes the Linux stub whatever the target.
    messages.clear();
    window.ActionPreviewScreensaver->trigger();
    // The preview ran the Linux stub with the single argument z.
    EXPECT_EQ(Bytes(RecordFile(QStringLiteral("args"))), QByteArray("z\n"));
    EXPECT_TRUE(messages.empty()) << MessageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(OutputTargetTest, CreateExeForWindowsBuildsFromTheWindowsStubAndDoesNotStartIt)
{
    // Both stubs would say so if they were started.
    const QString started = RecordFile(QStringLiteral("started"));
    WriteScriptStub(QStringLiteral("Execute.bin"), QStringLiteral("echo linux >> '%1'").arg(started));
    // The Windows stub is a shell script made executable below, so it would leave its mark if the
    // build started it.
    const QByteArray windowsStub = "#!/bin/sh\necho windows >> '" + started.toUtf8() + "'\nexit 0\n";
    WriteWindowsStub(QStringLiteral("Execute.bin"), windowsStub);
    QFile::setPermissions(BinFile(QStringLiteral("win/Execute.bin")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TFormMain& window = StartForWindows();
    const QString exe = JoinPath(OutputFolder, QStringLiteral("Sea.exe"));

    answers = {IDYES, IDYES};  // a Yes for any question that should not come
    window.ActionCreateExe->trigger();
    ASSERT_EQ(messages.size(), 1u) << MessageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages[0].Flags, 0x40u);
    // The report starts with the fixed text and the path, each followed by \n\r in that order.
    EXPECT_TRUE(messages[0].Text.startsWith(QStringLiteral("The Windows EXE file was successfully created to\n\r") +
                                            exe + QStringLiteral("\n\r")))
        << messages[0].Text.toStdString();
    const QByteArray program = Bytes(exe);
    // The program starts with the Windows stub's bytes and ends with the trailer below.
    EXPECT_EQ(program.left(windowsStub.size()), windowsStub);
    EXPECT_TRUE(program.endsWith(QByteArray::fromHex("EEFFEEFF"))) << "the trailer's magic";
    // Gives any started stub 300 ms to append its line before the record file is checked.
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(started));
}

TEST_F(OutputTargetTest, TheSelfInstallingProgramForWindowsIsNotAvailableAndNothingIsBuilt)
{
    CopyRealInstaller();
    // Windows stubs are present, so the refusal below does not come from a missing stub.
    for (const char* name : {"Screensaver.bin", "Install.bin"})
        WriteWindowsStub(QLatin1String(name), QByteArray("stand-in ") + name);
    TFormMain& window = StartForWindows();
    bool wizardShown = false;
    // If the wizard opens anyway, this records it and closes it, so a modal wizard cannot block
    // the test.
    WhenModal<TFormInstall>([&](TFormInstall& wizard) {
        wizardShown = true;
        wizard.reject();
    });
    window.ActionCreateInstallation->trigger();
    EXPECT_FALSE(wizardShown);
    ASSERT_EQ(messages.size(), 1u) << MessageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages[0].Text.startsWith(InstallerUnavailableText())) << messages[0].Text.toStdString();
    EXPECT_EQ(messages[0].Flags, 0x40u);
    // Nothing was written to the output folder.
    EXPECT_TRUE(Listing(OutputFolder).isEmpty());
}

TEST_F(OutputTargetTest, TheWindowsReportsSayThatFlashAndWebItemsAreLeftOut)
{
    WriteWindowsStub(QStringLiteral("Screensaver.bin"), QByteArray("MZ stand-in Windows screen saver"));
    WriteWindowsStub(QStringLiteral("Execute.bin"), QByteArray("MZ stand-in Windows program"));
    // An image item whose file is a web address, marked by OffsetWebAddress, which makes it a web
    // item.
    TItemRecord web;
    web.Caption = QStringLiteral("Reef");
    web.FileName = QStringLiteral("https://example.com/reef.jpg");
    web.Kind = KindImage;
    web.Offset = OffsetWebAddress;
    TFormMain& window = StartWith(QStringLiteral("Sea"), {Movie(), web});
    window.ActionTargetWindows->trigger();

    window.ActionCreateScreensaver->trigger();
    ASSERT_EQ(messages.size(), 1u) << MessageTexts().join(QLatin1Char('|')).toStdString();
    // The screen saver report ends with the note.
    EXPECT_TRUE(messages[0].Text.endsWith(LeftOutNote)) << messages[0].Text.toStdString();

    messages.clear();
    window.ActionCreateExe->trigger();
    ASSERT_EQ(messages.size(), 1u) << MessageTexts().join(QLatin1Char('|')).toStdString();
    // The EXE report ends with the same note.
    EXPECT_TRUE(messages[0].Text.endsWith(LeftOutNote)) << messages[0].Text.toStdString();
}
