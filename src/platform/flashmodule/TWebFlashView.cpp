/*
 * Shows one Flash movie or web picture in an embedded web view whose page is the module's stage
 * page. Each command goes to the stage as a script through RunOnStage, which queues scripts until
 * StageLoaded reports the page ready. Every load, rewind, clear or failure raises m_generation,
 * and script calls, network replies and state reports carry the generation they belong to, so
 * answers for an older load are dropped. Web items are downloaded into a private temporary folder
 * and then played from there as local files. The limit timer bounds how long an item may take to
 * appear, and the pass clock measures playing time so that a finished pass is reported once.
 */
#include "platform/flashmodule/TWebFlashView.h"

#include "platform/TSwfHeader.h"
#include "platform/flashmodule/TFlashEngine.h"
#include "platform/flashmodule/TFlashPage.h"

#include <QChildEvent>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>

namespace {

// Movies the view refuses before the player sees them: the player would reserve the
// declared length in one piece, and no real movie comes near these sizes.
constexpr quint32 kMaxDeclaredBytes = 256u << 20;
// Width or height from the header above this is refused before the stage gets the movie.
constexpr int kMaxStageSide = 16384;
// Time the engine may take to start and show its page, on top of the item's own limit.
constexpr int kEngineStart_ms = 90000;

// Builds a one-element JSON array and cuts off the brackets, which leaves a quoted and escaped
// string literal. For example, a"b becomes ["a\"b"] and then "a\"b".
QString JsString(const QString& text)
{
    // A JSON string is a valid script string literal.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Fit, and any value not listed, maps to "showAll".
const char* RuffleScale(TFlashScale scale)
{
    switch (scale) {
    case TFlashScale::Stretch:
        return "exactFit";
    case TFlashScale::Original:
        return "noScale";
    case TFlashScale::Fit:
        break;
    }
    return "showAll";
}

// A host is required, so "http:foo" is refused as well as any scheme other than http and https.
bool IsWebAddress(const QUrl& address)
{
    return address.isValid() && !address.host().isEmpty() &&
        (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"));
}

// Declared length and sanity of the first bytes, before the reader inflates anything.
std::optional<QString> RefuseHugeMovie(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;  // the reader names the problem
    const QByteArray head = file.read(8);
    if (head.size() < 8)
        return std::nullopt;
    if (!head.startsWith("FWS") && !head.startsWith("CWS") && !head.startsWith("ZWS"))
        return std::nullopt;  // not a Flash file: the reader says so
    const auto* p = reinterpret_cast<const unsigned char*>(head.constData());
    const quint32 declared = quint32(p[4]) | (quint32(p[5]) << 8) | (quint32(p[6]) << 16) | (quint32(p[7]) << 24);
    if (declared > kMaxDeclaredBytes)
        return QStringLiteral("Flash file too large (declares %1 MB)").arg(declared >> 20);
    return std::nullopt;
}

}  // namespace

TWebFlashView::TWebFlashView(QWidget* parent)
    : QWidget(parent)
{
    // Instance() comes first, so the engine's environment is set before any web widget exists.
    TFlashEngine& engine = TFlashEngine::Instance();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_web = new QWebEngineView(this);
    m_web->setContextMenuPolicy(Qt::NoContextMenu);
    m_web->installEventFilter(this);
    layout->addWidget(m_web);
    // The page is a child of the web view; the destructor detaches and deletes it explicitly.
    m_page = new TFlashPage(engine.Profile(), TFlashEngine::StagePagePath(), TFlashEngine::PlayerFolder(), m_web);
    m_page->setBackgroundColor(QColor::fromRgb(m_background));
    m_web->setPage(m_page);
    ApplyMouse();

    m_limitTimer.setSingleShot(true);
    // Before the stage is ready, a timeout means the engine never started. Afterwards the message
    // depends on whether a download is still running. The seconds are rounded up, so a 1500 ms
    // limit reads "2 seconds".
    connect(&m_limitTimer, &QTimer::timeout, this, [this] {
        if (!m_stageReady) {
            Fail(m_generation, QStringLiteral("the Flash player did not start"));
            return;
        }
        const int seconds = (m_limit_ms + 999) / 1000;
        Fail(m_generation,
             m_fetch ? QStringLiteral("did not answer within %1 seconds").arg(seconds)
                     : QStringLiteral("was not shown within %1 seconds").arg(seconds));
    });
    m_passTimer.setSingleShot(true);
    // When the timer fires, the elapsed time is added; if the pass is still more than 5 ms short,
    // the clock restarts for the remainder, otherwise played-through is reported once.
    connect(&m_passTimer, &QTimer::timeout, this, [this] {
        PausePassClock();
        if (m_passPlayed_ms + 5 < m_passLength_ms) {
            StartPassClock();
            return;
        }
        m_passReported = true;
        if (m_events)
            m_events->FlashPlayedThrough();
    });

    connect(m_page, &QWebEnginePage::loadFinished, this, &TWebFlashView::StageLoaded);
    // The stage signals a change of state by setting a title that starts with "tavolin-stage ";
    // the view then pulls the state with a script.
    connect(m_page, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
        if (title.startsWith(QLatin1String("tavolin-stage ")))
            ReadState();
    });
    // After a crash of the render process the current item fails, and the stage is loaded again;
    // scripts sent meanwhile queue until StageLoaded.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        m_stageReady = false;
        if (m_content != TFlashContent::None)
            Fail(m_generation, QStringLiteral("the Flash player ended unexpectedly"));
        m_page->load(m_page->StageUrl());
    });
    m_page->load(m_page->StageUrl());
}

