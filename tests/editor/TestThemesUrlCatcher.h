#pragma once
// Takes the addresses the desktop would open, so no browser, mail program or file viewer
// starts during a test.

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

class TUrlCatcher : public QObject {
    Q_OBJECT

public:
    TUrlCatcher()
    {
        for (const char* scheme : Schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    ~TUrlCatcher() override
    {
        for (const char* scheme : Schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> Opened;

public slots:
    void Open(const QUrl& url) { Opened << url; }

private:
    static constexpr const char* Schemes[] = {"http", "https", "mailto", "file"};
};
