/*
 * Shows the "Tip of the Day" dialog: one tip per line of a text file, stepped through with
 * Previous and Next, wrapping at both ends. ShowTipOfTheDay decides from the stored ShowTips value
 * whether start-up shows it at all. On first show the dialog centres itself, reads the tip
 * position and the check box state from the settings key, and loads the tips. When it closes, done
 * runs FormClose once, which stores the position of the next tip and the check box.
 */
#include "editor/TdlgTipOfTheDay.h"

#include "system/UnitGlobe.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <limits>
#include <memory>
#include <optional>

namespace {

// Names of the two values kept under the key OpenRegistryKey opens.
const QString TipsIndexValue = QStringLiteral("TipsIndex");
const QString ShowTipsValue = QStringLiteral("ShowTips");

// A key that could not be opened is treated as absent: nothing is read from it or written to it.
bool KeyOpened(const QSettings& key)
{
    return key.status() == QSettings::NoError;
}

// The integer stored under name, or nullopt when it is missing or not a number.
std::optional<int> ReadInteger(const QSettings& key, const QString& name)
{
    if (!key.contains(name))
        return std::nullopt;
    bool ok = false;
    const int value = key.value(name).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The light bulb of the grey bar.
QPixmap BulbPicture()
{
    QPixmap pixmap(32, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glass(QPointF(13, 11), 14);
    glass.setColorAt(0, QColor(0xff, 0xfb, 0xd0));
    glass.setColorAt(0.6, QColor(0xff, 0xe0, 0x4a));
    glass.setColorAt(1, QColor(0xe8, 0xb0, 0x10));
    QPainterPath bulb;
    bulb.addEllipse(QRectF(4, 2, 24, 24));
    QPainterPath neck;
    neck.moveTo(10, 20);
    neck.lineTo(22, 20);
    neck.lineTo(20.5, 28);
    neck.lineTo(11.5, 28);
    neck.closeSubpath();
    p.setPen(QPen(QColor(0x8a, 0x64, 0x00), 1.2));
    p.setBrush(glass);
    p.drawPath(bulb.united(neck));
    p.setPen(QPen(QColor(0xb0, 0x78, 0x00), 1));
    p.drawLine(QPointF(13, 16), QPointF(14.5, 27));
    p.drawLine(QPointF(19, 16), QPointF(17.5, 27));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x70, 0x74, 0x7a));
    p.drawRoundedRect(QRectF(11, 28, 10, 7), 1.5, 1.5);
    p.setPen(QPen(QColor(0xc8, 0xcc, 0xd2), 1));
    p.drawLine(QPointF(11.5, 30.5), QPointF(20.5, 30.5));
    p.drawLine(QPointF(11.5, 32.8), QPointF(20.5, 32.8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x50, 0x54, 0x5a));
    p.drawEllipse(QRectF(14, 34, 4, 3));
    return pixmap;
}

}  // namespace

// An unreadable or empty file gives an empty list. Line endings are unified first, so "a\r\nb\r\n"
// becomes "a\nb", giving the tips "a" and "b".
QStringList LoadTips(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.isEmpty())
        return {};
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A line break at the end of the file ends the last tip; it does not start another.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// The value is read only in AtStartup mode; other modes always show the dialog, and so does an
// unopened key. A missing ShowTips is written as 1. Only the low byte counts, so a stored 256
// hides the tips. Returns whether the dialog was shown.
bool ShowTipOfTheDay(const QString& fileName, TTipShowMode mode)
{
    bool show = true;
    if (mode == TTipShowMode::AtStartup) {
        auto key = OpenRegistryKey();
        if (KeyOpened(*key)) {
            std::optional<int> value = ReadInteger(*key, ShowTipsValue);
            if (!value) {
                key->setValue(ShowTipsValue, 1);
                value = 1;
            }
            show = (*value & 0xFF) != 0;
        }
    }
    if (!show)
        return false;
    // The dialog has no parent and is destroyed when this function returns, after the modal exec
    // ends.
    auto dialog = std::make_unique<TdlgTipOfTheDay>();
    dialog->TipsFileName = fileName;
    // At start-up the splash window (kept on top) is still on screen: the tip goes above it.
    if (mode == TTipShowMode::AtStartup)
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog->exec();
    return true;
}

