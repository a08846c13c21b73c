// Draws a contact sheet of every registered look: a sample window with the kinds of
// controls the program uses (menu bar, tool bar, tabs, group box, edits, lists, combo box,
// check boxes, radio buttons, slider, progress bar, buttons; focused and disabled ones), an
// open menu with a check mark and the tip of the day.
//   tavolin-theme-sheet OUTPUT.png

#include "editor/TdlgTipOfTheDay.h"
#include "platform/theme/TThemeEngine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Builds a heap-allocated main window that the caller must delete; every widget hangs off it
// through layouts. The title edit is handed back through focused, so the caller can give it focus
// once the window is shown.
QMainWindow* SampleWindow(QLineEdit*& focused)
{
    auto* window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("Sample"));
    for (const char* name : {"&Project", "&Output", "&View", "&Theme", "&Help"})
        window->menuBar()->addMenu(QString::fromLatin1(name));
    QToolBar* tools = window->addToolBar(QStringLiteral("Media"));
    tools->addAction(QStringLiteral("Add..."));
    tools->addAction(QStringLiteral("Remove"));
    tools->addSeparator();
    tools->addAction(QStringLiteral("Up"));
    // The disabled Down action puts a disabled tool button on show.
    tools->addAction(QStringLiteral("Down"))->setEnabled(false);

    auto* central = new QWidget;
    auto* layout = new QHBoxLayout(central);

    auto* left = new QVBoxLayout;
    auto* group = new QGroupBox(QStringLiteral("Publisher"));
    auto* form = new QFormLayout(group);
    focused = new QLineEdit(QStringLiteral("Summer Holidays"));
    form->addRow(QStringLiteral("Screen Saver Title:"), focused);
    auto* disabledEdit = new QLineEdit(QStringLiteral("disabled text"));
    disabledEdit->setEnabled(false);
    form->addRow(QStringLiteral("Website:"), disabledEdit);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Bottom Middle"), QStringLiteral("None")});
    form->addRow(QStringLiteral("Caption location:"), combo);
    auto* spin = new QSpinBox;
    spin->setRange(1, 60);
    spin->setValue(5);
    form->addRow(QStringLiteral("Interval:"), spin);
    left->addWidget(group);

    auto* list = new QTreeWidget;
    list->setHeaderLabels({QStringLiteral("Caption"), QStringLiteral("File"), QStringLiteral("Size")});
    list->setRootIsDecorated(false);
    list->setAlternatingRowColors(true);
    for (int i = 0; i < 4; ++i) {
        auto* row = new QTreeWidgetItem({QStringLiteral("Beach %1").arg(i + 1),
                                         QStringLiteral("beach%1.jpg").arg(i + 1), QStringLiteral("1.2 MB")});
        // Row 0 is checked, row 2 partly checked and the rest unchecked, so all three check states
        // appear.
        row->setCheckState(0, i == 0 ? Qt::Checked : (i == 2 ? Qt::PartiallyChecked : Qt::Unchecked));
        list->addTopLevelItem(row);
    }
    // Row 1 is made current, so the selection highlight falls on a row other than the checked one.
    list->setCurrentItem(list->topLevelItem(1));
    list->header()->resizeSection(0, 80);
    left->addWidget(list);
    // Stretch 3 here against 2 for the tabs gives the left column three fifths of the spare width.
    layout->addLayout(left, 3);

    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    auto* check = new QCheckBox(QStringLiteral("Enlarge fit to screen"));
    check->setChecked(true);
    pageLayout->addWidget(check);
    auto* checkOff = new QCheckBox(QStringLiteral("Tile to screen area"));
    checkOff->setEnabled(false);
    pageLayout->addWidget(checkOff);
    auto* radio1 = new QRadioButton(QStringLiteral("Solid color"));
    radio1->setChecked(true);
    pageLayout->addWidget(radio1);
    pageLayout->addWidget(new QRadioButton(QStringLiteral("Gradient")));
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(1, 60);
    slider->setValue(20);
    pageLayout->addWidget(new QLabel(QStringLiteral("Display interval time (20 sec.):")));
    pageLayout->addWidget(slider);
    auto* progress = new QProgressBar;
    progress->setValue(62);
    pageLayout->addWidget(progress);
    auto* memo = new QPlainTextEdit(QStringLiteral("A note for the settings dialog."));
    memo->setMaximumHeight(44);
    pageLayout->addWidget(memo);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(new QPushButton(QStringLiteral("Cancel")));
    auto* off = new QPushButton(QStringLiteral("Create"));
    off->setEnabled(false);
    buttons->addWidget(off);
    pageLayout->addLayout(buttons);
    tabs->addTab(page, QStringLiteral("General control"));
    tabs->addTab(new QWidget, QStringLiteral("Image effects"));
    layout->addWidget(tabs, 2);

    window->setCentralWidget(central);
    window->statusBar()->showMessage(QStringLiteral("Number of Media: 4"));
    // 640 × 380 matches the slot main reserves for the window in cellWidth and cellHeight; change
    // them together.
    window->resize(640, 380);
    return window;
}

