// The installer program copied out of Bin/ as Install.bin. It reads the installation data
// the builder appended and installs the screen saver for the current user. Copied into the
// installation folder without that data, as "uninstall", it removes the installation again.
//
//   X-Installer.exe                          the setup wizard over its background
//   X-Installer.exe --silent [--target DIR]  install with the author's choices, no window
//   X-Installer.exe --uninstall [--silent] [--target DIR]
//   X-Installer.exe --list                   print the header fields and the entries
//   X-Installer.exe --extract DIR            write the documents and entries into DIR
//   X-Installer.exe --screenshots DIR [--theme NAME]   every wizard page as a picture
//   uninstall [--silent]                     remove the installation this file lies in

#include "platform/theme/TThemeEngine.h"
#include "stubs/TInstallerImage.h"
#include "stubs/setup/TSetupInstaller.h"
#include "stubs/setup/TSetupWizard.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Prints the message to standard error after the program's file name and returns 1, so callers can
// return its result as the exit code.
int Fail(const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
                 message.toLocal8Bit().constData());
    return 1;
}

void Field(const char* name, const QString& value)
{
    std::printf("%s: %s\n", name, value.toUtf8().constData());
}

void Field(const char* name, qint64 value)
{
    std::printf("%s: %lld\n", name, static_cast<long long>(value));
}

// Prints the header fields in a fixed order as "name: value" lines, then one tab-separated line
// per document (role, name, offset, size) and one per entry (name, offset, size). It always
// returns 0.
int List(const TInstallerImage& image)
{
    const TInstallData& h = image.Header;
    Field("Start", image.Start);
    Field("Title", h.Title);
    Field("Copyright", h.Copyright);
    Field("WebSite", h.WebSite);
    Field("LicenseFile", h.LicenseFile);
    Field("BeforeFile", h.BeforeFile);
    Field("AfterFile", h.AfterFile);
    Field("BeginColor", h.BeginColor);
    Field("EndColor", h.EndColor);
    Field("GradientDirection", h.GradientDirection);
    Field("UseBackground", h.UseBackground);
    Field("StartMenuGroup", h.StartMenuGroup);
    Field("InternetShortcut", h.InternetShortcut);
    Field("UninstallIcon", h.UninstallIcon);
    Field("ConfigureShortcut", h.ConfigureShortcut);
    Field("RunShortcut", h.RunShortcut);
    Field("DesktopIcon", h.DesktopIcon);
    Field("DesktopTitle", h.DesktopTitle);
    Field("IconFile", h.IconFile);
    Field("BackgroundPicture", h.BackgroundPicture);
    Field("UsePicture", h.UsePicture);
    Field("ReadmeShortcut", h.ReadmeShortcut);
    Field("ReadmeIsBefore", h.ReadmeIsBefore);
    Field("ThemeName", h.ThemeName);
    for (const TInstallerBlock& block : image.Documents)
        std::printf("document\t%s\t%s\toffset %lld size %lld\n", block.Role.toUtf8().constData(),
                    block.Name.toUtf8().constData(), static_cast<long long>(block.Offset),
                    static_cast<long long>(block.Size));
    for (const TInstallerBlock& block : image.Entries)
        std::printf("entry\t%s\toffset %lld size %lld\n", block.Name.toUtf8().constData(),
                    static_cast<long long>(block.Offset), static_cast<long long>(block.Size));
    return 0;
}

// Options after the mode: --silent, --target DIR, --theme NAME.
struct TOptions {
    // Set by --silent.
    bool Silent = false;
    // Already absolute and cleaned, so a relative "a/../b" becomes the full path of b under the
    // current folder.
    QString Target;
    QString Theme;
    // False once any argument is not one of the three options, or --target or --theme comes last
    // without its value.
    bool Ok = true;
};

// Reads args from index from to the end; a later occurrence of an option overwrites an earlier
// one. A trailing "--target" fails the i + 1 check and falls to the else branch, which makes Ok
// false.
TOptions ReadOptions(const QStringList& args, qsizetype from)
{
    TOptions options;
    for (qsizetype i = from; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--silent"))
            options.Silent = true;
        else if (args[i] == QLatin1String("--target") && i + 1 < args.size())
            options.Target = QDir::cleanPath(QDir(args[++i]).absolutePath());
        else if (args[i] == QLatin1String("--theme") && i + 1 < args.size())
            options.Theme = args[++i];
        else
            options.Ok = false;
    }
    return options;
}

