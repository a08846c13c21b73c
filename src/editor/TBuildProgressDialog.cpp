/*
 * Handles the progress messages of a build worker thread on the window's own thread. Deliver wraps
 * each receiver call, blocks the worker until the window has handled it, and drops the call once
 * done has marked the window closed. State messages either colour a stage shape or end the dialog.
 * WaitForThreadEnd lets the window's thread keep serving those blocked calls while it waits for
 * the worker.
 */
#include "editor/TBuildProgressDialog.h"

#include <QDir>
#include <QEventLoop>
#include <QMetaObject>
#include <QPainter>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

namespace {

constexpr quint32 ErrorBoxFlags = 0x10;  // error icon, OK button

}  // namespace

TStageShape::TStageShape(QWidget* parent)
    : QWidget(parent)
    , m_brush(palette().color(QPalette::Button))
{
    // The rectangle is drawn one pixel smaller so its pen stays inside the 13-pixel square; the
    // starting brush is the button colour.
    setFixedSize(13, 13);
}

void TStageShape::SetBrushColor(const QColor& color)
{
    if (m_brush == color)
        return;
    m_brush = color;
    update();
}

void TStageShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Shadow));
    painter.setBrush(m_brush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

TBuildProgressDialog::TBuildProgressDialog(QWidget* parent, TMessageBoxFn messageBox)
    : QDialog(parent)
    , m_messageBox(std::move(messageBox))
{}

void TBuildProgressDialog::Deliver(const std::function<void()>& call)
{
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    // While the worker waits here, the window's thread must keep processing events, or both
    // threads hang. The lambda captures call by value.
    QMetaObject::invokeMethod(
        this,
        [this, call] {
            if (!m_closed)
                call();
        },
        Qt::BlockingQueuedConnection);
}

void TBuildProgressDialog::ProgressRange(int maximum)
{
    Deliver([this, maximum] {
        if (!m_bar)
            return;
        m_bar->setMinimum(0);
        m_bar->setMaximum(maximum);
        m_bar->setValue(0);
    });
}

void TBuildProgressDialog::ProgressStep(int position)
{
    Deliver([this, position] {
        if (!m_bar)
            return;
        // A position of 0 advances the bar by one, so 4 becomes 5; any other position, such as 9,
        // is set directly.
        m_bar->setValue(position == 0 ? m_bar->value() + 1 : position);
    });
}

void TBuildProgressDialog::ProgressState(int state, const QString& missingPath)
{
    Deliver([this, state, missingPath] { OnState(state, missingPath); });
}

void TBuildProgressDialog::BuildFailed(const QString& reason)
{
    Deliver([this, reason] {
        // The message box is shown before the window closes, and the worker stays blocked until
        // the box is dismissed.
        Ask(reason, ErrorBoxFlags);
        done(QDialog::Rejected);
    });
}

void TBuildProgressDialog::OnState(int state, const QString& missingPath)
{
    // A state that has a stage shape only colours it and never closes the window. States matching
    // no case are ignored.
    if (TStageShape* shape = ShapeForState(state)) {
        shape->SetBrushColor(QColor(StageGreen));
        return;
    }
    if (state == StateDone) {
        done(QDialog::Accepted);
    } else if (state == StateMissingFile) {
        Ask(QStringLiteral("%1\r\n does not exist, Processing is halted.").arg(QDir::toNativeSeparators(missingPath)),
            ErrorBoxFlags);
        done(QDialog::Rejected);
    }
}

int TBuildProgressDialog::Ask(const QString& text, quint32 flags) const
{
    return m_messageBox ? m_messageBox(text, QStringLiteral("Tavolin"), flags) : 0;
}

void TBuildProgressDialog::showEvent(QShowEvent* event)
{
    // Showing the window again makes it accept messages again.
    m_closed = false;
    QDialog::showEvent(event);
}

void TBuildProgressDialog::done(int result)
{
    // The window is marked closed before the base close, so messages queued behind this one are
    // dropped.
    m_closed = true;
    QDialog::done(result);
}

void WaitForThreadEnd(QThread& thread)
{
    QEventLoop loop;
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // The thread reports itself finished only after its finished signal, so an end that
    // came before the connection is caught by looking again now and then.
    QTimer guard;
    guard.setInterval(20);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
        if (thread.isFinished() || !thread.isRunning())
            loop.quit();
    });
    if (thread.isRunning()) {
        guard.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // After the loop, wait returns once the thread has fully stopped, and at once when it never
    // ran.
    thread.wait();
}
