/*
 * Builds the options page: seven tabs in a QTabWidget whose own tab bar is hidden and replaced by
 * TTabRows, which wraps the captions into rows. The controls report edits through the Changed
 * signal. A TBackground draws the screen-background preview into a paint box, and a TPicShow plays
 * transitions between two sample pictures for the effect the tree selects. CollectEffects and
 * MatchEffects move the tree's checks to and from the project. m_effectTreeChangeAttached, cleared
 * during bulk changes, keeps EffectTreeChange from reacting to them.
 */
#include "editor/TPageOption.h"

#include "controls/TCheckTreeView.h"
#include "controls/TColorPickerButton.h"
#include "controls/TPaintBox.h"
#include "controls/TPicShowView.h"
#include "controls/TRadioGroup.h"
#include "editor/TPageSettings.h"
#include "effects/EffectNodes.h"
#include "effects/TPicShow.h"
#include "media/TBackground.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

// Shared by every options page: the folder of the last background picture chosen, passed to the
// picture dialog as its starting folder.
QString LastBackgroundFolder;

namespace {

// Range every caption font size is clamped to, both when loading a TCaptionFont and after the font
// dialog; a stored size of 0 becomes 1.
constexpr int CaptionFontMinSize = 1;
constexpr int CaptionFontMaxSize = 255;

// Built once and shared by the video and Flash display-size lists, so both offer the same items at
// the same indexes.
const QStringList& DisplaySizes()
{
    static const QStringList items = {
        QStringLiteral("Original"),    QStringLiteral("Double Original"), QStringLiteral("Half Original"),
        QStringLiteral("1/4 Screen"),  QStringLiteral("1/2 Screen"),      QStringLiteral("3/4 Screen"),
        QStringLiteral("Full Screen"),
    };
    return items;
}

const QStringList& RepeatRandom()
{
    static const QStringList items = {QStringLiteral("Repeat"), QStringLiteral("Random")};
    return items;
}

QSlider* TrackBar(int minimum, int maximum, int position, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    slider->setValue(position);
    slider->setTickPosition(QSlider::NoTicks);
    return slider;
}

// The first item starts selected, before any handler is connected, so no change is reported.
QComboBox* DropDownList(const QStringList& items, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->addItems(items);
    combo->setCurrentIndex(0);
    return combo;
}

// A label and its control on one line, the rest of the line left empty.
QHBoxLayout* Labelled(const QString& caption, QWidget* control, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(caption, parent);
    label->setBuddy(control);
    row->addWidget(label);
    row->addWidget(control);
    row->addStretch(1);
    return row;
}

// Style bits: 1 bold, 2 italic, 4 underline, 8 strike-out; sbtnCaptionFontClick packs them back
// with the same values.
QFont QFontFromCaptionFont(const TCaptionFont& caption)
{
    QFont font(caption.Name);
    font.setPointSize(std::clamp(static_cast<int>(caption.Size), CaptionFontMinSize, CaptionFontMaxSize));
    font.setBold((caption.Style & 1) != 0);
    font.setItalic((caption.Style & 2) != 0);
    font.setUnderline((caption.Style & 4) != 0);
    font.setStrikeOut((caption.Style & 8) != 0);
    return font;
}

}  // namespace

// The tabs of OptionPageControl in as many rows as the page's width needs, drawn with the
// style's own tab shapes; every row is stretched to the full width. Seven captions are
// wider than a page, and a single row would hide some of them behind scroll arrows.
class TTabRows : public QWidget {
public:
    // Parented to the tab widget's parent so it can sit above it in the page layout. The real tab
    // bar is hidden, so this widget's own painting and clicks take its place.
    explicit TTabRows(QTabWidget* tabs)
        : QWidget(tabs->parentWidget())
        , m_tabs(tabs)
    {
        m_tabs->tabBar()->hide();
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // A change of the current tab can move its row next to the page, so the rows are laid out
        // again.
        connect(m_tabs, &QTabWidget::currentChanged, this, [this] { Relayout(); });
    }

    // Call after tabs were shown or hidden.
    void Relayout()
    {
        m_rects = Layout(width());
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    // Lays the tabs out for the given width and returns the lowest bottom edge; with no visible
    // tab that is 0.
    int heightForWidth(int width) const override
    {
        const std::vector<std::pair<int, QRect>> rects = Layout(width);
        int bottom = 0;
        for (const auto& entry : rects)
            bottom = std::max(bottom, entry.second.bottom() + 1);
        return bottom;
    }
    // A fixed fallback width is used before the widget has a width of its own.
    QSize sizeHint() const override { return {200, heightForWidth(width() > 0 ? width() : 545)}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The tab (index of OptionPageControl) under a point, -1 for none.
    int TabAt(const QPoint& pos) const
    {
        // Searches the rectangles of the latest layout, so it needs Relayout or a resize to have
        // run since the tabs changed.
        for (const auto& entry : m_rects)
            if (entry.second.contains(pos))
                return entry.first;
        return -1;
    }

protected:
    // Only the rectangles are rebuilt; the height follows through heightForWidth.
    void resizeEvent(QResizeEvent*) override { m_rects = Layout(width()); }

    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        const int current = m_tabs->currentIndex();
        for (const auto& [index, rect] : m_rects) {
            QStyleOptionTab option = TabOption(index);
            option.rect = rect;
            if (index == current)
                option.state |= QStyle::State_Selected;
            painter.drawControl(QStyle::CE_TabBarTab, option);
        }
    }

    // Only the left button switches tabs; a press outside every tab does nothing.
    void mousePressEvent(QMouseEvent* event) override
    {
        const int index = TabAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index >= 0)
            m_tabs->setCurrentIndex(index);
    }

