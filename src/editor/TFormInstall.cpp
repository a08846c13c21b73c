/*
 * A four-page installation wizard built on TBuildProgressDialog, which the editor's main window
 * owns. m_pageIndex drives everything: ShowPage picks the page by object name, sets the header
 * text and starts the build when the index moves past the Output page. The build runs on a
 * TCreateInstallationThread that is fed the current project and a TInstallData taken from the
 * controls. The Background page has a live gradient preview drawn by TBackground into PaintBox1,
 * redrawn when a colour or the direction changes. File choices go through DialogHooks when a hook
 * is set and through real dialogs otherwise.
 */
#include "editor/TFormInstall.h"

#include "controls/TColorPickerButton.h"
#include "controls/TMediaOpenDialog.h"
#include "controls/TPaintBox.h"
#include "editor/TDialogHooks.h"
#include "editor/TFormMain.h"
#include "editor/TPagePublisher.h"
#include "media/TBackground.h"
#include "model/TScreenSaverFile.h"
#include "output/TCreateInstallationThread.h"
#include "platform/theme/TThemeEngine.h"
#include "system/UnitGlobe.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>

namespace {

// The whole layout is worked out from these numbers. Pages start at y 57 and end at 287, the
// separator line sits at 288, and the buttons sit at 331-10-25=296.
constexpr int ClientWidth = 477;
constexpr int ClientHeight = 331;
constexpr int HeaderHeight = 56;
constexpr int PageTop = HeaderHeight + 1;
constexpr int PageHeight = 230;

// Names of the notebook pages by page index; the header shows "Application " + the name.
const char* const PageTitles[4] = {"Background", "Document", "Icons", "Output"};

// Questions of the wizard.
constexpr quint32 QuestionFlags = 0x24;  // question icon, Yes and No
constexpr quint32 InfoFlags = 0x40;      // information icon, OK
// Button3Click compares Ask's answer with this id, so any answer other than Yes keeps the wizard
// open.
constexpr int ButtonYes = 6;

QLabel* NewLabel(const QString& text, QWidget* parent, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    return label;
}

// The width in geometry is ignored and replaced by the box's own size hint.
QCheckBox* NewCheckBox(const char* name, const QString& text, bool checked, QWidget* parent, const QRect& geometry)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    // As wide as its text needs, so that it never reaches under a control beside it.
    box->setGeometry(geometry.x(), geometry.y(), box->sizeHint().width(), geometry.height());
    return box;
}

QPushButton* NewButton(const char* name, const QString& text, QWidget* parent, const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // With autoDefault off, focusing one of these buttons does not make it the default, so Enter
    // in an edit box does not press it.
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    return button;
}

// A label over the preview: transparent, in one colour, whatever the look's sheet says.
QLabel* OverlayLabel(const char* name, const QString& text, int pixelSize, const QColor& color, QWidget* parent,
                     const QPoint& at)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(color.name()));
    // Mouse events pass through the overlay to the preview underneath. adjustSize makes the label
    // fit its text before it is moved.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->adjustSize();
    label->move(at);
    return label;
}

// The header's logo: a screen showing a sunrise, on a transparent ground.
QPixmap LogoPicture()
{
    // The 44 by 40 size matches the Image1 slot in the header. The green strip drawn after the sun
    // covers the sun's lower half and forms a horizon.
    QPixmap picture(44, 40);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3A, 0x4A, 0x5E), 1.5));
    p.setBrush(QColor(0x55, 0x66, 0x7A));
    p.drawRoundedRect(QRectF(1.5, 1.5, 41, 29), 3, 3);
    QLinearGradient sky(0, 4, 0, 28);
    sky.setColorAt(0, QColor(0x1E, 0x5A, 0xC8));
    sky.setColorAt(1, QColor(0xF2, 0xA6, 0x3C));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(QRectF(5, 5, 34, 22));
    p.setBrush(QColor(0xFF, 0xE3, 0x6E));
    p.drawEllipse(QPointF(22, 25), 7, 7);
    p.setBrush(QColor(0x2F, 0x6B, 0x3A));
    p.drawRect(QRectF(5, 24, 34, 3));
    p.setBrush(QColor(0x55, 0x66, 0x7A));
    p.drawRect(QRectF(19, 31, 6, 4));
    p.drawRoundedRect(QRectF(12, 35, 20, 4), 2, 2);
    return picture;
}

