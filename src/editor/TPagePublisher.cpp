/*
 * Builds the Publisher page: a bold heading above a group box that holds a right-aligned form of
 * five line edits, with the website edit and its "Go" button sharing one row. Each control is kept
 * in a member and given that member's name as its object name, and a trailing stretch keeps the
 * content at the top.
 */
#include "editor/TPagePublisher.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPagePublisher::TPagePublisher(QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);

    auto* heading = new QLabel(QStringLiteral("Publisher"), this);
    // Starts from the label's own font so only weight and pixel size change and the family is
    // inherited.
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPixelSize(18);
    heading->setFont(headingFont);
    outer->addWidget(heading);

    auto* box = new QGroupBox(this);
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(12);
    form->setContentsMargins(12, 16, 12, 16);

    EditTitle = new QLineEdit(box);
    EditTitle->setObjectName(QStringLiteral("EditTitle"));
    EditWebSite = new QLineEdit(box);
    EditWebSite->setObjectName(QStringLiteral("EditWebSite"));
    SpeedButton5 = new QPushButton(QStringLiteral("Go"), box);
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    SpeedButton5->setMinimumWidth(52);
    EditEMail = new QLineEdit(box);
    EditEMail->setObjectName(QStringLiteral("EditEMail"));
    EditAuthorName = new QLineEdit(box);
    EditAuthorName->setObjectName(QStringLiteral("EditAuthorName"));
    EditCopyright = new QLineEdit(box);
    EditCopyright->setObjectName(QStringLiteral("EditCopyright"));

    // Created without a parent; addRow below adopts this layout into the form, which then owns it.
    auto* webRow = new QHBoxLayout;
    webRow->setSpacing(4);
    webRow->addWidget(EditWebSite);
    webRow->addWidget(SpeedButton5);

    form->addRow(QStringLiteral("Screen Saver Title:"), EditTitle);
    form->addRow(QStringLiteral("Website:"), webRow);
    form->addRow(QStringLiteral("E-Mail:"), EditEMail);
    form->addRow(QStringLiteral("Publisher:"), EditAuthorName);
    form->addRow(QStringLiteral("Copyright:"), EditCopyright);
    outer->addWidget(box);
    // The stretch takes all spare height, so the box never grows taller than its rows.
    outer->addStretch(1);
}