// Lists each path UninstallFolder left in place, one line per path on standard output.
void PrintKept(const QStringList& kept)
{
    for (const QString& path : kept)
        std::printf("kept %s (changed or not made by the installation)\n", path.toUtf8().constData());
}

// Asks first unless silent, removes the folder with UninstallFolder and reports. Returns 1 when
// the user declines or removal fails and 0 otherwise; in silent mode no message box is shown, so
// it also works under the console-only application.
int Uninstall(const QString& folder, bool silent, const QString& title)
{
    const TSetupFolders folders = TSetupFolders::FromEnvironment();
    if (!silent) {
        if (QMessageBox::question(nullptr, QStringLiteral("Uninstall"),
                                  QStringLiteral("Remove %1 and all of its parts from \"%2\"?").arg(title, folder)) !=
            QMessageBox::Yes)
            return 1;
    }
    QStringList kept;
    QString error;
    // kept collects the files left behind, and error receives the reason for a failure.
    if (!UninstallFolder(folder, folders, kept, error)) {
        if (!silent)
            QMessageBox::critical(nullptr, QStringLiteral("Uninstall"), error);
        return Fail(error);
    }
    PrintKept(kept);
    std::printf("uninstalled %s\n", QDir::toNativeSeparators(folder).toUtf8().constData());
    // The closing message names the folder only when something was kept there.
    if (!silent)
        QMessageBox::information(nullptr, QStringLiteral("Uninstall"),
                                 kept.isEmpty() ? QStringLiteral("%1 was removed from your computer.").arg(title)
                                                : QStringLiteral("%1 was removed. Files you changed or added were "
                                                                 "kept in \"%2\".")
                                                      .arg(title, folder));
    return 0;
}

// When ApplyTheme reports failure, Refresh is called instead.
void ApplyTheme(const QString& name)
{
    TThemeEngine engine;
    if (!engine.ApplyTheme(name))
        engine.Refresh();
}

// Every wizard page over the background, for looking at.
int Screenshots(TSetupInstaller& installer, const TInstallerImage& image, const QString& folder)
{
    // The result of mkpath is not checked; a folder that could not be made shows up as the save
    // error below.
    QDir().mkpath(folder);
    TSetupBackground background(installer, image);
    TSetupWizard wizard(installer, image);
    wizard.show();
    // Each shot is 1024 by 768, whatever the real screen is.
    const QSize screen(1024, 768);
    // Walks the enum from Welcome to Finish, and each file name starts with the page's enum value,
    // 3 for Folder.
    for (int page = TSetupWizard::Welcome; page <= TSetupWizard::Finish; ++page) {
        const auto p = static_cast<TSetupWizard::TPage>(page);
        wizard.ShowPageForLook(p);
        // Lets the wizard lay out and paint the new page before it is grabbed.
        QApplication::processEvents();
        QImage shot = image.Header.UseBackground ? background.Render(screen) : QImage(screen, QImage::Format_RGB32);
        if (!image.Header.UseBackground)
            shot.fill(QColor(60, 60, 60));
        QPainter painter(&shot);
        const QPixmap window = wizard.grab();
        // Centres the wizard horizontally and 40 pixels below the middle: a 500 by 400 window
        // lands at (262, 224).
        painter.drawPixmap((screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2 + 40, window);
        painter.end();
        const QString name =
            QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(page).arg(TSetupWizard::PageName(p)));
        if (!shot.save(name))
            return Fail(QStringLiteral("cannot save %1").arg(name));
        std::printf("%s\n", name.toUtf8().constData());
    }
    return 0;
}