// The illustration over the background preview: a boxed program with a disc.
QPixmap BoxPicture()
{
    // The 60 by 60 size matches the Image3 slot over the preview.
    QPixmap picture(60, 60);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QPolygonF front({QPointF(6, 20), QPointF(36, 26), QPointF(36, 58), QPointF(6, 50)});
    const QPolygonF side({QPointF(36, 26), QPointF(54, 18), QPointF(54, 48), QPointF(36, 58)});
    const QPolygonF top({QPointF(6, 20), QPointF(24, 13), QPointF(54, 18), QPointF(36, 26)});
    p.setPen(QPen(QColor(0x20, 0x2A, 0x3A), 1));
    p.setBrush(QColor(0x2E, 0x7D, 0xD2));
    p.drawPolygon(front);
    p.setBrush(QColor(0x1B, 0x5A, 0xA0));
    p.drawPolygon(side);
    p.setBrush(QColor(0x8C, 0xC2, 0xF5));
    p.drawPolygon(top);
    QRadialGradient disc(QPointF(40, 12), 13);
    disc.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    disc.setColorAt(0.6, QColor(0xC8, 0xD6, 0xE6));
    disc.setColorAt(1, QColor(0x9A, 0xA8, 0xC0));
    p.setBrush(disc);
    p.drawEllipse(QPointF(40, 12), 11, 11);
    p.setBrush(QColor(0x55, 0x66, 0x7A));
    p.drawEllipse(QPointF(40, 12), 2.5, 2.5);
    p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 190), 2));
    p.drawLine(QPointF(12, 30), QPointF(30, 34));
    p.drawLine(QPointF(12, 36), QPointF(26, 39));
    return picture;
}

