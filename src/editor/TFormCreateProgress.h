#pragma once
// The small window that shows a stand-alone program build: two stage lines and the
// progress bar. It closes with the OK result on the build's end and with the Cancel
// result on a missing file, a failed build or when the user closes it.

#include "editor/TBuildProgressDialog.h"

class QLabel;

class TFormCreateProgress : public TBuildProgressDialog {
public:
    TFormCreateProgress(QWidget* parent, TMessageBoxFn messageBox);

    TStageShape* Shape1;  // "Verifying Files"
    TStageShape* Shape2;  // "Creating Stand-Alone Playable EXE File"
    QLabel* Label1;
    QLabel* Label2;
    QProgressBar* ProgressBar;

protected:
    TStageShape* ShapeForState(int state) const override;
};