TdlgTipOfTheDay::TdlgTipOfTheDay(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgTipOfTheDay"));
    setWindowTitle(QStringLiteral("Tip of the Day"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Fixed size, so the layout below never has to cope with resizing.
    setFixedSize(418, 244);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("TipPanel"));
    // Each rule is matched by object name, so it applies only to the widgets given those names
    // below.
    panel->setStyleSheet(QStringLiteral("#TipPanel { background: #ffffff; border: 1px solid #7a7a7a; }"
                                        "#TipBar { background: #8c8c8c; border: none; }"
                                        "#TipHeading { color: #000000; background: transparent; border: none;"
                                        "  border-bottom: 1px solid #b4b4b4; padding: 0 0 6px 0; }"
                                        "#MemoTip { color: #000000; background: #ffffff; border: none;"
                                        "  selection-background-color: #0a64c2; selection-color: #ffffff; }"));

    ImageBar = new QLabel(panel);
    ImageBar->setObjectName(QStringLiteral("TipBar"));
    ImageBar->setFixedWidth(56);
    ImageBar->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ImageBar->setContentsMargins(0, 14, 0, 0);
    ImageBar->setPixmap(BulbPicture());

    LabelHeading = new QLabel(QStringLiteral("Did you know . . ."), panel);
    LabelHeading->setObjectName(QStringLiteral("TipHeading"));
    QFont headingFont(QStringLiteral("Arial"));
    headingFont.setPixelSize(19);
    headingFont.setBold(true);
    LabelHeading->setFont(headingFont);

    MemoTip = new QPlainTextEdit(panel);
    MemoTip->setObjectName(QStringLiteral("MemoTip"));
    MemoTip->setReadOnly(true);
    MemoTip->setFrameShape(QFrame::NoFrame);
    MemoTip->setFocusPolicy(Qt::NoFocus);
    MemoTip->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MemoTip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont memoFont(QStringLiteral("MS Sans Serif"));
    memoFont.setPixelSize(13);
    MemoTip->setFont(memoFont);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(12, 12, 10, 8);
    text->setSpacing(8);
    text->addWidget(LabelHeading);
    text->addWidget(MemoTip, 1);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(ImageBar);
    panelLayout->addLayout(text, 1);

    cbShow = new QCheckBox(QStringLiteral("&Show tips on start"), this);
    cbShow->setChecked(true);
    btnPrevious = new QPushButton(QStringLiteral("< &Previous"), this);
    btnNext = new QPushButton(QStringLiteral("&Next >"), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnOK->setMinimumWidth(72);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    buttons->addWidget(cbShow);
    buttons->addStretch(1);
    buttons->addWidget(btnPrevious);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnOK);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 9);
    layout->setSpacing(9);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);

    connect(btnPrevious, &QPushButton::clicked, this, &TdlgTipOfTheDay::btnPreviousClick);
    connect(btnNext, &QPushButton::clicked, this, &TdlgTipOfTheDay::btnNextClick);
    connect(btnOK, &QPushButton::clicked, this, &TdlgTipOfTheDay::btnOKClick);

    // Runs after every control exists, because it may apply a theme to them.
    FormCreate();
}

TdlgTipOfTheDay::~TdlgTipOfTheDay() = default;

// The theme named in the settings is applied only when a theme class of that name is found.
// Clearing Tips means a missing tips file leaves the list empty.
void TdlgTipOfTheDay::FormCreate()
{
    QString name;
    ReadThemeName(name);
    if (FindThemeClass(name))
        TeThemeEngine.ApplyTheme(name);
    Tips.clear();
}

// m_shown limits centring and loading to the first show; later show events only pass through to
// QDialog.
void TdlgTipOfTheDay::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        // Centred on the primary screen's available area, so taskbars and docks are left clear.
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    FormShow();
    btnOK->setFocus();
}

// A missing TipsIndex is written as 0. A missing ShowTips leaves the box checked, and otherwise
// only its low byte is used, as in ShowTipOfTheDay.
void TdlgTipOfTheDay::FormShow()
{
    auto key = OpenRegistryKey();
    if (KeyOpened(*key)) {
        std::optional<int> index = ReadInteger(*key, TipsIndexValue);
        if (!index) {
            key->setValue(TipsIndexValue, 0);
            index = 0;
        }
        TipIndex = *index;
        const std::optional<int> showTips = ReadInteger(*key, ShowTipsValue);
        cbShow->setChecked(showTips ? (*showTips & 0xFF) != 0 : true);
    }
    if (PathExists(TipsFileName)) {
        Tips = LoadTips(TipsFileName);
        // A stored index past the end starts over: with 5 tips, a stored 7 shows tip 0.
        if (TipIndex >= Tips.size())
            TipIndex = 0;
        ShowTip();
    }
    // With no tips file or an empty one, Previous and Next are disabled and the memo stays blank.
    const bool anyTips = !Tips.isEmpty();
    btnPrevious->setEnabled(anyTips);
    btnNext->setEnabled(anyTips);
}

// Wraps the index at both ends before showing. With 3 tips, Previous from 0 gives -1, which
// becomes 2, and Next from 2 gives 3, which becomes 0.
void TdlgTipOfTheDay::ShowTip()
{
    if (Tips.isEmpty()) {
        MemoTip->clear();
        return;
    }
    if (TipIndex < 0)
        TipIndex = static_cast<int>(Tips.size()) - 1;
    if (TipIndex >= Tips.size())
        TipIndex = 0;
    MemoTip->setPlainText(Tips.at(TipIndex));
}

void TdlgTipOfTheDay::btnNextClick()
{
    ++TipIndex;
    ShowTip();
}

void TdlgTipOfTheDay::btnPreviousClick()
{
    --TipIndex;
    ShowTip();
}

void TdlgTipOfTheDay::btnOKClick()
{
    accept();
}

// Every way of closing reaches done, including OK, Escape and the close button. m_closed makes
// FormClose run only once even if done is called again.
void TdlgTipOfTheDay::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    QDialog::done(result);
}

// The stored index is one past the tip on screen, so the next opening shows the following tip.
// Closing on tip 2 stores 3, and if there are only 3 tips, FormShow turns that back into 0.
void TdlgTipOfTheDay::FormClose()
{
    Tips.clear();
    auto key = OpenRegistryKey();
    if (!KeyOpened(*key))
        return;
    // A stored index may be anything; the largest one starts over instead of overflowing.
    key->setValue(TipsIndexValue, TipIndex < std::numeric_limits<int>::max() ? TipIndex + 1 : 0);
    // Stored as 1 or 0, the values ShowTipOfTheDay and FormShow test through the low byte.
    key->setValue(ShowTipsValue, cbShow->isChecked() ? 1 : 0);
}