// The application's own icon at 32 x 32; a drawn one when the program carries none.
QPixmap ApplicationIcon()
{
    // The fallback is the 44 by 40 logo scaled with its aspect ratio kept, which makes it 32 by 29
    // rather than square.
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        return icon.pixmap(32, 32);
    return LogoPicture().scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

TFormInstall::TFormInstall(TFormMain& main)
    : TBuildProgressDialog(&main,
                           [&main](const QString& text, const QString& caption, quint32 flags) {
                               return main.ShowMessageBox(text, caption, flags);
                           })
    , m_main(main)
{
    setObjectName(QStringLiteral("FormInstall"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // A window takes no font from its owner: use the editor's.
    setFont(main.font());
    setWindowTitle(QStringLiteral("Installation Wizard"));
    setFixedSize(ClientWidth, ClientHeight);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("Panel1"));
    header->setGeometry(0, 0, ClientWidth, HeaderHeight);
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Base);
    Label1 = new QLabel(header);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPixelSize(15);
    Label1->setFont(titleFont);
    Label1->setGeometry(18, 0, 360, HeaderHeight);
    Label1->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    Image1 = new QLabel(header);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(LogoPicture());
    // The logo sits at x 477-60=417 and is centred vertically at y 8.
    Image1->setGeometry(ClientWidth - 44 - 16, (HeaderHeight - 40) / 2, 44, 40);
    auto* headerLine = new QFrame(this);
    headerLine->setFrameShape(QFrame::HLine);
    headerLine->setFrameShadow(QFrame::Sunken);
    headerLine->setGeometry(0, HeaderHeight - 1, ClientWidth, 2);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->setGeometry(0, PageTop, ClientWidth, PageHeight);
    // The pages get widget indexes 0 to 3 in this order, but ShowPage looks them up by object
    // name, not by index.
    Notebook1->addWidget(BuildBackgroundPage());
    Notebook1->addWidget(BuildDocumentPage());
    Notebook1->addWidget(BuildIconsPage());
    Notebook1->addWidget(BuildOutputPage());

    auto* buttonLine = new QFrame(this);
    buttonLine->setFrameShape(QFrame::HLine);
    buttonLine->setFrameShadow(QFrame::Sunken);
    buttonLine->setGeometry(10, PageTop + PageHeight + 1, ClientWidth - 20, 2);
    // Back and Next side by side, Cancel apart at the right; each as wide as the look needs.
    const int buttonTop = ClientHeight - 10 - 25;
    Button1 = NewButton("Button1", QStringLiteral("< &Back"), this, QRect());
    Button2 = NewButton("Button2", QStringLiteral("&Next >"), this, QRect());
    Button3 = NewButton("Button3", QStringLiteral("&Cancel"), this, QRect());
    auto widthOf = [](QPushButton* button, int least) { return std::max(least, button->sizeHint().width()); };
    const int cancelWidth = widthOf(Button3, 75);
    const int stepWidth = std::max(widthOf(Button1, 80), widthOf(Button2, 80));
    Button3->setGeometry(ClientWidth - 10 - cancelWidth, buttonTop, cancelWidth, 25);
    // Cancel keeps a 10 px right margin. Next sits 12 px to its left and Back 2 px to the left of
    // Next, and both use the wider of their two hints. With hints below the minimums, this gives
    // Cancel at 392, Next at 300 and Back at 218.
    Button2->setGeometry(Button3->x() - 12 - stepWidth, buttonTop, stepWidth, 25);
    Button1->setGeometry(Button2->x() - 2 - stepWidth, buttonTop, stepWidth, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });

    // Creation: the preview renderer on the paint box (gradient mode from the start), the
    // two colours and the direction, the first page, the title and the icon.
    m_picFileName.clear();
    // PaintBox1 only exists once BuildBackgroundPage has run, so this must come after the pages
    // are built. The renderer draws into the paint box's canvas at its 313 by 121 size.
    m_background = std::make_unique<TBackground>(&PaintBox1->Canvas(), PaintBox1->width(), PaintBox1->height());
    m_background->OnRedrawn = [this] { PaintBox1->update(); };
    // The starting colours are the pickers' own.
    m_background->SetBeginColor(static_cast<quint32>(color1->SelectionColor()));
    m_background->SetEndColor(static_cast<quint32>(color2->SelectionColor()));
    // After addItems the index is 0, so this change emits currentIndexChanged, and because
    // m_background already exists, ColorChange runs at once. The following SetDirection repeats
    // the same direction.
    direct->setCurrentIndex(2);
    m_background->SetDirection(2);
    m_pageIndex = 0;
    // Index 0 disables Back, shows the Background page and sets the header to "Application
    // Background". The Next caption keeps the text it was created with.
    ShowPage();
    // The desktop title is prefilled once, from the project title as it stands when the wizard
    // opens.
    EditDesktopTitle->setText(main.PagePublisher->EditTitle->text());
    ImageDesktopIcon->setPixmap(ApplicationIcon());
}

TFormInstall::~TFormInstall()
{
    // Closing: the renderer goes; a build still running is waited for (its messages are
    // still handled meanwhile) before it is released.
    m_background.reset();
    if (m_thread) {
        WaitForThreadEnd(*m_thread);
        m_thread.reset();
    }
}