TWebFlashView::~TWebFlashView()
{
    // The listener hears of the view's end before the pointer is dropped, so no later callback
    // reaches it.
    if (m_events)
        m_events->FlashViewGone();
    m_events = nullptr;
    StopFetching();
    // The page goes before the view that shows it.
    m_web->setPage(nullptr);
    delete m_page;
}

void TWebFlashView::Prepare()
{
    RunOnStage(QStringLiteral("tavStage.prepare()"));
}

// Starts a new generation and resets every per-item state. When the stage is not ready yet, the
// limit includes the engine's start time: a 10000 ms limit becomes 100000 ms.
int TWebFlashView::BeginLoad(TFlashContent content, const QString& itemName)
{
    ++m_generation;
    m_content = content;
    m_itemName = itemName;
    m_shown = false;
    m_movie.reset();
    m_limitTimer.stop();
    m_passTimer.stop();
    m_passClock.invalidate();
    m_passPlayed_ms = 0;
    m_passLength_ms = 0;
    m_passReported = false;
    m_page->Filter().ClearItem();
    if (content != TFlashContent::None)
        m_limitTimer.start(m_stageReady ? m_limit_ms : m_limit_ms + kEngineStart_ms);
    return m_generation;
}

void TWebFlashView::LoadFile(const QString& path)
{
    StopFetching();
    m_itemFolder.reset();
    // Resetting the folder first removes any private copy of the previous item.
    const int generation = BeginLoad(TFlashContent::Flash, QFileInfo(path).fileName());
    PlayFile(generation, path);
}

QString TWebFlashView::NewItemCopy(const QString& name)
{
    // The new QTemporaryDir replaces the old one, which removes the old folder and its copy. The
    // path is empty when no folder could be made.
    m_itemFolder = std::make_unique<QTemporaryDir>();
    return m_itemFolder->isValid() ? m_itemFolder->filePath(name) : QString();
}

void TWebFlashView::LoadBytes(const QByteArray& bytes, const QString& name)
{
    StopFetching();
    const int generation = BeginLoad(TFlashContent::Flash, name);
    // The player reads files only: the bytes go into a private folder of this view.
    const QString path = NewItemCopy(QStringLiteral("movie.swf"));
    QFile file(path);
    // An empty path makes open fail, so the message carries the file's error text.
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        Fail(generation, QStringLiteral("cannot be written to a temporary folder (%1)").arg(file.errorString()));
        return;
    }
    file.close();
    PlayFile(generation, path);
}