// When a background is used, it goes full screen and becomes the wizard's parent, and the wizard
// is marked as a dialog window above it. Returns 0 only when the wizard ends accepted.
int Wizard(TSetupInstaller& installer, const TInstallerImage& image, const QString& target)
{
    std::unique_ptr<TSetupBackground> background;
    if (image.Header.UseBackground) {
        background = std::make_unique<TSetupBackground>(installer, image);
        background->showFullScreen();
    }
    TSetupWizard wizard(installer, image, background.get());
    if (!target.isEmpty())
        wizard.SetFolder(target);
    if (background)
        wizard.setWindowFlag(Qt::Dialog);
    // The wizard is destroyed before its parent background, because locals go in reverse order of
    // declaration.
    return wizard.exec() == QDialog::Accepted ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // The application object must exist before Qt can read the arguments, so the mode is chosen
    // from the raw argv: --list, --extract or --silent anywhere selects QCoreApplication, which
    // needs no display, and anything else gets a QApplication for the windows.
    bool console = false;
    for (int i = 1; i < argc; ++i)
        console = console || std::strcmp(argv[i], "--list") == 0 || std::strcmp(argv[i], "--extract") == 0 ||
            std::strcmp(argv[i], "--silent") == 0;
    std::unique_ptr<QCoreApplication> app(console ? new QCoreApplication(argc, argv) : new QApplication(argc, argv));
    QStringList args = QCoreApplication::arguments();
    // Drops the program path so that args holds only the options.
    args.removeFirst();
    const QString program = QCoreApplication::applicationFilePath();
    const QString usage = QStringLiteral("usage: %1 [--silent] [--target DIR] | --uninstall [--silent] [--target DIR] "
                                         "| --list | --extract DIR | --screenshots DIR [--theme NAME]")
                              .arg(QFileInfo(program).fileName());

    TInstallerImage image;
    QString error;
    // Fails when the executable carries no appended data, as for the copy left in an installation
    // folder.
    if (!ReadInstallerImage(program, image, error)) {
        // The copy left in an installation folder carries no data: it uninstalls.
        const QString folder = QFileInfo(program).absolutePath();
        // A manifest beside the executable marks an installation folder; only then is the copy
        // treated as the uninstaller, and the folder's own name serves as the title.
        if (QFileInfo::exists(QDir(folder).filePath(TInstallManifest::FileName()))) {
            const TOptions options = ReadOptions(args, 0);
            // --target is refused because this copy removes only the folder it lies in.
            if (!options.Ok || !options.Target.isEmpty())
                return Fail(QStringLiteral("usage: %1 [--silent]").arg(QFileInfo(program).fileName()));
            return Uninstall(folder, options.Silent, QFileInfo(folder).fileName());
        }
        return Fail(QStringLiteral("this installer is damaged (%1); nothing was installed").arg(error));
    }

    // --list and --extract match only as the whole command line; with extra arguments they reach
    // the option parsing below, which rejects them.
    if (args.size() == 1 && args.first() == QLatin1String("--list"))
        return List(image);
    if (args.size() == 2 && args.first() == QLatin1String("--extract")) {
        if (!ExtractInstallerImage(program, image, args.at(1), error))
            return Fail(error);
        // "entr" plus "y" or "ies" gives "1 entry" or "3 entries".
        std::printf("extracted %zu document(s) and %zu entr%s into %s\n", image.Documents.size(), image.Entries.size(),
                    image.Entries.size() == 1 ? "y" : "ies", QDir::toNativeSeparators(args.at(1)).toUtf8().constData());
        return 0;
    }

    // Built only after the image has been read, so each mode below works on data that was read
    // successfully.
    TSetupInstaller installer(program, image, TSetupFolders::FromEnvironment());
    if (!args.isEmpty() && args.first() == QLatin1String("--uninstall")) {
        const TOptions options = ReadOptions(args, 1);
        if (!options.Ok)
            return Fail(usage);
        if (!options.Silent)
            ApplyTheme(image.Header.ThemeName);
        // Without --target, the installer's default folder is the one removed.
        return Uninstall(options.Target.isEmpty() ? installer.DefaultTarget() : options.Target, options.Silent,
                         image.Header.Title);
    }
    if (!args.isEmpty() && args.first() == QLatin1String("--screenshots")) {
        if (args.size() < 2)
            return Fail(usage);
        const TOptions options = ReadOptions(args, 2);
        if (!options.Ok)
            return Fail(usage);
        // --theme overrides the header's theme, and only for screenshots.
        ApplyTheme(options.Theme.isEmpty() ? image.Header.ThemeName : options.Theme);
        return Screenshots(installer, image, args.at(1));
    }
    const TOptions options = ReadOptions(args, 0);
    if (!options.Ok)
        return Fail(usage);
    // A silent install goes straight to Install and, on success, prints the target and then each
    // of the installer's notes.
    if (options.Silent) {
        const QString target = options.Target.isEmpty() ? installer.DefaultTarget() : options.Target;
        if (!installer.Install(target, {}, error))
            return Fail(error);
        std::printf("installed %s into %s\n", image.Header.Title.toUtf8().constData(),
                    QDir::toNativeSeparators(target).toUtf8().constData());
        for (const QString& note : installer.Notes())
            std::printf("%s\n", note.toUtf8().constData());
        return 0;
    }
    // Reached when no mode was given: the wizard, starting from the --target folder when one was
    // given.
    ApplyTheme(image.Header.ThemeName);
    return Wizard(installer, image, options.Target);
}
