/*
 * Sets up, once per process, the web engine that every Flash view shares, and finds the player
 * files the views need. Instance() builds the object on its first call: the GPU test runs first,
 * because its result decides which engine flags PrepareEnvironment writes and whether WebGL is
 * switched on, and the shared GL context and the locked-down profile are made after it. The static
 * path helpers form a chain, ModuleFile → ModuleFolder → PlayerFolder → StagePagePath, and each
 * gives an empty string when the step before it did. MissingFiles walks the same chain and names
 * the first player file it cannot find.
 */
#include "platform/flashmodule/TFlashEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

// Exported by QtGui (versioned Qt_6) without a public declaration; the web engine reads
// the process-wide share context when it starts.
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
// These two calls read and set the process-wide share context in the constructor; they are
// declared here because QtGui exports them without a header.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

// The file name of the stage page. StagePagePath joins it to the player folder, and MissingFiles
// checks that the file is there.
constexpr const char* kStagePage = "tavolin-stage.html";

// Lets through only the schemes a view may ask for; each page narrows this further to
// its own item (TFlashRequestFilter).
class TSchemeFilter : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String("file") && scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
            scheme != QLatin1String("data") && scheme != QLatin1String("blob"))
            info.block(true);
    }
};

// Adds a flag, with a space before it unless flags is empty, when its text is not already present
// anywhere in flags. For example, "--foo" plus "--no-pings" gives "--foo --no-pings", and a second
// call with the same flag changes nothing.
void AppendFlag(QByteArray& flags, const char* flag)
{
    if (flags.contains(flag))
        return;
    if (!flags.isEmpty())
        flags += ' ';
    flags += flag;
}

}  // namespace

// The engine is allocated once and never deleted, so no destruction order at program exit can
// touch the profile; the function-local static makes the first call the only one that builds it.
TFlashEngine& TFlashEngine::Instance()
{
    static TFlashEngine* engine = new TFlashEngine();
    return *engine;
}

TFlashEngine::TFlashEngine()
{
    // The GPU test must come before PrepareEnvironment, which adds --disable-gpu only when the
    // test fails.
    m_softwareOnly = !GpuUsable();
    PrepareEnvironment(m_softwareOnly);
    // A program that links the engine gets this context made before its application
    // object; loaded later, the module makes it (the engine reads it even without a GPU).
    // It lives as long as the process.
    if (!qt_gl_global_share_context()) {
        // The context is never deleted; it stays the process's share context.
        auto* context = new QOpenGLContext();
        context->setFormat(QSurfaceFormat::defaultFormat());
        context->create();
        qt_gl_set_global_share_context(context);
    }

    // An off-the-record profile keeps cookies, cache and storage in memory only; it lives
    // as long as the application object.
    m_profile = new QWebEngineProfile(QCoreApplication::instance());
    // Memory cache and no persistent cookies keep the profile from writing cache or cookies to
    // disk.
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    m_profile->setUrlRequestInterceptor(new TSchemeFilter(m_profile));
    // Each download the profile is asked for is cancelled at once.
    QObject::connect(m_profile, &QWebEngineProfile::downloadRequested,
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });

    // Script runs, but windows, clipboard, plugins, full screen, prefetching and remote access
    // from local pages are all turned off for every page of this profile.
    QWebEngineSettings* settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LinksIncludedInFocusChain, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::TouchIconsEnabled, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    settings->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    // WebGL and the accelerated canvas follow the GPU test, so a software-only engine never tries
    // them.
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, !m_softwareOnly);
    settings->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, !m_softwareOnly);
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
}

