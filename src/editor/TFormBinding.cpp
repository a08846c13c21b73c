// Copies between the editor form and a project record, row by row in the binding order.

#include "editor/TFormBinding.h"
#include "controls/TColorPickerButton.h"
#include "controls/TRadioGroup.h"
#include "editor/TFormMain.h"
#include "editor/TPageOption.h"
#include "editor/TPagePublisher.h"
#include "editor/TPageSettings.h"
#include "media/TBackground.h"
#include "model/TScreenSaverFile.h"
#include "system/UnitGlobe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>

// Empty text stores as an empty string, not as a lone CR LF.
QString MemoToLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Splitting on LF leaves an empty last item when the text ends with a line break. That item is
    // dropped so that "a\n" and "a" both store as "a\r\n". A lone "\n" stores as a single "\r\n".
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    QString stored;
    for (const QString& line : lines)
        stored += line + QStringLiteral("\r\n");
    return stored;
}

// Reverses MemoToLines and also accepts texts that use bare CR as the line break.
QString LinesToMemo(const QString& stored)
{
    QString text = stored;
    // CR LF has to be replaced before bare CR. Otherwise each CR LF would turn into two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only one trailing break is removed. For example, "a\r\n\r\n" becomes "a\n".
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

quint8 ItemToByte(int itemIndex)
{
    // Any negative index, not just -1, is stored as 255. Indexes from 0 to 254 are stored
    // unchanged.
    return static_cast<quint8>(itemIndex < 0 ? 255 : itemIndex);
}

// Reads every control into Project, publisher fields first, then options, background, effects and
// settings. The radio groups (ItemIndex) and the combo boxes (currentIndex) both go through
// ItemToByte, so an empty choice is stored as 255.
void TFormMain::FormToProject(TScreenSaverFile& Project)
{
    TPageOption& option = *PageOption;
    TPageSettings& settings = *PageSettings;

    Project.Title = PagePublisher->EditTitle->text();
    Project.AuthorName = PagePublisher->EditAuthorName->text();
    Project.Copyright = PagePublisher->EditCopyright->text();
    Project.WebSite = PagePublisher->EditWebSite->text();
    Project.EMail = PagePublisher->EditEMail->text();
    Project.CaptionFont = option.CaptionFont();
    Project.DisableMouse = option.chDisableMouse->isChecked();
    Project.MediaPlayOrder = ItemToByte(option.cbMediaPlayOrder->ItemIndex());
    Project.CaptionLocation = ItemToByte(option.cbCaptionLocation->currentIndex());
    Project.DisableKeyPress = option.chDisableKeyPress->isChecked();
    Project.ImageInterval = option.spinImageInterval->value();
    Project.ImageEnlargeFit = option.chImageEnlargeFit->isChecked();
    Project.ImageTile = option.chImageTile->isChecked();
    Project.ImageRandomPosition = option.chImageRandomPosition->isChecked();
    Project.MovieDisplaySize = ItemToByte(option.cbMovieDisplaySize->currentIndex());
    Project.MovieRandomPosition = option.chMovieRandomPosition->isChecked();
    Project.MovieMute = option.chMovieMute->isChecked();
    Project.FlashDisplaySize = ItemToByte(option.cbFlashDisplaySize->currentIndex());
    Project.FlashRandomPosition = option.chFlashRandomPosition->isChecked();
    Project.FlashAllowMouse = option.chFlashAllowMouse->isChecked();
    Project.AutoFlip = option.chAutoFlip->isChecked();
    Project.MusicRandomOne = option.chMusicRandomOne->isChecked();
    Project.MusicPlayOrder = ItemToByte(option.cbMusicPlayOrder->ItemIndex());
    Project.MusicMute = option.chMusicMute->isChecked();
    Project.MusicInterval = option.spinMusicInterval->value();

    // Apart from the random-colour box, the background fields are read from the TBackground
    // renderer, not from the picker buttons, so they hold what the preview last drew.
    const TBackground& background = *option.Background;
    Project.BackgroundKind = background.Mode();
    Project.BackgroundSolidColor = background.SolidColor();
    Project.BackgroundBeginColor = background.BeginColor();
    Project.BackgroundEndColor = background.EndColor();
    Project.BackgroundRandomColor = option.chBackgroundRandomColor->isChecked();
    Project.BackgroundDirection = background.Direction();
    Project.BackgroundImageFile = background.ImageFile();
    Project.BackgroundFillType = background.FillType();
    // The image offset and size are reset to -1 and 0 on every copy, whatever the record held
    // before.
    Project.BackgroundImageOffset = -1;
    Project.BackgroundImageSize = 0;

    Project.EffectDelay = option.spinEffectDelay->value();
    Project.EffectPlayOrder = ItemToByte(option.cbEffectPlayOrder->ItemIndex());
    // The effect list is written by the option page itself.
    option.CollectEffects(Project);

    // Memo texts are stored with CR LF after every line.
    Project.Note = MemoToLines(settings.MemoNote->toPlainText());
    Project.BannerFileName = settings.EditBannerFileName->text();
    Project.StaticName = settings.EditStaticName->text();
    Project.SaleInformation = MemoToLines(settings.MemoSaleInformation->toPlainText());
    Project.PurchaseURL = settings.EditPurchaseURL->text();
    Project.UseSettingsBox = settings.cbUseSettingsBox->isChecked();
    // Neither use flag has a control of its own. Each is worked out on every copy from PathExists
    // on the entered path.
    Project.UseBanner = PathExists(Project.BannerFileName);
    Project.UseStatic = PathExists(Project.StaticName);
    Project.BannerSize = 0;
    Project.BannerOffset = -1;
    Project.StaticSize = 0;
    Project.StaticOffset = -1;
}

// Copies Project back into the controls in the same order as FormToProject. The derived fields are
// not restored, because FormToProject recomputes UseBanner, UseStatic and the offsets and sizes.
void TFormMain::ProjectToForm(const TScreenSaverFile& Project)
{
    TPageOption& option = *PageOption;
    TPageSettings& settings = *PageSettings;

    PagePublisher->EditTitle->setText(Project.Title);
    PagePublisher->EditAuthorName->setText(Project.AuthorName);
    PagePublisher->EditCopyright->setText(Project.Copyright);
    PagePublisher->EditWebSite->setText(Project.WebSite);
    PagePublisher->EditEMail->setText(Project.EMail);
    option.SetCaptionFont(Project.CaptionFont);
    option.chDisableMouse->setChecked(Project.DisableMouse);
    option.cbMediaPlayOrder->SetItemIndex(Project.MediaPlayOrder);
    option.cbCaptionLocation->setCurrentIndex(Project.CaptionLocation);
    option.chDisableKeyPress->setChecked(Project.DisableKeyPress);
    option.spinImageInterval->setValue(Project.ImageInterval);
    option.chImageEnlargeFit->setChecked(Project.ImageEnlargeFit);
    option.chImageTile->setChecked(Project.ImageTile);
    option.chImageRandomPosition->setChecked(Project.ImageRandomPosition);
    option.cbMovieDisplaySize->setCurrentIndex(Project.MovieDisplaySize);
    option.chMovieRandomPosition->setChecked(Project.MovieRandomPosition);
    option.chMovieMute->setChecked(Project.MovieMute);
    option.cbFlashDisplaySize->setCurrentIndex(Project.FlashDisplaySize);
    option.chFlashRandomPosition->setChecked(Project.FlashRandomPosition);
    option.chFlashAllowMouse->setChecked(Project.FlashAllowMouse);
    option.chAutoFlip->setChecked(Project.AutoFlip);
    option.chMusicRandomOne->setChecked(Project.MusicRandomOne);
    option.cbMusicPlayOrder->SetItemIndex(Project.MusicPlayOrder);
    // The enabled state is set straight from the record, so the play order box is greyed out
    // whenever MusicRandomOne is set.
    option.cbMusicPlayOrder->setEnabled(!Project.MusicRandomOne);
    option.chMusicMute->setChecked(Project.MusicMute);
    option.spinMusicInterval->setValue(Project.MusicInterval);

    TBackground& background = *option.Background;
    // The renderer takes any kind of background. Only kinds 0 to 2 also move the choice on the
    // option page; any other kind leaves that choice as it was.
    background.SetMode(Project.BackgroundKind);
    switch (Project.BackgroundKind) {
    case 0:
    case 1:
    case 2:
        option.SelectBackgroundChoice(Project.BackgroundKind);
        break;
    default:
        break;
    }
    // Each colour goes both to the renderer and to its picker button, so the preview and the
    // pickers show the same colour.
    background.SetSolidColor(Project.BackgroundSolidColor);
    option.pkBackgroundSolidColor->SetSelectionColor(Project.BackgroundSolidColor);
    background.SetBeginColor(Project.BackgroundBeginColor);
    option.pkBackgroundBeginColor->SetSelectionColor(Project.BackgroundBeginColor);
    background.SetEndColor(Project.BackgroundEndColor);
    option.pkBackgroundEndColor->SetSelectionColor(Project.BackgroundEndColor);
    option.chBackgroundRandomColor->setChecked(Project.BackgroundRandomColor);
    background.SetDirection(Project.BackgroundDirection);
    // The stored direction is used directly as the combo index.
    option.cbBackgroundGradientDirection->setCurrentIndex(Project.BackgroundDirection);
    background.SetImageFile(Project.BackgroundImageFile);
    background.SetFillType(Project.BackgroundFillType);
    option.cbBackgroundImageFillType->setCurrentIndex(Project.BackgroundFillType);

    option.spinEffectDelay->setValue(Project.EffectDelay);
    option.cbEffectPlayOrder->SetItemIndex(Project.EffectPlayOrder);
    // The option page matches its effect controls to the record.
    option.MatchEffects(Project);

    // LinesToMemo turns the stored CR LF text back into memo lines, dropping the final break.
    settings.MemoNote->setPlainText(LinesToMemo(Project.Note));
    settings.EditBannerFileName->setText(Project.BannerFileName);
    settings.EditStaticName->setText(Project.StaticName);
    settings.MemoSaleInformation->setPlainText(LinesToMemo(Project.SaleInformation));
    settings.EditPurchaseURL->setText(Project.PurchaseURL);
    settings.cbUseSettingsBox->setChecked(Project.UseSettingsBox);
}