    // Tooltip events are always consumed, so no tooltip but a tab caption ever shows over this
    // widget.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            const int index = TabAt(static_cast<QHelpEvent*>(event)->pos());
            if (index >= 0)
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_tabs->tabText(index), this);
            return true;
        }
        return QWidget::event(event);
    }

private:
    // Every tab gets the Middle position, so the style draws all tabs alike whatever their place
    // in a row.
    QStyleOptionTab TabOption(int index) const
    {
        QStyleOptionTab option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        option.text = m_tabs->tabText(index);
        option.position = QStyleOptionTab::Middle;
        return option;
    }

    // Caption width plus the style's tab spacing, then the style's own adjustment for a tab of
    // that text.
    QSize TabSize(int index) const
    {
        const QStyleOptionTab option = TabOption(index);
        const QFontMetrics metrics = fontMetrics();
        const int hspace = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
        const int vspace = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
        const QSize contents(metrics.horizontalAdvance(option.text) + hspace, metrics.height() + vspace);
        return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
    }

    // Rows filled in order; each row stretched to width.
    std::vector<std::pair<int, QRect>> Layout(int width) const
    {
        std::vector<std::vector<std::pair<int, QSize>>> rows(1);
        int used = 0;
        for (int i = 0; i < m_tabs->count(); ++i) {
            if (!m_tabs->isTabVisible(i))
                continue;
            const QSize size = TabSize(i);
            if (!rows.back().empty() && used + size.width() > width) {
                rows.emplace_back();
                used = 0;
            }
            rows.back().emplace_back(i, size);
            used += size.width();
        }
        // As on a multi-line tab control, the row of the current tab sits next to the page.
        const int current = m_tabs->currentIndex();
        // The last row is skipped, being next to the page already. Rows A, B, C with the current
        // tab in A become B, C, A.
        for (size_t r = 0; r + 1 < rows.size(); ++r) {
            const bool holdsCurrent = std::any_of(rows[r].begin(), rows[r].end(),
                                                  [current](const auto& entry) { return entry.first == current; });
            if (holdsCurrent) {
                std::rotate(rows.begin() + static_cast<std::ptrdiff_t>(r),
                            rows.begin() + static_cast<std::ptrdiff_t>(r) + 1, rows.end());
                break;
            }
        }
        std::vector<std::pair<int, QRect>> rects;
        int y = 0;
        for (const auto& row : rows) {
            if (row.empty())
                continue;
            int natural = 0;
            int height = 0;
            for (const auto& [index, size] : row) {
                natural += size.width();
                height = std::max(height, size.height());
            }
            // The last row keeps its natural widths unless it is the only one.
            const bool stretch = rows.size() > 1 && natural < width;
            int extra = stretch ? width - natural : 0;
            int x = 0;
            for (size_t k = 0; k < row.size(); ++k) {
                // Each tab gets the remaining extra divided by the tabs still to place, so the
                // remainder goes to the later ones: 10 spare pixels over three tabs give 3, 3 and
                // 4.
                const int share = stretch ? extra / static_cast<int>(row.size() - k) : 0;
                extra -= share;
                const int w = row[k].second.width() + share;
                rects.emplace_back(row[k].first, QRect(x, y, w, height));
                x += w;
            }
            // Each row is as tall as its tallest tab, and rows stack downwards from y 0.
            y += height;
        }
        return rects;
    }

    QTabWidget* m_tabs;
    // Pairs of tab index and rectangle, in painting order, from the latest layout.
    std::vector<std::pair<int, QRect>> m_rects;
};