// Returns false at the first sign that no real GPU is there: a nonzero TAVOLIN_FLASH_SOFTWARE,
// --disable-gpu already among the engine flags, a headless or framebuffer platform, a context that
// cannot be made or made current, or a renderer name that is empty or names a software rasterizer.
bool TFlashEngine::GpuUsable()
{
    if (qEnvironmentVariableIntValue("TAVOLIN_FLASH_SOFTWARE") != 0 ||
        qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--disable-gpu"))
        return false;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ||
        platform == QLatin1String("vnc") || platform == QLatin1String("linuxfb"))
        return false;
    // A context that cannot be made, or one drawn by a software rasterizer, leaves the
    // engine with nothing better than its own software path.
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    // The context needs a current surface before glGetString can be called.
    if (!context.makeCurrent(&surface))
        return false;
    const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    // The name is lowercased before the tests, so "LLVMpipe (LLVM 15…)" becomes "llvmpipe (llvm
    // 15…)" and counts as software.
    const QByteArray name = QByteArray(renderer ? renderer : "").toLower();
    context.doneCurrent();
    return !name.isEmpty() && !name.contains("llvmpipe") && !name.contains("softpipe") &&
        !name.contains("swiftshader") && !name.contains("software");
}

void TFlashEngine::PrepareEnvironment(bool softwareOnly)
{
    // The engine's sandbox cannot start for the root user (CI runs as root); every other
    // user keeps it.
#ifndef _WIN32
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    // Flags the user set are kept; the module's flags are appended after them.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (softwareOnly)
        AppendFlag(flags, "--disable-gpu");
    AppendFlag(flags, "--disable-background-networking");
    AppendFlag(flags, "--disable-component-update");
    AppendFlag(flags, "--disable-domain-reliability");
    AppendFlag(flags, "--no-pings");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

// Looks up the module that holds ModuleFile's own code, so the result is the library file and not
// the program that loaded it. canonicalFilePath resolves links and gives an empty string when the
// file does not exist.
QString TFlashEngine::ModuleFile()
{
#ifdef _WIN32
    HMODULE module = nullptr;
    // UNCHANGED_REFCOUNT means no handle is taken, so none has to be freed.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&TFlashEngine::ModuleFile), &module))
        return QString();
    // 32768 wide characters is the longest path Windows handles. A failed call returns 0, which
    // gives an empty string here.
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(module, buffer, DWORD(std::size(buffer)));
    return QFileInfo(QString::fromWCharArray(buffer, int(length))).canonicalFilePath();
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&TFlashEngine::ModuleFile), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
#endif
}

QString TFlashEngine::ModuleFolder()
{
    const QString file = ModuleFile();
    return file.isEmpty() ? QString() : QFileInfo(file).path();
}

QString TFlashEngine::PlayerFolder()
{
    const QString folder = ModuleFolder();
    if (folder.isEmpty())
        return QString();
    // canonicalFilePath is empty when the folder does not exist, so a missing player folder
    // becomes an empty result and MissingFiles reports it.
    return QFileInfo(folder + QStringLiteral("/ruffle")).canonicalFilePath();
}

QString TFlashEngine::StagePagePath()
{
    const QString folder = PlayerFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(kStagePage);
}

// The checks run in a fixed order: the folder, the stage page, ruffle.js, at least one
// core.ruffle.*.js, and at least two .wasm files. Only the first missing item is named.
std::optional<QString> TFlashEngine::MissingFiles()
{
    const QString module = ModuleFolder();
    const QString folder = PlayerFolder();
    // With an empty module folder the message starts with "/ruffle".
    if (folder.isEmpty())
        return QStringLiteral("%1/ruffle: the Flash player folder is missing").arg(module);
    const QDir dir(folder);
    if (!QFileInfo(dir.filePath(QLatin1String(kStagePage))).isFile())
        return QStringLiteral("%1: the Flash player page is missing").arg(dir.filePath(QLatin1String(kStagePage)));
    if (!QFileInfo(dir.filePath(QStringLiteral("ruffle.js"))).isFile())
        return QStringLiteral("%1: the Flash player is missing").arg(dir.filePath(QStringLiteral("ruffle.js")));
    if (dir.entryList({QStringLiteral("core.ruffle.*.js")}, QDir::Files).isEmpty())
        return QStringLiteral("%1: the Flash player's core script is missing").arg(folder);
    if (dir.entryList({QStringLiteral("*.wasm")}, QDir::Files).size() < 2)
        return QStringLiteral("%1: the Flash player's WebAssembly files are missing").arg(folder);
    return std::nullopt;
}