// The checks run from cheapest to dearest: the declared length, then the full header, then the
// stage size. Only then is the file allowed through the filter and handed to the stage.
void TWebFlashView::PlayFile(int generation, const QString& path)
{
    if (auto refusal = RefuseHugeMovie(path)) {
        Fail(generation, *refusal);
        return;
    }
    QString error;
    const std::optional<TSwfInfo> info = ReadSwfHeader(path, &error);
    if (!info) {
        // The reader's reason starts with the file's own name; the item may have another.
        const QString prefix = QFileInfo(path).fileName() + QStringLiteral(": ");
        // The reader's "movie.swf: bad header" becomes "bad header", and Fail then puts the item's
        // own name in front.
        Fail(generation, error.startsWith(prefix) ? error.mid(prefix.size()) : error);
        return;
    }
    if (info->Width > kMaxStageSide || info->Height > kMaxStageSide) {
        Fail(generation, QStringLiteral("Flash stage too large (%1 x %2)").arg(info->Width).arg(info->Height));
        return;
    }
    // Facts taken from the header here mean TakeState does not use the stage's metadata.
    m_movie = TFlashMovieInfo{info->Version, info->Width, info->Height, info->FrameRate, info->FrameCount};
    const QString canonical = QFileInfo(path).canonicalFilePath();
    m_page->Filter().AllowFile(canonical);
    RunOnStage(QStringLiteral("tavStage.loadFlash(%1, %2, %3)")
                   .arg(generation)
                   .arg(JsString(QUrl::fromLocalFile(canonical).toString(QUrl::FullyEncoded)),
                        m_wantPlaying ? QStringLiteral("true") : QStringLiteral("false")));
}

void TWebFlashView::LoadWebFlash(const QUrl& address)
{
    StopFetching();
    m_itemFolder.reset();
    Fetch(BeginLoad(TFlashContent::Flash, address.toString(QUrl::RemoveUserInfo)), address);
}

void TWebFlashView::LoadWebImage(const QUrl& address)
{
    StopFetching();
    m_itemFolder.reset();
    Fetch(BeginLoad(TFlashContent::WebImage, address.toString(QUrl::RemoveUserInfo)), address);
}

