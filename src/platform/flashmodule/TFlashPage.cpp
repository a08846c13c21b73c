/*
 * Holds the per-view lockdown: a request filter that knows the canonical stage page, the player
 * folder and at most one item file, and a page that installs that filter and refuses navigation,
 * windows, dialogs, permissions, credentials and certificates. The view calls AllowFile before it
 * asks the stage to load an item and ClearItem when the item goes away; every request the page
 * makes then passes through Allows. Refused requests are counted and logged through the module's
 * logging category.
 */
#include "platform/flashmodule/TFlashPage.h"

#include <QAuthenticator>
#include <QFileInfo>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateSelection>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>

// The category defaults to warnings only, so the info and debug lines below appear only when
// logging rules enable them.
Q_LOGGING_CATEGORY(lcFlashModule, "tavolin.flash", QtWarningMsg)

TFlashRequestFilter::TFlashRequestFilter(const QString& stagePage, const QString& playerFolder, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_stagePage(stagePage)
    , m_playerFolder(playerFolder)
{}

// Replaces any earlier item: the page may read only one item file at a time.
void TFlashRequestFilter::AllowFile(const QString& canonicalPath)
{
    m_itemFile = canonicalPath;
}

void TFlashRequestFilter::ClearItem()
{
    m_itemFile.clear();
}

// data and blob always pass; a file URL passes only with an empty host and when its canonical path
// is the stage page, the current item or lies inside the player folder. Every other scheme, http
// and https included, is refused, even though the profile filter lets those through.
bool TFlashRequestFilter::Allows(const QUrl& url) const
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
        return true;
    if (scheme == QLatin1String("file")) {
        if (!url.host().isEmpty())
            return false;
        // Links are followed before comparing, so no link leads out of the allowed places.
        const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
        // A file that does not exist has no canonical path and is refused.
        if (path.isEmpty())
            return false;
        if (path == m_stagePage || (!m_itemFile.isEmpty() && path == m_itemFile))
            return true;
        // The trailing slash keeps a sibling folder out: with the folder "/opt/Bin/ruffle",
        // "/opt/Bin/ruffle2/x.js" does not match.
        return !m_playerFolder.isEmpty() && path.startsWith(m_playerFolder + QLatin1Char('/'));
    }
    return false;
}

void TFlashRequestFilter::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (Allows(info.requestUrl()))
        return;
    ++m_refused;
    m_lastRefused = info.requestUrl();
    // The query is removed and the address cut to 200 characters before logging.
    qCInfo(lcFlashModule) << "refused" << info.requestUrl().toString(QUrl::RemoveQuery).left(200);
    info.block(true);
}

TFlashPage::TFlashPage(QWebEngineProfile* profile, const QString& stagePage, const QString& playerFolder,
                       QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_stageUrl(QUrl::fromLocalFile(stagePage))
    , m_filter(new TFlashRequestFilter(stagePage, playerFolder, this))
{
    // The page gets its own interceptor, next to the profile's scheme filter.
    setUrlRequestInterceptor(m_filter);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // Every feature permission is answered with a denial.
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
    connect(this, &QWebEnginePage::fullScreenRequested, [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::quotaRequested, [](QWebEngineQuotaRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::selectClientCertificate,
            [](QWebEngineClientCertificateSelection selection) { selection.selectNone(); });
    connect(this, &QWebEnginePage::authenticationRequired,
            [](const QUrl&, QAuthenticator* authenticator) { *authenticator = QAuthenticator(); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired,
            [](const QUrl&, QAuthenticator* authenticator, const QString&) { *authenticator = QAuthenticator(); });
    connect(this, &QWebEnginePage::certificateError,
            [](QWebEngineCertificateError error) { error.rejectCertificate(); });
}

// Only a main-frame navigation to the stage page is accepted. The query and fragment are dropped
// before comparing, so "…/tavolin-stage.html?x#y" passes, while any subframe navigation is
// refused.
bool TFlashPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    const bool stage = isMainFrame && url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == m_stageUrl;
    if (!stage)
        qCInfo(lcFlashModule) << "navigation refused" << url.toString(QUrl::RemoveQuery).left(200);
    return stage;
}

QWebEnginePage* TFlashPage::createWindow(WebWindowType)
{
    // Returning no page means no pop-up or new window is ever opened.
    return nullptr;
}

QStringList TFlashPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&)
{
    // An empty list means no file is ever chosen.
    return {};
}

void TFlashPage::javaScriptAlert(const QUrl&, const QString&) {}

bool TFlashPage::javaScriptConfirm(const QUrl&, const QString&)
{
    // Confirm and prompt answer "cancel" without showing anything; alerts are ignored.
    return false;
}

bool TFlashPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*)
{
    return false;
}

void TFlashPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                          const QString& sourceId)
{
    // Console output goes to the debug log, with the source reduced to its file name and the
    // message cut to 300 characters.
    qCDebug(lcFlashModule).noquote() << "page" << int(level) << QFileInfo(sourceId).fileName() << lineNumber
                                     << message.left(300);
}