TPageOption::TPageOption(QWidget* parent)
    : QWidget(parent)
{
    // Registers the resource the sample pictures load from; SamplePicture needs it.
    Q_INIT_RESOURCE(effects);

    // The dialogs are replaceable function objects; their handlers check for an empty one before
    // calling it.
    FontDialog = [](const QFont& initial, QWidget* owner) -> std::optional<QFont> {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, initial, owner, QStringLiteral("Font"));
        if (!ok)
            return std::nullopt;
        return chosen;
    };
    PictureDialog = RunPictureDialog;

    // Created before the tabs, because BuildEffectsTab hands PicShow to the preview view.
    m_picShow = std::make_unique<TPicShow>();
    PicShow = m_picShow.get();

    OptionPageControl = new QTabWidget(this);
    OptionPageControl->addTab(BuildGeneralTab(), QStringLiteral("General control"));
    OptionPageControl->addTab(BuildImageTab(), QStringLiteral("Image option"));
    OptionPageControl->addTab(BuildVideoTab(), QStringLiteral("Video clip"));
    OptionPageControl->addTab(BuildFlashTab(), QStringLiteral("Flash animation"));
    OptionPageControl->addTab(BuildMusicTab(), QStringLiteral("Background music"));
    OptionPageControl->addTab(BuildBackgroundTab(), QStringLiteral("Screen background"));
    OptionPageControl->addTab(BuildEffectsTab(), QStringLiteral("Image effects"));
    // Built after every tab was added.
    m_tabRows = new TTabRows(OptionPageControl);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabRows);
    layout->addWidget(OptionPageControl, 1);

    // Also sets the font dialog's starting font; no Changed is emitted.
    SetCaptionFont(TCaptionFont{});

    // Controls whose only handler is the shared change handler of the window.
    for (QCheckBox* box :
         {chDisableMouse, chDisableKeyPress, chImageEnlargeFit, chImageTile, chImageRandomPosition,
          chMovieRandomPosition, chMovieMute, chFlashRandomPosition, chFlashAllowMouse, chAutoFlip, chMusicMute})
        connect(box, &QCheckBox::toggled, this, &TPageOption::Changed);
    for (TRadioGroup* group : {cbMediaPlayOrder, cbMusicPlayOrder, cbEffectPlayOrder})
        connect(group, &TRadioGroup::Changed, this, &TPageOption::Changed);
    for (QComboBox* combo : {cbCaptionLocation, cbMovieDisplaySize, cbFlashDisplaySize})
        connect(combo, &QComboBox::currentIndexChanged, this, &TPageOption::Changed);

    connect(sbtnCaptionFont, &QPushButton::clicked, this, &TPageOption::sbtnCaptionFontClick);
    connect(spinImageInterval, &QSlider::valueChanged, this, &TPageOption::spinImageIntervalChange);
    connect(spinMusicInterval, &QSlider::valueChanged, this, &TPageOption::spinMusicIntervalChange);
    connect(chMusicRandomOne, &QCheckBox::toggled, this, &TPageOption::chMusicRandomOneClick);

    // The kinds match the Tag properties set on the three buttons.
    connect(rbtnSolidColor, &QRadioButton::clicked, this, [this] { rbtnSolidColorClick(0); });
    connect(rbtnGradient, &QRadioButton::clicked, this, [this] { rbtnSolidColorClick(1); });
    connect(rbtnImage, &QRadioButton::clicked, this, [this] { rbtnSolidColorClick(2); });
    connect(pkBackgroundSolidColor, &TColorPickerButton::Changed, this, &TPageOption::pkBackgroundSolidColorChange);
    connect(pkBackgroundBeginColor, &TColorPickerButton::Changed, this, &TPageOption::pkBackgroundBeginColorChange);
    connect(pkBackgroundEndColor, &TColorPickerButton::Changed, this, &TPageOption::pkBackgroundEndColorChange);
    connect(cbBackgroundGradientDirection, &QComboBox::currentIndexChanged, this,
            &TPageOption::cbBackgroundGradientDirectionChange);
    connect(cbBackgroundImageFillType, &QComboBox::currentIndexChanged, this,
            &TPageOption::cbBackgroundImageFillTypeChange);
    connect(sbtnBackgroundLoadImage, &QPushButton::clicked, this, &TPageOption::sbtnBackgroundLoadImageClick);
    connect(pboxPreview, &TPaintBox::Paint, this, &TPageOption::pboxPreviewPaint);

    connect(EffectTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { EffectTreeChange(current); });
    connect(EffectTree, &TCheckTreeView::Clicked, this, &TPageOption::EffectTreeClick);
    connect(EffectTree, &TCheckTreeView::CheckChanging, this, &TPageOption::EffectTreeCheckChanging);
    connect(EffectTree, &TCheckTreeView::CheckChanged, this, &TPageOption::EffectTreeCheckChanged);
    connect(PicShowPreview, &TPicShowView::clicked, this, &TPageOption::PicShowPreviewClick);
    connect(spinEffectDelay, &QSlider::valueChanged, this, &TPageOption::spinEffectDelayChange);
    connect(sbtnSelectAll, &QPushButton::clicked, this, &TPageOption::sbtnSelectAllClick);
    connect(sbtnClearAll, &QPushButton::clicked, this, &TPageOption::sbtnClearAllClick);

    // Runs last: it needs the effect tree, the delay slider and PicShow.
    BuildEffectTree();
}

TPageOption::~TPageOption()
{
    // The tab rows follow OptionPageControl's signals; they go before the tab control does.
    delete m_tabRows;
    m_tabRows = nullptr;
    // The running transition hands frames to the view; end it before the view goes.
    if (m_picShow && m_picShow->Busy())
        m_picShow->Stop();
}