// Downloads into a fresh private copy named by content type. The network manager is made on first
// use with its own cookie jar, so cookies last only for this view. At most 5 redirects are
// followed, each checked in the redirected handler.
void TWebFlashView::Fetch(int generation, const QUrl& address)
{
    if (!IsWebAddress(address)) {
        Fail(generation, QStringLiteral("only http and https addresses are loaded"));
        return;
    }
    const QString path =
        NewItemCopy(m_content == TFlashContent::Flash ? QStringLiteral("movie.swf") : QStringLiteral("picture"));
    m_fetchFile = std::make_unique<QFile>(path);
    if (path.isEmpty() || !m_fetchFile->open(QIODevice::WriteOnly)) {
        Fail(generation,
             QStringLiteral("cannot be written to a temporary folder (%1)").arg(m_fetchFile->errorString()));
        return;
    }
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setCookieJar(new QNetworkCookieJar(m_network));
    }
    QNetworkRequest request(address);
    // Redirects are followed on the item's own host only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // Always going to the network and handling cookies and authentication manually keeps the
    // download from reusing cached data or stored credentials.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    m_fetchError.clear();
    QNetworkReply* reply = m_network->get(request);
    m_fetch = reply;
    connect(reply, &QNetworkReply::redirected, this, [this, reply, address](const QUrl& target) {
        // A redirect passes only to an http or https address on the same host, compared without
        // case. Any other target records an error and aborts, and FetchDone reports that error
        // before the network one.
        if (IsWebAddress(target) && target.host().compare(address.host(), Qt::CaseInsensitive) == 0) {
            emit reply->redirectAllowed();
            return;
        }
        m_fetchError = QStringLiteral("moved to another address (%1), which is not loaded")
                           .arg(target.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        // Chunks from a replaced reply, or arriving after the copy was closed, are ignored.
        if (reply != m_fetch || !m_fetchFile)
            return;
        const QByteArray chunk = reply->readAll();
        // The total is checked before writing: 255 MB already written plus a 2 MB chunk exceeds
        // 256 MB, so the download is aborted.
        if (m_fetchFile->size() + chunk.size() > qint64(kMaxDeclaredBytes)) {
            m_fetchError = QStringLiteral("too large (more than %1 MB)").arg(kMaxDeclaredBytes >> 20);
            reply->abort();
            return;
        }
        if (m_fetchFile->write(chunk) != chunk.size()) {
            m_fetchError =
                QStringLiteral("cannot be written to a temporary folder (%1)").arg(m_fetchFile->errorString());
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, generation, reply] { FetchDone(generation, reply); });
}

// The reply is always freed later, but only the current reply of the current generation is
// handled. The view takes ownership of the copy. An error the view recorded wins over an HTTP
// status of 400 or more, which wins over the network's own error text, as in "the server answered
// 404 Not Found".
void TWebFlashView::FetchDone(int generation, QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_fetch || generation != m_generation)
        return;
    m_fetch = nullptr;
    std::unique_ptr<QFile> file = std::move(m_fetchFile);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!m_fetchError.isEmpty()) {
        Fail(generation, m_fetchError);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        if (status >= 400) {
            const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            Fail(generation, QStringLiteral("the server answered %1 %2").arg(status).arg(phrase).trimmed());
        } else {
            Fail(generation, reply->errorString());
        }
        return;
    }
    // Bytes that arrived after the last readyRead are still waiting in the reply.
    const QByteArray rest = reply->readAll();
    if (!file || file->write(rest) != rest.size() || !file->flush()) {
        Fail(generation, QStringLiteral("cannot be written to a temporary folder"));
        return;
    }
    const QString path = file->fileName();
    file->close();
    // A downloaded movie goes through the same checks as a local file; a picture goes straight to
    // the stage.
    if (m_content == TFlashContent::Flash) {
        PlayFile(generation, path);
        return;
    }
    const QString canonical = QFileInfo(path).canonicalFilePath();
    m_page->Filter().AllowFile(canonical);
    RunOnStage(QStringLiteral("tavStage.loadImage(%1, %2)")
                   .arg(generation)
                   .arg(JsString(QUrl::fromLocalFile(canonical).toString(QUrl::FullyEncoded))));
}

// The copy is dropped and m_fetch is cleared before abort(), so a finished signal raised by the
// abort finds reply != m_fetch in FetchDone and does nothing.
void TWebFlashView::StopFetching()
{
    m_fetchFile.reset();
    if (QNetworkReply* reply = m_fetch) {
        m_fetch = nullptr;
        reply->abort();
    }
}

void TWebFlashView::Clear()
{
    StopFetching();
    const int generation = BeginLoad(TFlashContent::None, QString());
    m_itemFolder.reset();
    RunOnStage(QStringLiteral("tavStage.clear(%1)").arg(generation));
}

// The pass clock starts here only for an item already shown; otherwise TakeState starts it when
// the item appears.
void TWebFlashView::Play()
{
    if (m_wantPlaying)
        return;
    m_wantPlaying = true;
    RunOnStage(QStringLiteral("tavStage.play()"));
    if (m_shown)
        StartPassClock();
}

void TWebFlashView::Stop()
{
    if (!m_wantPlaying)
        return;
    m_wantPlaying = false;
    RunOnStage(QStringLiteral("tavStage.stop()"));
    PausePassClock();
}

// The movie's facts and the pass length are kept, so the pass clock starts again from zero with
// the same length once the stage reports the reloaded movie shown.
void TWebFlashView::Rewind()
{
    if (m_content != TFlashContent::Flash)
        return;
    // A rewind loads the movie again: its first frame is frame 0 and nothing of its
    // state survives. The movie's facts stay.
    ++m_generation;
    m_shown = false;
    m_passTimer.stop();
    m_passClock.invalidate();
    m_passPlayed_ms = 0;
    m_passReported = false;
    m_limitTimer.start(m_stageReady ? m_limit_ms : m_limit_ms + kEngineStart_ms);
    RunOnStage(QStringLiteral("tavStage.rewind(%1)").arg(m_generation));
}

void TWebFlashView::SetMouse(TFlashMouse mouse)
{
    m_mouse = mouse;
    ApplyMouse();
}

