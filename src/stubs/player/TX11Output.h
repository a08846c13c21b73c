#pragma once
// Draws a show into a window that another program owns (XScreenSaver's window, a preview
// window, or the root window): frames go straight to the X server, resizes and exposures
// come back as signals. Used without any window of our own.

#include <QImage>
#include <QObject>
#include <QSize>

#include <cstdint>

class QSocketNotifier;

class TX11Output : public QObject {
    Q_OBJECT
public:
    explicit TX11Output(QObject* parent = nullptr);
    ~TX11Output() override;

    // Opens the display of $DISPLAY and the window (0: the root window). False with a reason.
    bool Open(std::uint64_t windowId, QString& error);
    QSize Size() const { return m_size; }
    // Puts the frame into the window's top-left corner.
    void Show(const QImage& frame);

signals:
    void Resized(QSize size);
    void Exposed();

private:
    void ReadEvents();

    void* m_display = nullptr;  // Display*
    unsigned long m_window = 0;
    void* m_gc = nullptr;  // GC
    void* m_visual = nullptr;
    int m_depth = 0;
    QSize m_size;
    QSocketNotifier* m_notifier = nullptr;
};

// Turns SIGTERM, SIGINT and SIGHUP into a call on the event loop: quits the application.
void QuitOnTerminationSignals();
