#pragma once
// The progress window of adding files: the path of the file just handled above a progress
// bar. It receives the inspection worker's messages on the window's thread and closes
// with the OK result when the worker reports its end. Closing it earlier (Cancel, Escape,
// the close button) asks the worker to stop after the current file.

#include "media/TLoadFileThread.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class TFormProgress : public QDialog, public TLoadFileReceiver {
    Q_OBJECT
public:
    explicit TFormProgress(QWidget* parent = nullptr);

    QLabel* Label1;
    QProgressBar* ProgressBar1;
    QPushButton* ButtonCancel;

    // Runs on the window's thread after a record was appended to the list at index.
    std::function<void(int index)> OnRecordAdded;

    // WM_PROGRESS_RANGE, WM_PROGRESS_STEP and WM_PROGRESS_STATE of the worker.
    void ProgressRange(int count) override;
    void ProgressStep(int index, const QString& path) override;
    void ProgressState(int code) override;
    void RecordAdded(int index) override;

signals:
    // The same messages, for whoever watches the window.
    void RangeReceived(int count);
    void StepReceived(int index, const QString& path);
    void StateReceived(int code);
};