QWidget* TPageOption::BuildGeneralTab()
{
    auto* tab = new QWidget;
    chDisableMouse = new QCheckBox(QStringLiteral("Disable mouse move/click to restore screen"), tab);
    chDisableKeyPress = new QCheckBox(QStringLiteral("Disable key press to restore screen"), tab);
    cbMediaPlayOrder = new TRadioGroup(QStringLiteral("Media play order:"), RepeatRandom(), 2, tab);
    cbMediaPlayOrder->SetItemIndex(0);
    cbCaptionLocation = DropDownList({QStringLiteral("None"), QStringLiteral("Top Left"), QStringLiteral("Top Middle"),
                                      QStringLiteral("Top Right"), QStringLiteral("Bottom Left"),
                                      QStringLiteral("Bottom Middle"), QStringLiteral("Bottom Right")},
                                     tab);
    sbtnCaptionFont = new QPushButton(QStringLiteral("Caption Font..."), tab);
    sbtnCaptionFont->setAutoDefault(false);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(chDisableMouse);
    layout->addWidget(chDisableKeyPress);
    layout->addSpacing(6);
    cbMediaPlayOrder->setMaximumWidth(300);
    layout->addWidget(cbMediaPlayOrder);
    layout->addSpacing(6);
    // Labelled returns label, list and stretch. Inserting the spacing at 2 and the button at 3
    // places both after the list but before the stretch.
    QHBoxLayout* caption = Labelled(QStringLiteral("Caption location:"), cbCaptionLocation, tab);
    caption->insertSpacing(2, 12);
    caption->insertWidget(3, sbtnCaptionFont);
    layout->addLayout(caption);
    layout->addStretch(1);
    return tab;
}

QWidget* TPageOption::BuildImageTab()
{
    auto* tab = new QWidget;
    Label8 = new QLabel(QStringLiteral("Display interval time (5 sec.):"), tab);
    // Starts at 5 to match the label's "(5 sec.)". spinImageIntervalChange rewrites the label once
    // the value changes.
    spinImageInterval = TrackBar(1, 60, 5, tab);
    chImageEnlargeFit = new QCheckBox(QStringLiteral("Enlarge fit to current screen size"), tab);
    chImageTile = new QCheckBox(QStringLiteral("Tile to current screen area"), tab);
    chImageRandomPosition = new QCheckBox(QStringLiteral("Display random position on screen"), tab);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(Label8);
    spinImageInterval->setMaximumWidth(300);
    layout->addWidget(spinImageInterval);
    layout->addSpacing(8);
    layout->addWidget(chImageEnlargeFit);
    layout->addWidget(chImageTile);
    layout->addWidget(chImageRandomPosition);
    layout->addStretch(1);
    return tab;
}

QWidget* TPageOption::BuildVideoTab()
{
    auto* tab = new QWidget;
    cbMovieDisplaySize = DropDownList(DisplaySizes(), tab);
    chMovieRandomPosition = new QCheckBox(QStringLiteral("Display random position on screen"), tab);
    chMovieMute = new QCheckBox(QStringLiteral("Mute sound"), tab);

    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(Labelled(QStringLiteral("Display size:"), cbMovieDisplaySize, tab));
    layout->addSpacing(6);
    layout->addWidget(chMovieRandomPosition);
    layout->addWidget(chMovieMute);
    layout->addStretch(1);
    return tab;
}

QWidget* TPageOption::BuildFlashTab()
{
    auto* tab = new QWidget;
    cbFlashDisplaySize = DropDownList(DisplaySizes(), tab);
    chFlashRandomPosition = new QCheckBox(QStringLiteral("Display random position on screen"), tab);
    chFlashAllowMouse = new QCheckBox(QStringLiteral("Allow mouse click"), tab);
    chAutoFlip = new QCheckBox(QStringLiteral("Auto filp to next flash animation"), tab);

    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(Labelled(QStringLiteral("Display size:"), cbFlashDisplaySize, tab));
    layout->addSpacing(6);
    layout->addWidget(chFlashRandomPosition);
    layout->addWidget(chFlashAllowMouse);
    layout->addWidget(chAutoFlip);
    layout->addStretch(1);
    return tab;
}

QWidget* TPageOption::BuildMusicTab()
{
    auto* tab = new QWidget;
    chMusicRandomOne = new QCheckBox(QStringLiteral("Select one music randomly"), tab);
    cbMusicPlayOrder = new TRadioGroup(QStringLiteral("Play order:"), RepeatRandom(), 2, tab);
    cbMusicPlayOrder->SetItemIndex(0);
    Label12 = new QLabel(QStringLiteral("Play interval time (5 sec.):"), tab);
    spinMusicInterval = TrackBar(1, 60, 5, tab);
    chMusicMute = new QCheckBox(QStringLiteral("Mute sound"), tab);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(chMusicRandomOne);
    cbMusicPlayOrder->setMaximumWidth(300);
    layout->addWidget(cbMusicPlayOrder);
    layout->addSpacing(6);
    layout->addWidget(Label12);
    spinMusicInterval->setMaximumWidth(300);
    layout->addWidget(spinMusicInterval);
    layout->addSpacing(6);
    layout->addWidget(chMusicMute);
    layout->addStretch(1);
    return tab;
}