QImage GrabMenu()
{
    QMenu menu;
    // Takes up to five theme names from the third onward and checks the one called MetalLuna, if
    // it is among them.
    for (const QString& name : ThemeNames().mid(2, 5)) {
        QAction* item = menu.addAction(name);
        item->setCheckable(true);
        item->setChecked(name == QStringLiteral("MetalLuna"));
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("Disabled item"))->setEnabled(false);
    // The second action is made active, so a highlighted item shows as well.
    menu.setActiveAction(menu.actions().at(1));
    // The menu is popped up and events are processed, so it is shown and laid out before the grab.
    // It lives on the stack, so it is gone on return.
    menu.popup(QPoint(0, 0));
    QApplication::processEvents();
    const QImage image = menu.grab().toImage();
    menu.hide();
    return image;
}

QImage GrabTip(const QString& tipsFile)
{
    TdlgTipOfTheDay tip;
    // The tips file is set before show, so the dialog has it when it is shown.
    tip.TipsFileName = tipsFile;
    tip.show();
    QApplication::processEvents();
    const QImage image = tip.grab().toImage();
    tip.hide();
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavolin-theme-sheet OUTPUT.png\n");
        return 2;
    }
    QTemporaryDir home;
    // Config points into a temporary folder before the application starts, so theme changes are
    // not written to the user's settings.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    const QString tipsFile = home.filePath(QStringLiteral("tips.dat"));
    {
        QFile file(tipsFile);
        if (file.open(QIODevice::WriteOnly))
            file.write("Use the Theme menu to pick the look you like; Tavolin remembers it.\n");
    }

    TThemeEngine engine;
    const QStringList names = ThemeNames();
    // A cell is the 640-wide window, a 10 gap, a 180 column for the menu, a 10 gap and 418 for the
    // tip, 1258 in all. Its height is the 380 window plus a 28 caption band. With 10-pixel
    // margins, e.g. 5 themes give a 1278 × 2100 sheet.
    const int cellWidth = 640 + 10 + 180 + 10 + 418;
    const int cellHeight = 380 + 28;
    QImage sheet(cellWidth + 20, names.size() * (cellHeight + 10) + 10, QImage::Format_RGB32);
    sheet.fill(QColor(0x60, 0x60, 0x60));
    QPainter painter(&sheet);
    QFont caption;
    caption.setPixelSize(16);
    caption.setBold(true);

    for (int i = 0; i < names.size(); ++i) {
        // The look is applied before the sample window is built, so the window and the menu and
        // tip that follow are drawn in it.
        engine.ApplyTheme(names.at(i));
        QLineEdit* focused = nullptr;
        QMainWindow* window = SampleWindow(focused);
        window->show();
        window->activateWindow();
        // Focus is given only after show and activateWindow, so the focused edit is drawn as
        // focused.
        focused->setFocus();
        QApplication::processEvents();
        const QImage shot = window->grab().toImage();
        const QImage menu = GrabMenu();
        const QImage tip = GrabTip(tipsFile);
        // The window is deleted only after the menu and tip have been grabbed.
        delete window;

        // Each theme's caption sits at the top of its cell; its three pictures go 28 pixels below.
        const int top = 10 + i * (cellHeight + 10);
        painter.setPen(Qt::white);
        painter.setFont(caption);
        painter.drawText(QRect(10, top, cellWidth, 24), Qt::AlignLeft | Qt::AlignVCenter, names.at(i));
        painter.drawImage(10, top + 28, shot);
        painter.drawImage(10 + 640 + 10, top + 28, menu);
        painter.drawImage(10 + 640 + 10 + 180 + 10, top + 28, tip);
    }
    painter.end();
    // Exits with 1 if the sheet cannot be written; the format follows the file's suffix.
    if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