void TWebFlashView::SetScale(TFlashScale scale)
{
    m_scale = scale;
    Configure();
}

void TWebFlashView::SetBackground(QRgb colour)
{
    // The alpha is forced to opaque: 0x00336699 becomes 0xff336699.
    m_background = colour | 0xff000000;
    m_page->setBackgroundColor(QColor::fromRgb(m_background));
    Configure();
}

void TWebFlashView::SetTimeLimit(int limit_ms)
{
    // Limits below one second are raised to 1000 ms. A timer already running keeps its old length.
    m_limit_ms = std::max(limit_ms, 1000);
}

bool TWebFlashView::eventFilter(QObject* watched, QEvent* event)
{
    // The web view makes its drawing widget when the page starts: it takes the same
    // mouse and focus rules.
    if (watched == m_web && event->type() == QEvent::ChildAdded)
        QTimer::singleShot(0, this, [this] { ApplyMouse(); });
    return QWidget::eventFilter(watched, event);
}

// When the mouse is blocked, mouse events pass through the view, and the web view and every child
// lose focus and cannot take it back.
void TWebFlashView::ApplyMouse()
{
    const bool allowed = m_mouse == TFlashMouse::Allowed;
    setAttribute(Qt::WA_TransparentForMouseEvents, !allowed);
    const Qt::FocusPolicy policy = allowed ? Qt::StrongFocus : Qt::NoFocus;
    m_web->setFocusPolicy(policy);
    for (QWidget* child : m_web->findChildren<QWidget*>()) {
        child->setFocusPolicy(policy);
        if (!allowed && child->hasFocus())
            child->clearFocus();
    }
    if (!allowed && m_web->hasFocus())
        m_web->clearFocus();
}

void TWebFlashView::Configure()
{
    // For example, Fit, 0xff336699 and a GPU engine give {scale: "showAll", background: "#336699",
    // renderer: "webgl"}.
    RunOnStage(QStringLiteral("tavStage.configure({scale: %1, background: %2, renderer: %3})")
                   .arg(JsString(QString::fromLatin1(RuffleScale(m_scale))),
                        JsString(QColor::fromRgb(m_background).name(QColor::HexRgb)),
                        JsString(TFlashEngine::Instance().SoftwareOnly() ? QStringLiteral("canvas")
                                                                         : QStringLiteral("webgl"))));
}

// Until the stage is ready, scripts queue. A new load, clear or rewind removes any earlier one of
// those three, so [configure, load(3), play] followed by clear(4) becomes [configure, play,
// clear(4)].
void TWebFlashView::RunOnStage(const QString& script)
{
    if (m_stageReady) {
        m_page->runJavaScript(script);
        return;
    }
    // Before the page is ready only the last load counts, so the queue stays short.
    if (script.startsWith(QLatin1String("tavStage.load")) || script.startsWith(QLatin1String("tavStage.clear")) ||
        script.startsWith(QLatin1String("tavStage.rewind")))
        m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                       [](const QString& s) {
                                           return s.startsWith(QLatin1String("tavStage.load")) ||
                                               s.startsWith(QLatin1String("tavStage.clear")) ||
                                               s.startsWith(QLatin1String("tavStage.rewind"));
                                       }),
                        m_waiting.end());
    m_waiting.append(script);
}

void TWebFlashView::StageLoaded(bool ok)
{
    // A stage that failed to load drops every queued script, and the current item fails.
    if (!ok) {
        m_stageFailed = true;
        m_waiting.clear();
        if (m_content != TFlashContent::None)
            Fail(m_generation, QStringLiteral("the Flash player page cannot be shown"));
        return;
    }
    m_stageReady = true;
    m_stageFailed = false;
    // The configuration runs before the queued scripts, so a queued load starts with the current
    // scale, background and renderer.
    Configure();
    // The item's own time starts now that the page can take it.
    if (m_limitTimer.isActive() && !m_fetch)
        m_limitTimer.start(m_limit_ms);
    // The queue is taken out and left empty before the scripts run.
    const QStringList waiting = std::exchange(m_waiting, {});
    for (const QString& script : waiting)
        m_page->runJavaScript(script);
}