QWidget* TPageOption::BuildBackgroundTab()
{
    auto* tab = new QWidget;
    rbtnSolidColor = new QRadioButton(QStringLiteral("Solid color"), tab);
    // The Tag values equal the kinds the three click lambdas pass to rbtnSolidColorClick.
    rbtnSolidColor->setProperty("Tag", 0);
    rbtnSolidColor->setChecked(true);
    pkBackgroundSolidColor = new TColorPickerButton(tab);
    pkBackgroundSolidColor->setToolTip(QStringLiteral("Select solid color"));
    chBackgroundRandomColor = new QCheckBox(tab);
    // Hidden, yet its enabled state still follows the solid-color choice.
    chBackgroundRandomColor->setVisible(false);

    rbtnGradient = new QRadioButton(QStringLiteral("Gradient"), tab);
    rbtnGradient->setProperty("Tag", 1);
    pkBackgroundBeginColor = new TColorPickerButton(tab);
    pkBackgroundBeginColor->setToolTip(QStringLiteral("Select from color"));
    pkBackgroundBeginColor->SetSelectionColor(0xFFFFFF);
    pkBackgroundEndColor = new TColorPickerButton(tab);
    pkBackgroundEndColor->setToolTip(QStringLiteral("Select to color"));
    cbBackgroundGradientDirection = DropDownList({QStringLiteral("Left to Right"), QStringLiteral("Right to Left"),
                                                  QStringLiteral("Top to Bottom"), QStringLiteral("Bottom to Top")},
                                                 tab);

    rbtnImage = new QRadioButton(QStringLiteral("Image background"), tab);
    rbtnImage->setProperty("Tag", 2);
    sbtnBackgroundLoadImage = new QPushButton(QStringLiteral("Load Image..."), tab);
    sbtnBackgroundLoadImage->setAutoDefault(false);
    cbBackgroundImageFillType = DropDownList(
        {QStringLiteral("Stretch full screen"), QStringLiteral("Screen center"), QStringLiteral("Tile full screen")},
        tab);

    // The TBackground draws into the paint box's canvas at the same 153×113 size. OnRedrawn
    // schedules a repaint of the box.
    pboxPreview = new TPaintBox(153, 113, tab);
    m_background = std::make_unique<TBackground>(&pboxPreview->Canvas(), 153, 113);
    Background = m_background.get();
    Background->OnRedrawn = [this] { pboxPreview->update(); };

    auto* choices = new QGridLayout;
    // Column 0 is an indent: the radio buttons span both columns, and each choice's controls sit
    // in column 1 beneath them.
    choices->setColumnMinimumWidth(0, 16);
    choices->setHorizontalSpacing(6);
    choices->setVerticalSpacing(4);
    choices->addWidget(rbtnSolidColor, 0, 0, 1, 2);
    auto* solidRow = new QHBoxLayout;
    solidRow->addWidget(pkBackgroundSolidColor);
    solidRow->addWidget(chBackgroundRandomColor);
    solidRow->addStretch(1);
    choices->addLayout(solidRow, 1, 1);
    choices->setRowMinimumHeight(2, 6);
    choices->addWidget(rbtnGradient, 3, 0, 1, 2);
    auto* gradientRow = new QHBoxLayout;
    gradientRow->setSpacing(8);
    gradientRow->addWidget(pkBackgroundBeginColor);
    gradientRow->addWidget(pkBackgroundEndColor);
    gradientRow->addWidget(cbBackgroundGradientDirection);
    gradientRow->addStretch(1);
    choices->addLayout(gradientRow, 4, 1);
    choices->setRowMinimumHeight(5, 6);
    choices->addWidget(rbtnImage, 6, 0, 1, 2);
    auto* imageRow = new QHBoxLayout;
    imageRow->setSpacing(8);
    imageRow->addWidget(sbtnBackgroundLoadImage);
    imageRow->addWidget(cbBackgroundImageFillType);
    imageRow->addStretch(1);
    choices->addLayout(imageRow, 7, 1);
    choices->setRowStretch(8, 1);

    auto* previewColumn = new QVBoxLayout;
    previewColumn->addWidget(pboxPreview);
    previewColumn->addStretch(1);

    auto* layout = new QHBoxLayout(tab);
    layout->addLayout(choices, 1);
    layout->addSpacing(8);
    layout->addLayout(previewColumn);

    // The form starts with "Solid color" chosen: its controls enabled, the others not.
    const int kind = 0;
    pkBackgroundSolidColor->setEnabled(kind == 0);
    chBackgroundRandomColor->setEnabled(kind == 0);
    pkBackgroundBeginColor->setEnabled(kind == 1);
    pkBackgroundEndColor->setEnabled(kind == 1);
    cbBackgroundGradientDirection->setEnabled(kind == 1);
    sbtnBackgroundLoadImage->setEnabled(kind == 2);
    cbBackgroundImageFillType->setEnabled(kind == 2);
    Background->SetMode(kind);
    return tab;
}

