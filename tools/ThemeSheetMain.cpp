// Draws a contact sheet of the editor in every registered look: the main window on its
// Publisher and Option pages, the About window, the tip of the day and a message box. The
// window starts offscreen on a temporary app folder made from the built one.
//   tavolin-theme-sheet-main OUTPUT.png

#include "controls/TTavRadioButton.h"
#include "editor/TDialogHooks.h"
#include "editor/TFormAbout.h"
#include "editor/TFormMain.h"
#include "editor/TdlgTipOfTheDay.h"
#include "model/TScreenSaverFile.h"
#include "platform/theme/TThemeEngine.h"
#include "system/UnitGlobe.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Copies every file below from into to, keeping its relative path. file.mid(from.size()) cuts the
// prefix, e.g. from "/b/app" and file "/b/app/Bin/x.dat" give to + "/Bin/x.dat". Parent folders
// are made as needed, and a failed copy is ignored.
void CopyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

QImage Grab(QWidget& window)
{
    // Events are processed after show, so the grab gets a laid-out, painted window.
    window.show();
    QApplication::processEvents();
    return window.grab().toImage();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavolin-theme-sheet-main OUTPUT.png\n");
        return 2;
    }
    QTemporaryDir home;
    // Stops if no temporary folder could be made, since the config and data paths below would
    // point into it.
    if (!home.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tavolin"));
    QApplication::setApplicationName(QStringLiteral("Tavolin"));
    // Tips are switched off before the main window is created.
    OpenRegistryKey()->setValue(QStringLiteral("ShowTips"), 0);
    DialogHooks().MessageBox = [](const QString& text, quint32) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return 1;
    };

    const QString appFolder = home.filePath(QStringLiteral("app"));
    QDir().mkpath(appFolder);
    // The built app folder, named at build time, is copied, and the window works on the copy.
    CopyFolder(QStringLiteral(TAVOLIN_APP_DIR), appFolder);
    // A default project titled Untitled is made if the built folder has none.
    if (!QFile::exists(appFolder + QStringLiteral("/default.dfp"))) {
        TScreenSaverFile defaults;
        defaults.Title = QStringLiteral("Untitled");
        defaults.SaveAs(appFolder + QStringLiteral("/default.dfp"));
    }

    TFormMain form;
    form.FormCreate(appFolder + QLatin1Char('/'), {});
    if (form.TerminateRequested()) {
        std::fprintf(stderr, "the main window could not start\n");
        return 1;
    }

    const QList<QAction*> items = form.Theme1->actions();
    QList<QList<QImage>> rows;
    for (QAction* item : items) {
        // Each action of the Theme menu is triggered as if chosen by hand. Then five pictures
        // follow: the Publisher page, the Option page, About, the tip and a message box. Focus is
        // cleared on one button before it is set on the other, so the two are never focused
        // together.
        item->trigger();
        QList<QImage> row;
        form.TavRadioButton4->SetFocuse(false);
        form.TavRadioButton1->SetFocuse(true);
        form.TavRadioButton1Click(form.TavRadioButton1);
        row << Grab(form);
        form.TavRadioButton1->SetFocuse(false);
        form.TavRadioButton4->SetFocuse(true);
        form.TavRadioButton1Click(form.TavRadioButton4);
        row << Grab(form);
        // About, the tip and the message box are made anew on each pass, so each is built under
        // the current look.
        TFormAbout about;
        row << Grab(about);
        TdlgTipOfTheDay tip;
        tip.TipsFileName = appFolder + QStringLiteral("/tips.dat");
        row << Grab(tip);
        tip.hide();
        QMessageBox box(QMessageBox::Question, QStringLiteral("Tavolin"),
                        QStringLiteral("Save changes to current project?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        row << Grab(box);
        rows << row;
    }

    // The sheet is as wide as its widest row: 10, plus each picture's width plus 10. Each row adds
    // its tallest picture plus 38, a 30 caption band and an 8 gap. The drawing loop below must use
    // the same steps.
    int width = 0, height = 0;
    for (const QList<QImage>& row : rows) {
        int w = 10, h = 0;
        for (const QImage& image : row) {
            w += image.width() + 10;
            h = std::max(h, image.height());
        }
        width = std::max(width, w);
        height += h + 38;
    }
    QImage sheet(width, height + 10, QImage::Format_RGB32);
    sheet.fill(QColor(0x50, 0x50, 0x50));
    QPainter painter(&sheet);
    QFont caption;
    caption.setPixelSize(18);
    caption.setBold(true);
    painter.setFont(caption);
    painter.setPen(Qt::white);
    int top = 6;
    for (int r = 0; r < rows.size(); ++r) {
        // rows holds one entry per theme action, so items[r] gives row r its caption.
        painter.drawText(QRect(10, top, width, 26), Qt::AlignLeft | Qt::AlignVCenter, items[r]->text());
        int left = 10, h = 0;
        for (const QImage& image : rows[r]) {
            painter.drawImage(left, top + 30, image);
            left += image.width() + 10;
            h = std::max(h, image.height());
        }
        top += h + 38;
    }
    painter.end();
    // Exits with 1 if the sheet cannot be written.
    if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
