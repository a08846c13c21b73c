/*
 * Builds the About dialog at a fixed 482 by 323 size, with every child placed at absolute
 * coordinates. Each time it is shown, the dialog centres itself and then fills its labels from
 * TProductInfo, so the texts come from there and not from the constructor. The two link labels
 * report left clicks through TClickLabel::Clicked. A click on the home page label runs
 * HomePageCommand when it is set and otherwise opens the page directly. A click on the support
 * label opens a mailto: address built from that label's text. The backdrop and frames are drawn in
 * paintEvent, under all the children.
 */
#include "editor/TFormAbout.h"

#include "editor/TProductInfo.h"
#include "system/UnitGlobe.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

// Calls the base handler first so QLabel keeps its own release handling. Clicked fires only for
// the left button and only when the release point is still inside the label, so a press that is
// dragged off the label and released elsewhere does nothing.
void TClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
}

namespace {

// Starts from a default QFont, so only the pixel size and the bold weight differ from the
// application font.
QFont BoldFont(int pixelSize)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

QString LinkSheet()
{
    return QStringLiteral("color: #0000ee; background: transparent; text-decoration: underline;");
}

}  // namespace

TFormAbout::TFormAbout(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The child geometries below are worked out from these two numbers. For example, the OK button
    // sits at 482-96=386, 323-40=283, and the links are centred with (482-300)/2=91.
    setFixedSize(482, 323);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(BoldFont(24));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("color: #10203a; background: transparent;"));
    // The name label starts at y 150, just below the horizon the painter draws at 42% of the
    // height (about 136 px).
    Label1->setGeometry(0, 150, 482, 34);

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setFont(BoldFont(13));
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setStyleSheet(QStringLiteral("color: #cc0000; background: transparent;"));
    Label4->setGeometry(0, 186, 482, 20);

    Label5 = new TClickLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label6 = new TClickLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    // The links are stacked 22 px apart, so Label5 sits at y 222 and Label6 at y 244.
    int top = 222;
    for (TClickLabel* label : {Label5, Label6}) {
        QFont font;
        font.setPixelSize(13);
        font.setUnderline(true);
        label->setFont(font);
        label->setStyleSheet(LinkSheet());
        label->setCursor(Qt::PointingHandCursor);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(91, top, 300, 20);
        top += 22;
    }
    connect(Label5, &TClickLabel::Clicked, this, &TFormAbout::Label5Click);
    connect(Label6, &TClickLabel::Clicked, this, &TFormAbout::Label6Click);

    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    // As the default button, OK answers Enter anywhere in the dialog, and it closes the dialog
    // through accept.
    ButtonOK->setDefault(true);
    ButtonOK->setAutoDefault(true);
    // This leaves a 12 px margin on the right (386+84=470) and at the bottom (283+28=311).
    ButtonOK->setGeometry(482 - 96, 323 - 40, 84, 28);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the main window (the active window when shown), else on the screen.
    QRect area;
    // The dialog itself is skipped as a reference, because once it is active it would only be
    // centring on itself. In that case the primary screen's free area is used instead.
    if (const QWidget* main = QApplication::activeWindow(); main && main != this)
        area = main->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // When there is no other active window and no primary screen, area stays invalid and the
    // window keeps the position the system gave it.
    if (area.isValid()) {
        QRect frame = frameGeometry();
        // frameGeometry includes the title bar, so the whole window, decorations included, is
        // centred.
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }
    // Runs on every show, so the title and labels are set again each time the dialog opens.
    FormShow();
}

void TFormAbout::FormShow()
{
    setWindowTitle(QStringLiteral("About %1").arg(QLatin1String(TProductInfo::ProductName)));
    Label1->setText(QString::fromLatin1(TProductInfo::ProductName));
    Label4->setText(QString::fromLatin1(TProductInfo::Version));
    Label5->setText(QString::fromLatin1(TProductInfo::HomePage));
    Label6->setText(QString::fromLatin1(TProductInfo::SupportEmail));
}

void TFormAbout::Label5Click()
{
    if (HomePageCommand)
        HomePageCommand();
    else
        OpenWebPage(QString::fromLatin1(TProductInfo::HomePage));
}

void TFormAbout::Label6Click()
{
    // The address is whatever FormShow last put in Label6, which is SupportEmail.
    OpenMailAddress(QStringLiteral("mailto:") + Label6->text());
}

// The product's artwork: a sky-to-dawn backdrop with soft overlapping frames, the motif of
// pictures passing one into the next.
void TFormAbout::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    // The stops at 0.42 and 0.43 are one percent apart, which gives an almost hard horizon between
    // the blue sky and the pale lower part.
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(0x2d, 0x5d, 0x9a));
    sky.setColorAt(0.42, QColor(0x8f, 0xb8, 0xe0));
    sky.setColorAt(0.43, QColor(0xf4, 0xf6, 0xfa));
    sky.setColorAt(1, QColor(0xe6, 0xeb, 0xf3));
    p.fillRect(area, sky);

    const QColor frames[] = {QColor(0xff, 0xc8, 0x57, 230), QColor(0xf2, 0x6b, 0x5b, 220),
                             QColor(0x5b, 0xc0, 0xa8, 220), QColor(0xff, 0xff, 0xff, 235)};
    for (int i = 0; i < 4; ++i) {
        // Frame i sits at x 120+52i and alternates between y 26 and y 36. Each frame is 96 wide
        // but they are only 52 apart, so neighbours overlap. For example, frame 3 spans x 276 to
        // 372.
        QRectF frame(120 + i * 52, 26 + (i % 2) * 10, 96, 72);
        p.save();
        p.translate(frame.center());
        // Each frame is turned about its own centre by -8, -3, 2 and 7 degrees; save and restore
        // keep the turn from carrying over to the next frame.
        p.rotate(-8 + i * 5);
        p.translate(-frame.center());
        p.setPen(QPen(QColor(0x1d, 0x3a, 0x60, 140), 1.5));
        p.setBrush(frames[i]);
        p.drawRoundedRect(frame, 4, 4);
        p.restore();
    }
    p.setPen(QPen(QColor(0x9a, 0xa8, 0xbc), 1));
    // At y 214.5 a 1 px line falls on a pixel centre and stays sharp. It separates the version
    // label, which ends at 206, from the links, which start at 222.
    p.drawLine(QPointF(60, 214.5), QPointF(422, 214.5));
}
