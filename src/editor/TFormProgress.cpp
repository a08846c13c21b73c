/*
 * Shows the worker's progress in a modal dialog. ProgressRange sizes the bar, each ProgressStep
 * shows the current path elided to the label's width, and ProgressState passes on the end code and
 * closes the dialog with accept, while Cancel rejects it. Each callback also re-emits its
 * arguments through a signal. RecordAdded passes the index on to OnRecordAdded when one is set.
 */
#include "editor/TFormProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFormProgress::TFormProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormProgress"));
    setWindowTitle(QStringLiteral("Tavolin"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setMinimumWidth(360);
    Label1->setTextFormat(Qt::PlainText);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // A 0..0 range shows a busy bar until ProgressRange supplies the count.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setAutoDefault(false);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
}

void TFormProgress::ProgressRange(int count)
{
    // A negative count becomes 0, so the bar stays in its busy state.
    ProgressBar1->setRange(0, std::max(count, 0));
    ProgressBar1->setValue(0);
    emit RangeReceived(count);
}

void TFormProgress::ProgressStep(int index, const QString& path)
{
    Label1->setText(Label1->fontMetrics().elidedText(path, Qt::ElideMiddle, Label1->width()));
    Label1->setToolTip(path);
    ProgressBar1->setValue(index);
    emit StepReceived(index, path);
}

void TFormProgress::ProgressState(int code)
{
    emit StateReceived(code);
    accept();
}

void TFormProgress::RecordAdded(int index)
{
    if (OnRecordAdded)
        OnRecordAdded(index);
}