void TWebFlashView::ReadState()
{
    // The reply can come after the view is gone, so the guarded pointer is tested first. The
    // generation is read when the reply arrives.
    QPointer<TWebFlashView> self(this);
    m_page->runJavaScript(QStringLiteral("tavStage.state()"), [self](const QVariant& state) {
        if (self)
            self->TakeState(self->m_generation, state);
    });
}

// Reports from another generation, or while nothing is loaded, are dropped. "failed" fails the
// item; "shown" counts only once per load and stops the limit timer. The pass length is frames ×
// 1000 / rate, rounded up: 120 frames at 24 fps give 5000 ms. A count of 0 counts as 1 frame, and
// a rate of 0 gives 256000 ms per frame.
void TWebFlashView::TakeState(int generation, const QVariant& state)
{
    const QVariantMap map = state.toMap();
    if (map.value(QStringLiteral("generation")).toInt() != generation || m_content == TFlashContent::None)
        return;
    const QString phase = map.value(QStringLiteral("phase")).toString();
    if (phase == QLatin1String("failed")) {
        Fail(generation, map.value(QStringLiteral("error")).toString());
        return;
    }
    if (phase != QLatin1String("shown") || m_shown)
        return;
    m_shown = true;
    m_limitTimer.stop();
    const QVariantMap meta = map.value(QStringLiteral("meta")).toMap();
    if (m_content == TFlashContent::Flash && !m_movie && !meta.isEmpty()) {
        m_movie = TFlashMovieInfo{
            meta.value(QStringLiteral("swfVersion")).toInt(), meta.value(QStringLiteral("width")).toInt(),
            meta.value(QStringLiteral("height")).toInt(), meta.value(QStringLiteral("frameRate")).toDouble(),
            meta.value(QStringLiteral("numFrames")).toInt()};
    }
    if (m_content == TFlashContent::Flash && m_movie) {
        // A frame rate of 0 is taken as the slowest rate the format can state.
        const double rate = std::max(m_movie->FrameRate, 1.0 / 256.0);
        m_passLength_ms = qint64(std::ceil(std::max(m_movie->FrameCount, 1) * 1000.0 / rate));
        if (m_wantPlaying)
            StartPassClock();
    }
    if (m_events)
        m_events->FlashShown();
}

// Only a failure of the current load counts. Raising the generation drops every later event of the
// failed load; the stage is cleared, and the message, with the item name in front, is reported
// from the event loop.
void TWebFlashView::Fail(int generation, const QString& reason)
{
    if (generation != m_generation)
        return;
    const QString name = m_itemName;
    // A failed item shows nothing; later events of its load are dropped.
    ++m_generation;
    m_content = TFlashContent::None;
    m_shown = false;
    m_limitTimer.stop();
    m_passTimer.stop();
    StopFetching();
    m_page->Filter().ClearItem();
    RunOnStage(QStringLiteral("tavStage.clear(%1)").arg(m_generation));
    const QString message = name.isEmpty() ? reason : name + QStringLiteral(": ") + reason;
    qCInfo(lcFlashModule).noquote() << "failed:" << message;
    // Reported after the call that caused it has returned.
    QPointer<TWebFlashView> self(this);
    QTimer::singleShot(0, this, [self, message] {
        if (self && self->m_events)
            self->m_events->FlashFailed(message);
    });
}

void TWebFlashView::StartPassClock()
{
    // Nothing starts after the pass was reported, without a known length, or while the clock is
    // already running. The remaining time is clamped to what a timer can hold.
    if (m_passReported || m_passLength_ms <= 0 || m_passClock.isValid())
        return;
    m_passClock.start();
    m_passTimer.start(int(std::clamp<qint64>(m_passLength_ms - m_passPlayed_ms, 0, INT32_MAX)));
}

void TWebFlashView::PausePassClock()
{
    if (!m_passClock.isValid())
        return;
    // Played time adds up over pauses, so the next start runs only for the rest of the pass.
    m_passPlayed_ms += m_passClock.elapsed();
    m_passClock.invalidate();
    m_passTimer.stop();
}
