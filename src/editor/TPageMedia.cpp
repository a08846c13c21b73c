/*
 * Builds one of the two list pages, chosen by Kind. The media page adds a caption row, a taller
 * preview panel and "Media" labels; the music page always shows its vertical scroll bar. Object
 * names and the list's Tag differ per kind, so code elsewhere can tell the two pages apart.
 */
#include "editor/TPageMedia.h"

#include "controls/TTeListBoxFile.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

TPageMedia::TPageMedia(Kind kind, QWidget* parent)
    : QWidget(parent)
{
    const bool media = kind == Kind::Media;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 4, 6, 6);
    outer->setSpacing(4);

    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar->setIconSize(QSize(16, 16));
    outer->addWidget(ToolBar);

    if (media) {
        auto* captionRow = new QHBoxLayout;
        captionRow->addWidget(new QLabel(QStringLiteral("Caption:"), this));
        EditCaption = new QLineEdit(this);
        EditCaption->setObjectName(QStringLiteral("EditCaption"));
        // Starts disabled; nothing here turns it on.
        EditCaption->setEnabled(false);
        captionRow->addWidget(EditCaption, 1);
        outer->addLayout(captionRow);
    }

    auto* body = new QHBoxLayout;
    ListBox = new TTeListBoxFile(this);
    ListBox->setObjectName(media ? QStringLiteral("ListBoxMedia") : QStringLiteral("ListBoxMusic"));
    // 0 marks the media list, 1 the music list.
    ListBox->Tag = media ? 0 : 1;
    if (!media)
        ListBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    body->addWidget(ListBox, 1);

    auto* side = new QVBoxLayout;
    Panel = new QFrame(this);
    Panel->setObjectName(media ? QStringLiteral("PanelMedia") : QStringLiteral("PanelMusic"));
    Panel->setFrameShape(QFrame::StyledPanel);
    // A fixed size, so the preview player placed in the panel never resizes the page: 200×170 for
    // media, 200×120 for music.
    Panel->setFixedSize(200, media ? 170 : 120);
    side->addWidget(Panel);

    auto* summary = new QGridLayout;
    summary->setHorizontalSpacing(8);
    CountLabel = new QLabel(QStringLiteral("0"), this);
    SizeLabel = new QLabel(QStringLiteral("0.00 MB"), this);
    CountLabel->setObjectName(media ? QStringLiteral("Label34") : QStringLiteral("Label51"));
    SizeLabel->setObjectName(media ? QStringLiteral("Label36") : QStringLiteral("Label52"));
    summary->addWidget(
        new QLabel(media ? QStringLiteral("Number of Media:") : QStringLiteral("Number of Music:"), this), 0, 0);
    summary->addWidget(CountLabel, 0, 1);
    summary->addWidget(new QLabel(QStringLiteral("Total of size:"), this), 1, 0);
    summary->addWidget(SizeLabel, 1, 1);
    // Column 1 takes the spare width, keeping the number and size labels next to their captions.
    summary->setColumnStretch(1, 1);
    side->addLayout(summary);
    side->addStretch(1);
    body->addLayout(side);
    outer->addLayout(body, 1);
}