QWidget* TPageOption::BuildEffectsTab()
{
    auto* tab = new QWidget;
    EffectTree = new TCheckTreeView(tab);
    // PicShow must already exist; the view is handed that pointer.
    PicShowPreview = new TPicShowView(PicShow, tab);
    auto* delayLabel = new QLabel(QStringLiteral("Interval:"), tab);
    spinEffectDelay = TrackBar(1, 1000, 40, tab);
    delayLabel->setBuddy(spinEffectDelay);
    cbEffectPlayOrder = new TRadioGroup(QStringLiteral("Play order:"), RepeatRandom(), 2, tab);
    cbEffectPlayOrder->SetItemIndex(0);
    sbtnSelectAll = new QPushButton(QStringLiteral("Select all effects"), tab);
    sbtnSelectAll->setAutoDefault(false);
    sbtnClearAll = new QPushButton(QStringLiteral("Clear all effects"), tab);
    sbtnClearAll->setAutoDefault(false);

    auto* side = new QVBoxLayout;
    side->addWidget(PicShowPreview, 0, Qt::AlignHCenter);
    side->addSpacing(4);
    side->addWidget(delayLabel);
    side->addWidget(spinEffectDelay);
    side->addWidget(cbEffectPlayOrder);
    side->addStretch(1);
    side->addWidget(sbtnSelectAll);
    side->addWidget(sbtnClearAll);

    auto* sideBox = new QWidget(tab);
    sideBox->setLayout(side);
    side->setContentsMargins(0, 0, 0, 0);
    sideBox->setFixedWidth(TPicShowView::ViewWidth + 44);  // room for the two-column play order

    auto* layout = new QHBoxLayout(tab);
    layout->addWidget(EffectTree, 1);
    layout->addWidget(sideBox);
    return tab;
}

void TPageOption::BuildEffectTree()
{
    // Cleared while nodes are added, so current-item changes during the build do not reach
    // EffectTreeChange.
    m_effectTreeChangeAttached = false;
    QTreeWidgetItem* group = nullptr;
    for (int row = 0; row < static_cast<int>(EffectNodes.size()); ++row) {
        const TEffectNode& entry = EffectNodes[static_cast<size_t>(row)];
        const QString caption = QString::fromLatin1(entry.Caption);
        // A row with effect -1 starts a new top-level group; every other row becomes a child of
        // the latest group. A row ahead of any group becomes top-level and serves as the group.
        if (entry.Effect == -1 || group == nullptr)
            group = EffectTree->AddNode(nullptr, caption, entry.Effect, row);
        else
            EffectTree->AddNode(group, caption, entry.Effect, row);
    }
    m_effectTreeChangeAttached = true;

    // Starts the preview with effect 1 on picture A, at the slider's delay.
    PicShow->SetDelay(spinEffectDelay->value());
    PicShow->SetStyle(1);
    PicShow->SetPicture(SamplePicture(QLatin1Char('A')));
    PicShow->Execute();
}

QImage TPageOption::SamplePicture(QChar name)
{
    // A name with no such picture in the resource gives a null image.
    return QImage(QStringLiteral(":/effects/%1.png").arg(name));
}

// ---- Caption font ----

TCaptionFont TPageOption::CaptionFont() const
{
    return m_captionFont;
}

void TPageOption::SetCaptionFont(const TCaptionFont& font)
{
    m_captionFont = font;
    // The dialog's starting font is kept in step with the stored caption font.
    m_fontDlgFont = QFontFromCaptionFont(font);
}

void TPageOption::sbtnCaptionFontClick()
{
    if (!FontDialog)
        return;
    const std::optional<QFont> chosen = FontDialog(m_fontDlgFont, this);
    if (!chosen)
        return;
    QFont font = *chosen;
    // A font sized in pixels reports a point size of -1 or less; the previous stored size is then
    // kept, clamped to 1–255.
    const int points = font.pointSize() > 0 ? font.pointSize() : m_captionFont.Size;
    font.setPointSize(std::clamp(points, CaptionFontMinSize, CaptionFontMaxSize));
    m_fontDlgFont = font;
    // Colour and character set are not choices of the dialog; they stay as they were.
    m_captionFont.Name = font.family();
    m_captionFont.Size = font.pointSize();
    m_captionFont.Style = static_cast<quint8>((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) |
                                              (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0));
    emit Changed();
}

// ---- Intervals and music ----

void TPageOption::spinImageIntervalChange()
{
    Label8->setText(QStringLiteral("Display interval time (%1 sec.):").arg(spinImageInterval->value()));
    emit Changed();
}

void TPageOption::spinMusicIntervalChange()
{
    Label12->setText(QStringLiteral("Play interval time (%1 sec.):").arg(spinMusicInterval->value()));
    emit Changed();
}