QWidget* TFormInstall::BuildBackgroundPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("background"));

    // Checked by default, so the colour row and the preview start enabled.
    cbUseBK = NewCheckBox("cbUseBK", QStringLiteral("Use installation background"), true, page, QRect(24, 6, 300, 22));

    // The colour row, each control as wide as the look makes it.
    LabelFrom = NewLabel(QStringLiteral("From"), page, QRect(44, 34, 0, 26));
    LabelFrom->resize(LabelFrom->sizeHint().width(), 26);
    color1 = new TColorPickerButton(page);
    color1->setObjectName(QStringLiteral("color1"));
    color1->setToolTip(QStringLiteral("Select begin color"));
    color1->SetSelectionColor(0xFF0000);
    // The controls in this row are placed one after another from the right edge of the control
    // before: 7 px after "From", 9 px before "to", then 7 px again.
    color1->setGeometry(QRect(QPoint(LabelFrom->geometry().right() + 7, 34), color1->sizeHint()));
    LabelTo = NewLabel(QStringLiteral("to"), page, QRect(color1->geometry().right() + 9, 34, 0, 26));
    LabelTo->resize(LabelTo->sizeHint().width(), 26);
    color2 = new TColorPickerButton(page);
    color2->setObjectName(QStringLiteral("color2"));
    color2->setToolTip(QStringLiteral("Select end color"));
    color2->SetSelectionColor(0);
    color2->setGeometry(QRect(QPoint(LabelTo->geometry().right() + 7, 34), color2->sizeHint()));
    direct = new QComboBox(page);
    direct->setObjectName(QStringLiteral("direct"));
    direct->addItems({QStringLiteral("Left to Right"), QStringLiteral("Right to Left"), QStringLiteral("Top to Bottom"),
                      QStringLiteral("Bottom to Top")});
    const int directWidth = std::max(121, direct->sizeHint().width());
    // The direction box is right-aligned to x 357, the right edge of the preview, and is at least
    // 121 px wide.
    direct->setGeometry(44 + 313 - directWidth, 34, directWidth, 26);

    // The preview is at (44,68), so it spans x 44 to 357 and y 68 to 189.
    PaintBox1 = new TPaintBox(313, 121, page);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->move(44, 68);
    connect(PaintBox1, &TPaintBox::Paint, this, [this] {
        if (m_background)
            m_background->Draw();
    });
    Image2 = new QLabel(page);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setScaledContents(true);
    // The picture label covers exactly the preview and scales the chosen picture to fit it. It
    // stays hidden until CheckBox4 is checked.
    Image2->setGeometry(PaintBox1->geometry());
    Image2->setVisible(false);

    const QPoint preview = PaintBox1->pos();
    LabelTitle2 = OverlayLabel("LabelTitle2", QStringLiteral("Title"), 24, palette().color(QPalette::WindowText), page,
                               preview + QPoint(14 + 2, 12 + 2));
    LabelTitle1 = OverlayLabel("LabelTitle1", QStringLiteral("Title"), 24, TBackground::ToQColor(0x75FFFF), page,
                               preview + QPoint(14, 12));
    LabelCopyright2 = OverlayLabel("LabelCopyright2", QStringLiteral("Copyright"), 13, Qt::black, page,
                                   preview + QPoint(16 + 1, 121 - 26 + 1));
    LabelCopyright1 = OverlayLabel("LabelCopyright1", QStringLiteral("Copyright"), 13, Qt::white, page,
                                   preview + QPoint(16, 121 - 26));
    Image3 = new QLabel(page);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setPixmap(BoxPicture());
    Image3->setAttribute(Qt::WA_TransparentForMouseEvents);
    // This puts the box at x 44+313-60-14=283 and y 68+(121-60)/2=98, near the right inside edge
    // of the preview.
    Image3->setGeometry(preview.x() + 313 - 60 - 14, preview.y() + (121 - 60) / 2, 60, 60);

    CheckBox4 = NewCheckBox("CheckBox4", QStringLiteral("Use a picture as the background "), false, page,
                            QRect(24, 198, 250, 22));
    ButtonBrowse = NewButton("ButtonBrowse", QStringLiteral("Browse..."), page, QRect());
    const int browseWidth = std::max(80, ButtonBrowse->sizeHint().width());
    // Browse is right-aligned with the preview and stays disabled until CheckBox4 is checked.
    ButtonBrowse->setGeometry(44 + 313 - browseWidth, 196, browseWidth, 25);
    ButtonBrowse->setEnabled(false);

    auto colourChanged = [this] { ColorChange(); };
    connect(color1, &TColorPickerButton::Changed, this, colourChanged);
    connect(color2, &TColorPickerButton::Changed, this, colourChanged);
    // Both colour changes and a direction change go through ColorChange, which pushes all three
    // values to the renderer together.
    connect(direct, &QComboBox::currentIndexChanged, this, colourChanged);
    connect(cbUseBK, &QCheckBox::clicked, this, [this] { cbUseBKClick(); });
    connect(CheckBox4, &QCheckBox::clicked, this, [this] { CheckBox4Click(); });
    connect(ButtonBrowse, &QPushButton::clicked, this, [this] { BrowseClick(); });
    return page;
}

