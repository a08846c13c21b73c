#include "editor/TFormEnterURL.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormEnterURL::TFormEnterURL(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormEnterURL"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Enter URL:"), this));
    EditURL = new QLineEdit(QStringLiteral("http://"), this);
    EditURL->setObjectName(QStringLiteral("EditURL"));
    EditURL->setMinimumWidth(340);
    layout->addWidget(EditURL);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // OK is the default button, so Enter in the edit box accepts.
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The size is fixed at whatever the layout asks for, so the dialog cannot be resized.
    setFixedSize(sizeHint());
}
