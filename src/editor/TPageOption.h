#pragma once
// The "Option" page of the main window: play options, screen background and the
// transition effects of a project, in the tab control OptionPageControl.
//
// Controls are public and named as the form names them. Kinds: check boxes QCheckBox
// (isChecked/setChecked), radio groups TRadioGroup (ItemIndex/SetItemIndex), drop-down
// lists QComboBox (currentIndex/setCurrentIndex), track bars QSlider (value/setValue).
// Every change a control makes emits Changed(), which the window turns into
// UpdateSummary(true).

#include "model/TScreenSaverFile.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTreeWidgetItem;
class TBackground;
class TCheckTreeView;
class TColorPickerButton;
class TPaintBox;
class TPicShow;
class TPicShowView;
class TRadioGroup;
class TTabRows;

// Folder the background picture dialog opened last; empty at start-up, never saved.
extern QString LastBackgroundFolder;

class TPageOption : public QWidget {
    Q_OBJECT
public:
    // Tab indexes of OptionPageControl.
    enum Tab {
        TabGeneral = 0,
        TabImage = 1,
        TabVideo = 2,
        TabFlash = 3,
        TabMusic = 4,
        TabBackground = 5,
        TabEffects = 6,
    };

    explicit TPageOption(QWidget* parent = nullptr);
    ~TPageOption() override;

    // The project whose stored effects a check box click is compared with (may be null).
    void SetProject(const TScreenSaverFile* current) { m_project = current; }

    // Caption font chosen with "Caption Font...".
    TCaptionFont CaptionFont() const;
    void SetCaptionFont(const TCaptionFont& font);
    QFont CaptionQFont() const { return m_fontDlgFont; }

    // Tree to project: checked leaves in row order become Effects/EffectCount.
    void CollectEffects(TScreenSaverFile& project) const;
    // Project to tree: clears every check, then one forward pass over the rows. Emits nothing.
    void MatchEffects(const TScreenSaverFile& project);
    // Runs the background choice for a kind (0 solid, 1 gradient, 2 image) and checks its
    // radio button; any other kind leaves the buttons as they are.
    void SelectBackgroundChoice(int mode);
    // Shows the tabs that the project's lists call for (when the page is entered).
    void UpdateOptionTabs(bool hasImage, bool hasMovie, bool hasFlash, int musicCount);

    // Name of the sample picture the next preview click loads: 'A' or 'B'.
    QChar NextPicture() const { return m_nextPicture; }
    // The sample picture "A" or "B".
    static QImage SamplePicture(QChar name);

    // Dialog hooks; tests replace them. Each returns nothing on Cancel.
    std::function<std::optional<QFont>(const QFont& initial, QWidget* parent)> FontDialog;
    // Picture file dialog: starts in folder with fileName preselected.
    std::function<QString(const QString& folder, const QString& fileName, QWidget* parent)> PictureDialog;

    QTabWidget* OptionPageControl;

    // "General control"
    QCheckBox* chDisableMouse;
    QCheckBox* chDisableKeyPress;
    TRadioGroup* cbMediaPlayOrder;
    QComboBox* cbCaptionLocation;
    QPushButton* sbtnCaptionFont;

    // "Image option"
    QLabel* Label8;
    QSlider* spinImageInterval;
    QCheckBox* chImageEnlargeFit;
    QCheckBox* chImageTile;
    QCheckBox* chImageRandomPosition;

    // "Video clip"
    QComboBox* cbMovieDisplaySize;
    QCheckBox* chMovieRandomPosition;
    QCheckBox* chMovieMute;

    // "Flash animation"
    QComboBox* cbFlashDisplaySize;
    QCheckBox* chFlashRandomPosition;
    QCheckBox* chFlashAllowMouse;
    QCheckBox* chAutoFlip;

    // "Background music"
    QCheckBox* chMusicRandomOne;
    TRadioGroup* cbMusicPlayOrder;
    QLabel* Label12;
    QSlider* spinMusicInterval;
    QCheckBox* chMusicMute;

    // "Screen background"
    QRadioButton* rbtnSolidColor;
    TColorPickerButton* pkBackgroundSolidColor;
    QCheckBox* chBackgroundRandomColor;
    QRadioButton* rbtnGradient;
    TColorPickerButton* pkBackgroundBeginColor;
    TColorPickerButton* pkBackgroundEndColor;
    QComboBox* cbBackgroundGradientDirection;
    QRadioButton* rbtnImage;
    QPushButton* sbtnBackgroundLoadImage;
    QComboBox* cbBackgroundImageFillType;
    TPaintBox* pboxPreview;
    // The background renderer of the window, drawing on pboxPreview's canvas.
    TBackground* Background;

    // "Image effects"
    TCheckTreeView* EffectTree;
    TPicShow* PicShow;
    TPicShowView* PicShowPreview;
    QSlider* spinEffectDelay;
    TRadioGroup* cbEffectPlayOrder;
    QPushButton* sbtnSelectAll;
    QPushButton* sbtnClearAll;

public slots:
    void sbtnCaptionFontClick();
    void spinImageIntervalChange();
    void spinMusicIntervalChange();
    void chMusicRandomOneClick();
    // Shared by the three background radio buttons; kind is the sender's Tag.
    void rbtnSolidColorClick(int kind);
    void pkBackgroundSolidColorChange();
    void pkBackgroundBeginColorChange();
    void pkBackgroundEndColorChange();
    void cbBackgroundGradientDirectionChange();
    void cbBackgroundImageFillTypeChange();
    void sbtnBackgroundLoadImageClick();
    void pboxPreviewPaint();
    void EffectTreeChange(QTreeWidgetItem* node);
    // A click in the tree at viewportPos (tree viewport coordinates).
    void EffectTreeClick(const QPoint& viewportPos);
    void PicShowPreviewClick();
    void EffectTreeCheckChanging(QTreeWidgetItem* node, bool* canCheck);
    void EffectTreeCheckChanged(QTreeWidgetItem* node);
    void sbtnSelectAllClick();
    void sbtnClearAllClick();
    void spinEffectDelayChange();

signals:
    // A control changed the form: UpdateSummary with Modified = true.
    void Changed();
    // Text for the window's message box (an error the user should see).
    void Message(const QString& text);

private:
    QWidget* BuildGeneralTab();
    QWidget* BuildImageTab();
    QWidget* BuildVideoTab();
    QWidget* BuildFlashTab();
    QWidget* BuildMusicTab();
    QWidget* BuildBackgroundTab();
    QWidget* BuildEffectsTab();
    void BuildEffectTree();
    void SetAllChecked(bool checked);
    void StartPreview(QChar picture);

    const TScreenSaverFile* m_project = nullptr;
    QFont m_fontDlgFont;
    TCaptionFont m_captionFont;
    QChar m_nextPicture = QLatin1Char('B');
    bool m_effectTreeChangeAttached = true;
    QString m_lastDrawError;
    TTabRows* m_tabRows = nullptr;
    std::unique_ptr<TBackground> m_background;
    std::unique_ptr<TPicShow> m_picShow;
};