QWidget* TFormInstall::BuildDocumentPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("document"));
    struct Row {
        const char* caption;
        const char* edit;
        const char* button;
        QLineEdit** editSlot;
        QPushButton** buttonSlot;
        int top;
    };
    // The rows are 58 px apart. Each caption has its edit box and "..." button 22 px below it.
    const Row rows[] = {
        {"License file:", "EditLicense", "ButtonLicense", &EditLicense, &ButtonLicense, 10},
        {"Information file shown before installation:", "EditBefore", "ButtonBefore", &EditBefore, &ButtonBefore, 68},
        {"Information file shown after installation:", "EditAfter", "ButtonAfter", &EditAfter, &ButtonAfter, 126},
    };
    for (const Row& row : rows) {
        NewLabel(QLatin1String(row.caption), page, QRect(24, row.top, 340, 20));
        QPushButton* button = NewButton(row.button, QStringLiteral("..."), page, QRect());
        const int buttonWidth = std::max(28, button->sizeHint().width());
        button->setGeometry(376 - buttonWidth, row.top + 22, buttonWidth, 25);
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QLatin1String(row.edit));
        // The button's right edge is at 376 and the edit box fills from 24 to 4 px before the
        // button. With a 28 px button, the button sits at 348 and the edit box is 320 wide.
        edit->setGeometry(24, row.top + 22, 376 - buttonWidth - 4 - 24, 25);
        // Each button's lambda captures its own edit box, so the one handler serves all three
        // rows.
        connect(button, &QPushButton::clicked, this, [this, edit] { DocumentButtonClick(edit); });
        *row.editSlot = edit;
        *row.buttonSlot = button;
    }
    RadioButton1 = new QRadioButton(QStringLiteral("Readme"), page);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // The two radio buttons share a parent, so they exclude each other. The first sits beside the
    // "before" row and the second beside the "after" row; CollectInstallData sends ReadmeIsBefore
    // from the first.
    RadioButton1->setGeometry(386, 68 + 22, 80, 24);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Readme"), page);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(386, 126 + 22, 80, 24);
    return page;
}

QWidget* TFormInstall::BuildIconsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("icons"));
    // Unchecked by default, so the title box, the icon button and the icon preview start disabled
    // or hidden until CheckBox7Click.
    CheckBox7 = NewCheckBox("CheckBox7", QStringLiteral("Create a desktop icon"), false, page, QRect(24, 6, 300, 22));
    NewLabel(QStringLiteral("Title:"), page, QRect(44, 36, 36, 24));
    btnDesktopIcon = NewButton("btnDesktopIcon", QStringLiteral("Choose an icon"), page, QRect());
    const int iconButtonWidth = std::max(110, btnDesktopIcon->sizeHint().width());
    btnDesktopIcon->setGeometry(404 - iconButtonWidth, 35, iconButtonWidth, 26);
    EditDesktopTitle = new QLineEdit(page);
    EditDesktopTitle->setObjectName(QStringLiteral("EditDesktopTitle"));
    // With a 110 px icon button at x 294, the title box spans 82 to 286, which is 204 px wide.
    EditDesktopTitle->setGeometry(82, 36, 404 - iconButtonWidth - 8 - 82, 24);
    EditDesktopTitle->setEnabled(false);
    btnDesktopIcon->setEnabled(false);
    ImageDesktopIcon = new QLabel(page);
    ImageDesktopIcon->setObjectName(QStringLiteral("ImageDesktopIcon"));
    ImageDesktopIcon->setGeometry(414, 32, 32, 32);
    ImageDesktopIcon->setScaledContents(true);
    ImageDesktopIcon->setVisible(false);

    CheckBox1 = NewCheckBox("CheckBox1", QStringLiteral("Create Start Menu group"), true, page, QRect(24, 76, 300, 22));
    struct Sub {
        const char* name;
        const char* caption;
        bool checked;
        QCheckBox** slot;
    };
    // The boxes are 24 px apart from y 100 to 196, which keeps the last one inside the 230 px
    // page. They start enabled because CheckBox1 starts checked.
    const Sub subs[] = {
        {"CheckBox2", "Create a Internet shortcut in the Start Menu group", false, &CheckBox2},
        {"CheckBox3", "Allows create an Uninstall icon in the Start Menu group", true, &CheckBox3},
        {"CheckBox5", "Use Configure Screen Saver shortcut", false, &CheckBox5},
        {"CheckBox6", "Use Run Screen Saver shortcut", true, &CheckBox6},
        {"CheckBox8", "Use Readme shortcut", false, &CheckBox8},
    };
    int top = 100;
    for (const Sub& sub : subs) {
        *sub.slot = NewCheckBox(sub.name, QLatin1String(sub.caption), sub.checked, page, QRect(44, top, 400, 22));
        top += 24;
    }
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(CheckBox7, &QCheckBox::clicked, this, [this] { CheckBox7Click(); });
    connect(btnDesktopIcon, &QPushButton::clicked, this, [this] { btnDesktopIconClick(); });
    return page;
}

