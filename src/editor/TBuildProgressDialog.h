#pragma once
// What the two build windows share: they receive a build worker's progress messages on
// their own thread, turn the stage shapes green, drive the progress bar and close on the
// end state or on a missing file.

#include "output/TProgressReceiver.h"

#include <QColor>
#include <QDialog>
#include <QWidget>

#include <functional>

class QProgressBar;
class QThread;

// A small square before a stage line, drawn in its brush colour with a dark pen.
class TStageShape : public QWidget {
public:
    explicit TStageShape(QWidget* parent = nullptr);
    QColor BrushColor() const { return m_brush; }
    void SetBrushColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_brush;
};

// Shows a question or message the way the main window does; returns the button id.
using TMessageBoxFn = std::function<int(const QString& text, const QString& caption, quint32 flags)>;

class TBuildProgressDialog : public QDialog, public TProgressReceiver {
public:
    // Green of a stage that has begun.
    static constexpr QRgb StageGreen = 0x008000;

    TBuildProgressDialog(QWidget* parent, TMessageBoxFn messageBox);

    // Receiver calls: made by the worker, carried out on this window's thread while the
    // worker waits. Messages that arrive after the window has closed are dropped.
    void ProgressRange(int maximum) override;
    void ProgressStep(int position) override;
    void ProgressState(int state, const QString& missingPath) override;
    void BuildFailed(const QString& reason) override;

    // True once the window has closed (with either result) since it was last shown.
    bool Closed() const { return m_closed; }

    void done(int result) override;

protected:
    // The bar the messages drive; set by the window that builds its controls.
    QProgressBar* m_bar = nullptr;

    // The shape a state turns green, or nullptr when the state changes nothing here.
    virtual TStageShape* ShapeForState(int state) const = 0;
    void showEvent(QShowEvent* event) override;

    int Ask(const QString& text, quint32 flags) const;

private:
    void Deliver(const std::function<void()>& call);
    void OnState(int state, const QString& missingPath);

    TMessageBoxFn m_messageBox;
    bool m_closed = false;
};

// Waits for a worker's end while this thread keeps handling the messages the worker sends
// (its next send and the wait would block each other otherwise). User input stays queued.
void WaitForThreadEnd(QThread& thread);