void TPageOption::chMusicRandomOneClick()
{
    emit Changed();
    // While one random music is chosen, the play order has no meaning and is disabled.
    cbMusicPlayOrder->setEnabled(!chMusicRandomOne->isChecked());
}

// ---- Screen background ----

void TPageOption::rbtnSolidColorClick(int kind)
{
    // Kinds 0, 1 and 2 enable the controls of one choice. Any other value disables them all and is
    // passed to SetMode as it is.
    chBackgroundRandomColor->setEnabled(kind == 0);
    pkBackgroundSolidColor->setEnabled(kind == 0);
    pkBackgroundBeginColor->setEnabled(kind == 1);
    pkBackgroundEndColor->setEnabled(kind == 1);
    cbBackgroundGradientDirection->setEnabled(kind == 1);
    sbtnBackgroundLoadImage->setEnabled(kind == 2);
    cbBackgroundImageFillType->setEnabled(kind == 2);
    Background->SetMode(kind);
    emit Changed();
}

void TPageOption::SelectBackgroundChoice(int mode)
{
    QRadioButton* button = nullptr;
    switch (mode) {
    case 0:
        button = rbtnSolidColor;
        break;
    case 1:
        button = rbtnGradient;
        break;
    case 2:
        button = rbtnImage;
        break;
    default:
        // Modes other than 0–2 are ignored.
        return;
    }
    // Calling the handler here is needed: setChecked does not emit clicked, so the click lambdas
    // do not run.
    rbtnSolidColorClick(mode);
    button->setChecked(true);
}

void TPageOption::pkBackgroundSolidColorChange()
{
    Background->SetSolidColor(pkBackgroundSolidColor->SelectionColor());
    emit Changed();
}

void TPageOption::pkBackgroundBeginColorChange()
{
    Background->SetBeginColor(pkBackgroundBeginColor->SelectionColor());
    emit Changed();
}

void TPageOption::pkBackgroundEndColorChange()
{
    Background->SetEndColor(pkBackgroundEndColor->SelectionColor());
    emit Changed();
}

void TPageOption::cbBackgroundGradientDirectionChange()
{
    const int index = cbBackgroundGradientDirection->currentIndex();
    // An empty or cleared list reports index -1; it is ignored and emits nothing.
    if (index == -1)
        return;
    Background->SetDirection(index);
    emit Changed();
}

void TPageOption::cbBackgroundImageFillTypeChange()
{
    const int index = cbBackgroundImageFillType->currentIndex();
    if (index == -1)
        return;
    Background->SetFillType(index);
    emit Changed();
}

void TPageOption::sbtnBackgroundLoadImageClick()
{
    const QString file = PictureDialog ? PictureDialog(LastBackgroundFolder, Background->ImageFile(), this) : QString();
    // An empty result means the dialog was cancelled or is absent; nothing changes.
    if (file.isEmpty())
        return;
    LastBackgroundFolder = QFileInfo(file).absolutePath();
    Background->SetImageFile(file);
    emit Changed();
}

void TPageOption::pboxPreviewPaint()
{
    QString error;
    if (Background->Draw(&error)) {
        // A good draw clears the remembered error, so the same error is reported again after a
        // later failure.
        m_lastDrawError.clear();
        return;
    }
    // A picture that cannot be decoded paints black; say why once, after this paint.
    if (error == m_lastDrawError)
        return;
    m_lastDrawError = error;
    // Queued so the message is handled after the paint event returns, not from inside it.
    QMetaObject::invokeMethod(
        this, [this, error] { emit Message(error); }, Qt::QueuedConnection);
}

// ---- Tab visibility ----

void TPageOption::UpdateOptionTabs(bool hasImage, bool hasMovie, bool hasFlash, int musicCount)
{
    // General and background are always shown. The effects tab follows the images, since the
    // effects apply only to them.
    OptionPageControl->setTabVisible(TabGeneral, true);
    OptionPageControl->setTabVisible(TabImage, hasImage);
    OptionPageControl->setTabVisible(TabVideo, hasMovie);
    OptionPageControl->setTabVisible(TabFlash, hasFlash);
    OptionPageControl->setTabVisible(TabMusic, musicCount > 0);
    OptionPageControl->setTabVisible(TabBackground, true);
    OptionPageControl->setTabVisible(TabEffects, hasImage);
    // Visibility changes alter the rows, so the tab rows are laid out again.
    m_tabRows->Relayout();
}

// ---- Effects ----

void TPageOption::EffectTreeChange(QTreeWidgetItem* node)
{
    if (!m_effectTreeChangeAttached || node == nullptr)
        return;
    const int effect = TCheckTreeView::ImageIndex(node);
    // Only positive effect indexes change the preview; group nodes, which carry -1, and 0 leave it
    // as it is.
    if (effect > 0)
        PicShow->SetStyle(effect);
}