QWidget* TFormInstall::BuildOutputPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("output"));
    LabelHint = NewLabel(QStringLiteral("Create a Self-installation Setup Program, Click Create."), page,
                         QRect(24, 12, 430, 22));
    struct Stage {
        const char* name;
        const char* caption;
        TStageShape** slot;
    };
    // Markers and captions are 30 px apart, at y 50, 80 and 110, so the bar lands at
    // 110+30+16=156.
    const Stage stages[] = {
        {"Shape1", "Verifying Files", &Shape1},
        {"Shape2", "Creating Screen Saver", &Shape2},
        {"Shape4", "Creating Self-Installation setup program", &Shape4},
    };
    int top = 50;
    for (const Stage& stage : stages) {
        auto* shape = new TStageShape(page);
        shape->setObjectName(QLatin1String(stage.name));
        shape->move(44, top + 5);
        NewLabel(QLatin1String(stage.caption), page, QRect(66, top, 360, 22));
        *stage.slot = shape;
        top += 30;
    }
    ProgressBar1 = new QProgressBar(page);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(44, top + 16, 389, 18);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    // The base dialog drives this bar through m_bar.
    m_bar = ProgressBar1;
    return page;
}

// ---- navigation ----------------------------------------------------------------------------

void TFormInstall::ShowPage()
{
    // Back is enabled on every page after the first.
    Button1->setEnabled(m_pageIndex > 0);
    // Only indexes 0 to 3 change the page and the header. At 4 the Output page stays in view while
    // the build runs.
    if (m_pageIndex >= 0 && m_pageIndex <= 3) {
        const QString name = QLatin1String(PageTitles[m_pageIndex]);
        for (int i = 0; i < Notebook1->count(); ++i) {
            // The search ignores case, which is what lets "Background" match the page named
            // "background".
            if (Notebook1->widget(i)->objectName().compare(name, Qt::CaseInsensitive) == 0) {
                Notebook1->setCurrentIndex(i);
                break;
            }
        }
        Label1->setText(QStringLiteral("Application ") + name);
    }
    // Going back from Output to page 2 turns "Create" back into "Next >". Index 0 leaves the
    // caption alone.
    if (m_pageIndex == 1 || m_pageIndex == 2)
        Button2->setText(QStringLiteral("Next >"));
    else if (m_pageIndex == 3)
        Button2->setText(QStringLiteral("Create"));
    // Index 4 is only reached by pressing Create on the Output page.
    if (m_pageIndex == 4)
        StartBuild();
}

void TFormInstall::Button1Click()
{
    if (m_pageIndex <= 0)
        return;
    --m_pageIndex;
    ShowPage();
}

void TFormInstall::Button2Click()
{
    // Once the index reaches 4, further Next presses do nothing. StartBuild also disables the
    // button.
    if (m_pageIndex >= 4)
        return;
    ++m_pageIndex;
    ShowPage();
}

void TFormInstall::Button3Click()
{
    // Anything other than Yes keeps the wizard open, and a running build continues.
    if (Ask(QStringLiteral("Exit Installation Wizard?"), QuestionFlags) != ButtonYes)
        return;
    if (m_thread) {
        // The thread is asked to stop and then waited for, so it has ended before the dialog
        // returns Rejected.
        m_thread->Terminate();
        WaitForThreadEnd(*m_thread);
    }
    done(QDialog::Rejected);
}

void TFormInstall::reject()
{
    // Escape and the window's close button reach reject, so they too ask before closing and stop a
    // running build.
    Button3Click();
}

// ---- the build -----------------------------------------------------------------------------

