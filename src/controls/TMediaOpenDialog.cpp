/*
 * An open dialog with a preview pane: the Qt widget file dialog gets a fixed-width pane as an
 * extra column, and a player is built into it when the dialog is shown and released when it
 * closes. Each new current file, whether picked in the list or typed into the name box, is passed
 * to the player; files of other kinds clear the preview.
 */
#include "controls/TMediaOpenDialog.h"

#include "controls/TTavMediaPlayer.h"
#include "model/TItemList.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolTip>

TMediaOpenDialog::TMediaOpenDialog(QWidget* owner)
    : QFileDialog(owner, QStringLiteral("Open"))
{
    // The pane is added into the dialog's own layout, which only the non-native dialog has.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ReadOnly, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);

    setViewMode(QFileDialog::List);  // names only: nothing is cut beside the pane
    auto* pane = new QFrame(this);
    pane->setFrameShape(QFrame::StyledPanel);
    m_pane = pane;
    m_pane->setObjectName(QStringLiteral("PreviewPane"));
    m_pane->setFixedWidth(PaneWidth);
    m_pane->setMinimumHeight(200);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_pane, 0, grid->columnCount(), grid->rowCount(), 1);
    resize(sizeHint().expandedTo(QSize(760, 420)));

    connect(this, &QFileDialog::currentChanged, this, &TMediaOpenDialog::DoSelectionChange);
    // A name typed or set into the file name box is the current file too.
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            const QString name = text.trimmed();
            // When several files are chosen the box shows them quoted, so a leading quote means
            // there is no single file to preview.
            if (name.isEmpty() || name.startsWith(QLatin1Char('"')))
                return;  // empty, or several names
            // Relative names are resolved against the directory shown.
            const QString path = directory().absoluteFilePath(name);
            if (QFileInfo(path).isFile())
                DoSelectionChange(path);
        });
    }
}

TMediaOpenDialog::~TMediaOpenDialog()
{
    m_player.reset();
}

bool TMediaOpenDialog::Execute()
{
    return exec() == QDialog::Accepted;
}

void TMediaOpenDialog::SetMultiSelect(bool multiple)
{
    setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
}

QStringList TMediaOpenDialog::QtFilters(const QString& pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Pipe-separated pairs of label and patterns: "Images|*.png;*.jpg|All|*.*" gives "Images
    // (*.png *.jpg)" and "All (*.*)"; an unpaired last part is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns);
    }
    return filters;
}

void TMediaOpenDialog::SetFilter(const QString& pipeFilter)
{
    setNameFilters(QtFilters(pipeFilter));
}

void TMediaOpenDialog::showEvent(QShowEvent* event)
{
    // Spontaneous shows come from the window system, such as restoring from minimised; only show
    // or exec builds the player.
    if (!event->spontaneous())
        DoShow();
    QFileDialog::showEvent(event);
}

void TMediaOpenDialog::done(int result)
{
    // The player is released before the base closes the dialog, on accept and reject alike.
    DoClose();
    QFileDialog::done(result);
}

void TMediaOpenDialog::DoShow()
{
    if (m_player)
        return;
    if (layout())
        layout()->activate();
    // The layout is activated first so the pane has its final size before the player is sized from
    // it; a pane 200 high gives the player 160, and never less than 60.
    const int height = std::max(m_pane->height() - 40, 60);
    m_player =
        std::make_unique<TTavMediaPlayer>(m_pane, palette().color(QPalette::Button), 0, 3, m_pane->width() - 8, height);
    m_player->AutoPlay = true;
}

void TMediaOpenDialog::DoSelectionChange(const QString& path)
{
    // Does nothing before show or after close, and does not reload the file already previewed.
    if (!m_player || path == m_previewed)
        return;
    m_previewed = path;
    const quint8 kind = MediaKindOf(path);
    const bool media = kind >= KindImage && kind <= KindAudio && QFileInfo(path).isFile();
    // Failed previews are silent here.
    m_player->PreviewFile(media ? path : QString());
    m_player->ErrorText.clear();
}

void TMediaOpenDialog::DoClose()
{
    m_player.reset();
    // Cleared so that the same file previews again the next time the dialog is shown.
    m_previewed.clear();
    QToolTip::hideText();
}
