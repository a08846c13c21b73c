// The player program copied out of Bin/ as Screensaver.bin and Execute.bin. It reads the
// project and media places the builders wrote; playing them comes with a later version.
//
//   X.scr z | X.scr v | X.exe      show the window for the project
//   X.scr --list                   list every item with its kind and where its bytes are

#include "stubs/TPlayerInputs.h"

#include <QApplication>
#include <QDir>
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

int List(const TPlayerInputs& inputs)
{
    const TScreenSaverFile& p = *inputs.Project;
    std::printf("project: %s\n", p.Title.toUtf8().constData());
    std::printf("form: %s\n", PlayerFormName(inputs.Form).toUtf8().constData());
    std::printf("project file: %s\n", QDir::toNativeSeparators(inputs.ProjectPath).toUtf8().constData());
    if (!inputs.DataPath.isEmpty())
        std::printf("data: %s (%lld bytes)\n", QDir::toNativeSeparators(inputs.DataPath).toUtf8().constData(),
                    static_cast<long long>(inputs.DataLimit));
    std::printf("items: %d media, %d music\n", p.MediaList().Count(), p.MusicList().Count());
    int problems = 0;
    for (const TItemPlace& place : DescribePlaces(inputs)) {
        std::printf("%s\t%s\t%s\t%s\n", place.Role.toUtf8().constData(), place.Kind.toUtf8().constData(),
                    place.Where.toUtf8().constData(), place.Caption.toUtf8().constData());
        if (!place.Problem.isEmpty()) {
            std::fprintf(stderr, "%s: %s: %s\n", qPrintable(QCoreApplication::applicationName()),
                         place.Role.toUtf8().constData(), place.Problem.toUtf8().constData());
            ++problems;
        }
    }
    std::fflush(stdout);
    if (problems > 0)
        return Fail(QStringLiteral("%1 inconsistent item(s)").arg(problems));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Listing needs no window system.
    bool list = false;
    for (int i = 1; i < argc; ++i)
        list = list || std::strcmp(argv[i], "--list") == 0;
    std::unique_ptr<QCoreApplication> app(list ? new QCoreApplication(argc, argv) : new QApplication(argc, argv));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const QString program = QCoreApplication::applicationFilePath();

    QString screenshot;
    const qsizetype shot = args.indexOf(QStringLiteral("--screenshot"));
    if (shot >= 0 && shot + 1 < args.size())
        screenshot = args.at(shot + 1);
    QString mode = QStringLiteral("z");
    for (const QString& arg : args) {
        const QString a = arg.trimmed().toLower();
        if (a == QLatin1String("z") || a == QLatin1String("v"))
            mode = a;
    }
    if (!list && shot < 0) {
        for (const QString& arg : args) {
            const QString a = arg.trimmed().toLower();
            if (a != QLatin1String("z") && a != QLatin1String("v"))
                return Fail(QStringLiteral("unknown argument \"%1\" (use z, v or --list)").arg(arg));
        }
    }

    TPlayerInputs inputs;
    QString error;
    if (!LocatePlayerInputs(program, inputs, error))
        return Fail(error);
    if (list)
        return List(inputs);

    // Inconsistent inputs are refused before anything is shown.
    for (const TItemPlace& place : DescribePlaces(inputs)) {
        if (!place.Problem.isEmpty())
            return Fail(QStringLiteral("%1: %2").arg(place.Role, place.Problem));
    }

    const TScreenSaverFile& p = *inputs.Project;
    QWidget window;
    window.setWindowTitle(p.Title);
    auto* layout = new QVBoxLayout(&window);
    auto* title = new QLabel(p.Title.toHtmlEscaped().prepend(QStringLiteral("<b>")).append(QStringLiteral("</b>")));
    title->setTextFormat(Qt::RichText);
    layout->addWidget(title);
    auto count = [](qint32 n, const char* what) {
        return QStringLiteral("%1 %2 item%3")
            .arg(n)
            .arg(QLatin1String(what))
            .arg(n == 1 ? QString() : QStringLiteral("s"));
    };
    layout->addWidget(new QLabel(QStringLiteral("%1, %2 (%3)")
                                     .arg(count(p.MediaList().Count(), "media"), count(p.MusicList().Count(), "music"),
                                          PlayerFormName(inputs.Form))));
    layout->addWidget(new QLabel(mode == QLatin1String("v")
                                     ? QStringLiteral("Settings dialog: not available in this version of the player.")
                                     : QStringLiteral("Playing is not available in this version of the player.")));
    window.resize(420, 120);
    if (!screenshot.isEmpty()) {
        window.show();
        QApplication::processEvents();
        return window.grab().save(screenshot) ? 0 : Fail(QStringLiteral("cannot save %1").arg(screenshot));
    }
    window.show();
    return QApplication::exec();
}