TInstallData TFormInstall::CollectInstallData() const
{
    const TScreenSaverFile& project = *m_main.CurrentProject;
    TInstallData data;
    data.Title = m_main.PagePublisher->EditTitle->text();
    data.Copyright = project.Copyright;
    data.WebSite = project.WebSite;
    data.LicenseFile = EditLicense->text();
    data.BeforeFile = EditBefore->text();
    data.AfterFile = EditAfter->text();
    data.DesktopTitle = EditDesktopTitle->text();
    // A picture is sent only when CheckBox4 is checked and PathExists accepts m_picFileName.
    // Otherwise the picture path is sent empty.
    data.UsePicture = CheckBox4->isChecked() && PathExists(m_picFileName);
    data.BackgroundPicture = data.UsePicture ? m_picFileName : QString();
    data.IconFile = m_iconFileName;
    data.ThemeName = CurrentThemeName();
    // The colours and direction are read from the controls, not from the preview renderer.
    data.BeginColor = color1->SelectionColor();
    data.EndColor = color2->SelectionColor();
    data.GradientDirection = direct->currentIndex();
    data.UseBackground = cbUseBK->isChecked();
    data.StartMenuGroup = CheckBox1->isChecked();
    data.InternetShortcut = CheckBox2->isChecked();
    data.UninstallIcon = CheckBox3->isChecked();
    data.ConfigureShortcut = CheckBox5->isChecked();
    data.RunShortcut = CheckBox6->isChecked();
    data.DesktopIcon = CheckBox7->isChecked();
    data.ReadmeShortcut = CheckBox8->isChecked();
    data.ReadmeIsBefore = RadioButton1->isChecked();
    return data;
}

void TFormInstall::StartBuild()
{
    // At most one build per wizard: once a thread exists, later calls do nothing.
    if (m_thread)
        return;
    // Copies the form into the record first, so the record given to the thread holds the editor's
    // current values.
    m_main.FormToProject(*m_main.CurrentProject);
    m_thread = std::make_unique<TCreateInstallationThread>(this, *m_main.CurrentProject, m_main.EditorBuildPaths(),
                                                           m_main.EditorBuildCopyProvider());
    // InstallData has to be set before start(), because the thread takes it from there.
    m_thread->InstallData = CollectInstallData();
    // Back and Next are turned off for the build. Cancel stays available to stop it.
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    m_thread->start();
}

TStageShape* TFormInstall::ShapeForState(int state) const
{
    // Each of the three build states has its own marker here. The stand-alone progress window has
    // no marker for StatePackaging.
    switch (state) {
    case StateVerifying:
        return Shape1;
    case StatePackaging:
        return Shape2;
    case StateWriting:
        return Shape4;
    default:
        return nullptr;
    }
}

// ---- control events ------------------------------------------------------------------------

void TFormInstall::ColorChange()
{
    // Guards against calls made while there is no renderer, such as during destruction.
    if (!m_background)
        return;
    m_background->SetBeginColor(static_cast<quint32>(color1->SelectionColor()));
    m_background->SetEndColor(static_cast<quint32>(color2->SelectionColor()));
    // An empty combo gives -1, which is clamped to direction 0.
    m_background->SetDirection(static_cast<quint8>(std::max(0, direct->currentIndex())));
    PaintBox1->update();
}

void TFormInstall::cbUseBKClick()
{
    const bool use = cbUseBK->isChecked();
    // Unchecking greys out the colour controls and CheckBox4 and hides the preview and its overlay
    // titles.
    for (QWidget* control : std::initializer_list<QWidget*>{color1, color2, direct, CheckBox4})
        control->setEnabled(use);
    for (QWidget* shown :
         std::initializer_list<QWidget*>{LabelTitle1, LabelTitle2, LabelCopyright1, LabelCopyright2, PaintBox1})
        shown->setVisible(use);
    // The picture label and Browse follow CheckBox4's own state here.
    Image2->setVisible(CheckBox4->isChecked());
    ButtonBrowse->setEnabled(CheckBox4->isChecked());
}

void TFormInstall::CheckBox4Click()
{
    const bool checked = CheckBox4->isChecked();
    ButtonBrowse->setEnabled(checked);
    Image2->setVisible(checked);
    // Checking the box before any picture has been chosen opens the picture dialog at once. If
    // that dialog is cancelled, the box stays checked with no picture.
    if (checked && m_picFileName.isEmpty())
        BrowseClick();
}

