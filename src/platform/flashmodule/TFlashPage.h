#pragma once
// The web page of one Flash view and the filter of its requests. The page may show only
// the module's own stage page; it opens no windows, shows no dialogs, asks for no
// permission and follows no link. The filter lets through the stage page, the Flash player
// files beside it and the one local file shown, nothing else: the page never reaches the
// network (web items are fetched by the view and shown from a private copy).

#include <QLoggingCategory>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

Q_DECLARE_LOGGING_CATEGORY(lcFlashModule)

class TFlashRequestFilter : public QWebEngineUrlRequestInterceptor {
public:
    // stagePage and playerFolder are canonical paths.
    TFlashRequestFilter(const QString& stagePage, const QString& playerFolder, QObject* parent);

    // The item file the page may read next (canonical path).
    void AllowFile(const QString& canonicalPath);
    void ClearItem();

    // True when a request for url may go out.
    bool Allows(const QUrl& url) const;
    // Requests refused so far, the last one's address (for the tests and the log).
    int RefusedCount() const { return m_refused; }
    QUrl LastRefused() const { return m_lastRefused; }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QString m_stagePage;
    QString m_playerFolder;
    QString m_itemFile;
    int m_refused = 0;
    QUrl m_lastRefused;
};

class TFlashPage : public QWebEnginePage {
    Q_OBJECT
public:
    TFlashPage(QWebEngineProfile* profile, const QString& stagePage, const QString& playerFolder, QObject* parent);

    TFlashRequestFilter& Filter() { return *m_filter; }
    QUrl StageUrl() const { return m_stageUrl; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceId) override;

private:
    QUrl m_stageUrl;
    TFlashRequestFilter* m_filter;
};
