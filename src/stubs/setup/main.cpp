// The installer program copied out of Bin/ as Install.bin. It reads the installation data
// the builder appended; installing for real comes with a later version.
//
//   X-Installer.exe                 show the window for the installation
//   X-Installer.exe --list          print the header fields and the entries
//   X-Installer.exe --extract DIR   write the documents and entries into DIR

#include "stubs/TInstallerImage.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

int Fail(const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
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

}  // namespace

int main(int argc, char** argv)
{
    // Listing and extracting need no window system.
    const bool console = argc > 1 && (std::strcmp(argv[1], "--list") == 0 || std::strcmp(argv[1], "--extract") == 0);
    std::unique_ptr<QCoreApplication> app(console ? new QCoreApplication(argc, argv) : new QApplication(argc, argv));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const QString program = QCoreApplication::applicationFilePath();

    TInstallerImage image;
    QString error;
    if (!ReadInstallerImage(program, image, error))
        return Fail(error);

    if (args.size() == 1 && args.first() == QLatin1String("--list"))
        return List(image);
    if (args.size() == 2 && args.first() == QLatin1String("--extract")) {
        if (!ExtractInstallerImage(program, image, args.at(1), error))
            return Fail(error);
        std::printf("extracted %zu document(s) and %zu entr%s into %s\n", image.Documents.size(), image.Entries.size(),
                    image.Entries.size() == 1 ? "y" : "ies", QDir::toNativeSeparators(args.at(1)).toUtf8().constData());
        return 0;
    }
    QString screenshot;
    if (args.size() == 2 && args.first() == QLatin1String("--screenshot"))
        screenshot = args.at(1);
    else if (!args.isEmpty())
        return Fail(QStringLiteral("usage: %1 [--list | --extract DIR]").arg(QFileInfo(program).fileName()));

    QWidget window;
    window.setWindowTitle(image.Header.Title + QStringLiteral(" Setup"));
    auto* layout = new QVBoxLayout(&window);
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(image.Header.Title.toHtmlEscaped()));
    layout->addWidget(title);
    layout->addWidget(new QLabel(image.Header.Copyright));
    layout->addWidget(new QLabel(
        QStringLiteral("%1 package entries, %2 documents").arg(image.Entries.size()).arg(image.Documents.size())));
    layout->addWidget(new QLabel(QStringLiteral("Installing is not available in this version of the setup program.")));
    window.resize(420, 140);
    window.show();
    if (!screenshot.isEmpty()) {
        QApplication::processEvents();
        return window.grab().save(screenshot) ? 0 : Fail(QStringLiteral("cannot save %1").arg(screenshot));
    }
    return QApplication::exec();
}