void TFormInstall::BrowseClick()
{
    const QString file = OpenPicture();
    // Cancelling the dialog leaves the current picture and file name unchanged.
    if (file.isEmpty())
        return;
    // A file that is no picture is refused: the installer could not show it.
    const QPixmap picture(file);
    // A file that does not load as a pixmap is reported, and the previously chosen picture is
    // kept.
    if (picture.isNull()) {
        Ask(QStringLiteral("The picture %1 cannot be read.").arg(QDir::toNativeSeparators(file)), InfoFlags);
        return;
    }
    m_picFileName = file;
    Image2->setPixmap(picture);
}

void TFormInstall::DocumentButtonClick(QLineEdit* edit)
{
    const QString file =
        OpenFile(QStringLiteral("Open"), QStringLiteral("Documentation files (*.txt)"), QStringLiteral("txt"));
    // A cancelled choice leaves the edit box as it was. A chosen path is shown with native
    // separators.
    if (!file.isEmpty())
        edit->setText(QDir::toNativeSeparators(file));
}

void TFormInstall::CheckBox1Click()
{
    const bool group = CheckBox1->isChecked();
    // The sub-options only follow the group's enabled state. Their checked states are kept, and
    // CollectInstallData reads them as they are.
    for (QCheckBox* box : {CheckBox2, CheckBox3, CheckBox5, CheckBox6, CheckBox8})
        box->setEnabled(group);
}

void TFormInstall::CheckBox7Click()
{
    const bool icon = CheckBox7->isChecked();
    EditDesktopTitle->setEnabled(icon);
    btnDesktopIcon->setEnabled(icon);
    // The icon preview is shown only while a desktop icon is requested.
    ImageDesktopIcon->setVisible(icon);
}

void TFormInstall::btnDesktopIconClick()
{
    const QString file = OpenFile(QStringLiteral("Open"), QStringLiteral("Icon files (*.ico)"), QStringLiteral("ico"));
    if (file.isEmpty())
        return;
    const QPixmap icon(file);
    // As with the background picture, an unreadable icon is reported and the previous icon file
    // stays in use.
    if (icon.isNull()) {
        Ask(QStringLiteral("The icon %1 cannot be read.").arg(QDir::toNativeSeparators(file)), InfoFlags);
        return;
    }
    m_iconFileName = file;
    ImageDesktopIcon->setPixmap(icon);
}

QString TFormInstall::OpenPicture()
{
    // The picture dialog shows the selected picture beside the file list.
    const QString filter = QStringLiteral("JPEG Image File (*.jpg)");
    QString file;
    if (DialogHooks().OpenFileName) {
        // The hook gets the filter in Qt's "(*.jpg)" form, while TMediaOpenDialog is given the
        // "caption|pattern" form below.
        file = DialogHooks().OpenFileName(QStringLiteral("Open"), m_pictureFolder, filter);
    } else {
        TMediaOpenDialog dialog(this);
        dialog.SetMultiSelect(false);
        dialog.SetFilter(QStringLiteral("JPEG Image File (*.jpg)|*.jpg"));
        dialog.setDefaultSuffix(QStringLiteral("jpg"));
        if (!m_pictureFolder.isEmpty())
            dialog.setDirectory(m_pictureFolder);
        if (dialog.Execute() && !dialog.selectedFiles().isEmpty())
            file = dialog.selectedFiles().constFirst();
    }
    // The folder of a chosen picture becomes the starting folder the next time; a cancelled choice
    // leaves it unchanged.
    if (!file.isEmpty())
        m_pictureFolder = QFileInfo(file).absolutePath();
    return file;
}

QString TFormInstall::OpenFile(const QString& caption, const QString& filter, const QString& defaultSuffix)
{
    // m_documentFolder is shared by the document rows and the icon choice, so each opens where the
    // last of them left off.
    QString file;
    if (DialogHooks().OpenFileName) {
        file = DialogHooks().OpenFileName(caption, m_documentFolder, filter);
    } else {
        QFileDialog dialog(this, caption, m_documentFolder, filter);
        // ExistingFile only lets an existing file be chosen.
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setDefaultSuffix(defaultSuffix);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            file = dialog.selectedFiles().constFirst();
    }
    if (!file.isEmpty())
        m_documentFolder = QFileInfo(file).absolutePath();
    return file;
}
