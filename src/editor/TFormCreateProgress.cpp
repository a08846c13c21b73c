/*
 * Lays out the progress window for a stand-alone build in a grid. Two stage markers with their
 * captions come first, then a full-width progress bar. The bar is handed to the
 * TBuildProgressDialog base through m_bar, and the base asks ShapeForState which marker belongs to
 * each build state.
 */
#include "editor/TFormCreateProgress.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

TFormCreateProgress::TFormCreateProgress(QWidget* parent, TMessageBoxFn messageBox)
    : TBuildProgressDialog(parent, std::move(messageBox))
{
    setObjectName(QStringLiteral("FormCreateProgress"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Shape1 = new TStageShape(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Label1 = new QLabel(QStringLiteral("Verifying Files"), this);
    Shape2 = new TStageShape(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Label2 = new QLabel(QStringLiteral("Creating Stand-Alone Playable EXE File"), this);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedHeight(18);
    // The base dialog drives the bar only through m_bar, so m_bar must point at this bar.
    m_bar = ProgressBar;

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(18, 16, 18, 18);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(10);
    layout->setColumnStretch(1, 1);
    layout->addWidget(Shape1, 0, 0, Qt::AlignVCenter);
    layout->addWidget(Label1, 0, 1);
    layout->addWidget(Shape2, 1, 0, Qt::AlignVCenter);
    layout->addWidget(Label2, 1, 1);
    layout->setRowMinimumHeight(2, 4);
    // The bar spans both grid columns, under the markers and the captions. The empty row 2 above
    // it keeps a gap of at least 4 px.
    layout->addWidget(ProgressBar, 3, 0, 1, 2);
    // The window is at least 340 px wide, or wider if the captions need it. Its height is whatever
    // the layout asks for.
    setFixedSize(QSize(std::max(340, layout->sizeHint().width()), layout->sizeHint().height()));
}

TStageShape* TFormCreateProgress::ShapeForState(int state) const
{
    // Only the verifying and writing states have a marker here.
    switch (state) {
    case StateVerifying:
        return Shape1;
    case StateWriting:
        return Shape2;
    default:
        return nullptr;  // StatePackaging belongs to the installation build
    }
}