void TPageOption::EffectTreeClick(const QPoint& viewportPos)
{
    QTreeWidgetItem* node = EffectTree->currentItem();
    if (node == nullptr || !node->isSelected())
        return;
    // Clicks on a check box, on a node that is not selected or on a group node start no preview.
    if (EffectTree->IsOnCheckBox(viewportPos))
        return;
    if (TCheckTreeView::ImageIndex(node) == -1)
        return;
    StartPreview(m_nextPicture);
    // Alternates pictures A and B, so each preview moves to the picture not shown last.
    m_nextPicture = m_nextPicture == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
}

void TPageOption::StartPreview(QChar picture)
{
    // A running transition is stopped before the next one starts.
    if (PicShow->Busy())
        PicShow->Stop();
    PicShow->SetPicture(SamplePicture(picture));
    PicShow->Execute();
}

void TPageOption::PicShowPreviewClick()
{
    // The cursor's position is mapped into the tree's viewport, so clicking the preview replays
    // the current node as a tree click would.
    EffectTreeClick(EffectTree->viewport()->mapFromGlobal(QCursor::pos()));
}

void TPageOption::EffectTreeCheckChanging(QTreeWidgetItem*, bool* canCheck)
{
    if (canCheck != nullptr)
        *canCheck = true;
}

void TPageOption::EffectTreeCheckChanged(QTreeWidgetItem* node)
{
    if (node == nullptr)
        return;
    const int effect = TCheckTreeView::ImageIndex(node);
    // A group check can change many effects, so it always reports a change.
    if (effect == -1) {
        emit Changed();
        return;
    }
    std::array<qint32, MaxEffects> stored{};
    qint32 count = 0;
    if (m_project != nullptr)
        m_project->GetEffects(stored, count);
    // The stored count is clamped to 0–MaxEffects before searching. With no project the stored
    // list is empty: checking an effect reports a change, unchecking it does not.
    const bool inStored = std::find(stored.begin(), stored.begin() + std::clamp(count, 0, MaxEffects), effect) !=
        stored.begin() + std::clamp(count, 0, MaxEffects);
    if (EffectTree->IsChecked(node) != inStored)
        emit Changed();
}

void TPageOption::SetAllChecked(bool checked)
{
    // The previous flag value is restored afterwards, so a caller that had already cleared it
    // keeps it cleared.
    const bool attached = m_effectTreeChangeAttached;
    m_effectTreeChangeAttached = false;
    for (int position = 0; position < EffectTree->NodeCount(); ++position)
        EffectTree->SetChecked(position, checked);
    m_effectTreeChangeAttached = attached;
}

void TPageOption::sbtnSelectAllClick()
{
    SetAllChecked(true);
    emit Changed();
}

void TPageOption::sbtnClearAllClick()
{
    SetAllChecked(false);
    emit Changed();
}

void TPageOption::spinEffectDelayChange()
{
    PicShow->SetDelay(spinEffectDelay->value());
    emit Changed();
}

void TPageOption::CollectEffects(TScreenSaverFile& project) const
{
    std::array<qint32, MaxEffects> effects{};
    qint32 count = 0;
    // Nodes are walked in position order. Only nodes with a parent count, so groups and top-level
    // rows never reach the project. Collection stops at MaxEffects.
    for (int position = 0; position < EffectTree->NodeCount() && count < MaxEffects; ++position) {
        const QTreeWidgetItem* node = EffectTree->NodeAt(position);
        if (node->parent() != nullptr && EffectTree->Checked(position))
            effects[static_cast<size_t>(count++)] = TCheckTreeView::ImageIndex(node);
    }
    project.SetEffects(effects.data(), count);
}

void TPageOption::MatchEffects(const TScreenSaverFile& project)
{
    // Starts from all unchecked, so an effect not in the project stays unchecked.
    SetAllChecked(false);
    std::array<qint32, MaxEffects> stored{};
    qint32 n = 0;
    project.GetEffects(stored, n);
    n = std::clamp(n, 0, MaxEffects);

    const bool attached = m_effectTreeChangeAttached;
    m_effectTreeChangeAttached = false;
    int j = 0;  // next stored entry
    int g = 0;  // row of the current group
    int c = 0;  // checked effects seen in the current group
    // Tree position r is read as EffectNodes row r, the order BuildEffectTree added them in.
    const int rows = std::min(EffectTree->NodeCount(), static_cast<int>(EffectNodes.size()));
    for (int r = 0; r < rows; ++r) {
        const int effect = EffectNodes[static_cast<size_t>(r)].Effect;
        // At each group row the previous group is checked only if one of its children matched,
        // then the counting restarts at this group.
        if (effect == -1) {
            EffectTree->SetChecked(g, false);
            if (c > 0) {
                EffectTree->SetChecked(g, true);
                c = 0;
            }
            g = r;
        } else if (j < n && effect == stored[static_cast<size_t>(j)]) {
            EffectTree->SetChecked(r, true);
            ++j;
            ++c;
        } else {
            EffectTree->SetChecked(r, false);
        }
    }
    // The last group has no group row after it, so it is settled here.
    if (c > 0)
        EffectTree->SetChecked(g, true);
    m_effectTreeChangeAttached = attached;
}
