/*
 * Loads the program's Flash module once per process and makes players from it. Load walks
 * Candidates and hands the first existing file to LoadFrom, which resolves three entry points,
 * checks the version and the module's own self-check, and only then records the library in a
 * single function-local static. CreatePlayer uses the view factory from that record. TFlashPlayer
 * owns one view, registers itself as its event receiver, forwards every call to it and turns its
 * events into signals. It drops the view pointer when the view reports that it is gone.
 */
#include "platform/TFlashModule.h"

#include "system/UnitGlobe.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace {

// The one loaded module of the process; Library stays null until LoadFrom has fully succeeded, and
// IsLoaded tests only that field.
struct TLoadedModule {
    QLibrary* Library = nullptr;
    QString Path;
    TavFlashCreateViewEntry CreateView = nullptr;
};

TLoadedModule& Loaded()
{
    static TLoadedModule loaded;
    return loaded;
}

// error may be null, so every failure path goes through here instead of writing to it directly.
void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

}  // namespace

QStringList TFlashModule::Candidates(const QString& programFolder)
{
    QStringList candidates;
    // With no program folder (no application object), only the registered path is a candidate.
    if (!programFolder.isEmpty()) {
        candidates << QFileInfo(JoinPath(programFolder, QStringLiteral("Bin/flash.ocx"))).absoluteFilePath()
                   << QFileInfo(JoinPath(programFolder, QStringLiteral("flash.ocx"))).absoluteFilePath();
    }
    auto key = OpenRegistryKey();
    const QString registered = key->value(QStringLiteral("FlashModule")).toString();
    // The registered path is compared in absolute form, so a registration that points at one of
    // the program-folder files is not listed twice.
    if (!registered.isEmpty() && !candidates.contains(QFileInfo(registered).absoluteFilePath()))
        candidates << QFileInfo(registered).absoluteFilePath();
    return candidates;
}

bool TFlashModule::Load(QString* error)
{
    if (IsLoaded())
        return true;
    const QString programFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    const QStringList candidates = Candidates(programFolder);
    // Only the first candidate that exists is tried; if it fails to load, the later ones are not
    // attempted and its error is returned.
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return LoadFrom(candidate, error);
    }
    // The message names the first candidate, or plain flash.ocx when the list is empty (no program
    // folder and no registration).
    SetError(error, QStringLiteral("%1: file not found").arg(candidates.value(0, QStringLiteral("flash.ocx"))));
    return false;
}

bool TFlashModule::LoadFrom(const QString& path, QString* error)
{
    TLoadedModule& loaded = Loaded();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (loaded.Library) {
        // Canonical paths are compared, so the same file reached through another spelling or a
        // link counts as already loaded.
        if (QFileInfo(loaded.Path).canonicalFilePath() == QFileInfo(absolute).canonicalFilePath())
            return true;
        SetError(error, QStringLiteral("%1: another Flash module is loaded already (%2)").arg(absolute, loaded.Path));
        return false;
    }
    if (!QFileInfo(absolute).isFile()) {
        SetError(error, QStringLiteral("%1: file not found").arg(absolute));
        return false;
    }
    // The web engine cannot be unloaded: once loaded, the module stays.
    auto library = std::make_unique<QLibrary>(absolute);
    library->setLoadHints(QLibrary::PreventUnloadHint);
    // Every return before the release below destroys the QLibrary object and leaves Loaded()
    // empty, so a later call may try again.
    if (!library->load()) {
        SetError(error, QStringLiteral("%1: cannot be loaded (%2)").arg(absolute, library->errorString()));
        return false;
    }
    auto version = reinterpret_cast<TavFlashApiVersionEntry>(library->resolve("TavFlashApiVersion"));
    auto check = reinterpret_cast<TavFlashCheckEntry>(library->resolve("TavFlashCheck"));
    auto create = reinterpret_cast<TavFlashCreateViewEntry>(library->resolve("TavFlashCreateView"));
    // All three entry points must exist; any missing one means the file is not this program's
    // module.
    if (!version || !check || !create) {
        SetError(error, QStringLiteral("%1: not a Flash module of this program").arg(absolute));
        return false;
    }
    if (version() != kFlashModuleApiVersion) {
        SetError(error,
                 QStringLiteral("%1: Flash module of another version (%2, wanted %3)")
                     .arg(absolute)
                     .arg(version())
                     .arg(kFlashModuleApiVersion));
        return false;
    }
    // The module writes its reason as UTF-8 into this zeroed buffer; a non-zero result means the
    // player files it needs are unusable.
    char reason[512] = {};
    if (check(reason, int(sizeof reason)) != 0) {
        SetError(error, QString::fromUtf8(reason));
        return false;
    }
    // The library object is released into the static record and never freed, matching the
    // unload-prevention hint.
    loaded.Library = library.release();
    loaded.Path = absolute;
    loaded.CreateView = create;
    return true;
}

bool TFlashModule::IsLoaded()
{
    return Loaded().Library != nullptr;
}

QString TFlashModule::LoadedPath()
{
    return Loaded().Path;
}

std::unique_ptr<TFlashPlayer> TFlashModule::CreatePlayer(QWidget* parent, QString* error)
{
    const TLoadedModule& loaded = Loaded();
    // CreateView is set only by a successful LoadFrom, so null here means no module is loaded.
    if (!loaded.CreateView) {
        SetError(error, QStringLiteral("the Flash module is not loaded"));
        return nullptr;
    }
    TFlashView* view = loaded.CreateView(parent);
    if (!view) {
        SetError(error,
                 QStringLiteral("%1: cannot make a Flash view (the program has no widget application, "
                                "or the Flash player files are missing)")
                     .arg(loaded.Path));
        return nullptr;
    }
    return std::make_unique<TFlashPlayer>(view);
}

TFlashPlayer::TFlashPlayer(TFlashView* view, QObject* parent)
    : QObject(parent)
    , m_view(view)
{
    // The view reports Shown, PlayedThrough, Failed and ViewGone back through this object.
    if (m_view)
        m_view->SetEvents(this);
}

TFlashPlayer::~TFlashPlayer()
{
    if (m_view) {
        // The player is unregistered before the view is deleted, so the view cannot call back into
        // a player that is being destroyed.
        m_view->SetEvents(nullptr);
        delete m_view;
    }
}

QWidget* TFlashPlayer::Widget() const
{
    return m_view ? m_view->Widget() : nullptr;
}

void TFlashPlayer::Prepare()
{
    if (m_view)
        m_view->Prepare();
}

void TFlashPlayer::LoadFile(const QString& path)
{
    if (m_view)
        m_view->LoadFile(path);
}

void TFlashPlayer::LoadBytes(const QByteArray& bytes, const QString& name)
{
    if (m_view)
        m_view->LoadBytes(bytes, name);
}

void TFlashPlayer::LoadWebFlash(const QString& address)
{
    // The address is parsed strictly and passed on even when invalid; the view rejects anything
    // but a valid http or https address.
    if (m_view)
        m_view->LoadWebFlash(QUrl(address, QUrl::StrictMode));
}

void TFlashPlayer::LoadWebImage(const QString& address)
{
    if (m_view)
        m_view->LoadWebImage(QUrl(address, QUrl::StrictMode));
}

void TFlashPlayer::Clear()
{
    if (m_view)
        m_view->Clear();
}

void TFlashPlayer::Play()
{
    if (m_view)
        m_view->Play();
}

void TFlashPlayer::Stop()
{
    if (m_view)
        m_view->Stop();
}

void TFlashPlayer::Rewind()
{
    if (m_view)
        m_view->Rewind();
}

void TFlashPlayer::Restart()
{
    if (!m_view)
        return;
    // Rewind keeps the previous playing or stopped state, so Play must follow it to be sure the
    // item runs from frame 0.
    m_view->Rewind();
    m_view->Play();
}

bool TFlashPlayer::IsPlaying() const
{
    return m_view && m_view->IsPlaying();
}

TFlashContent TFlashPlayer::Content() const
{
    return m_view ? m_view->Content() : TFlashContent::None;
}

std::optional<TFlashMovieInfo> TFlashPlayer::Movie() const
{
    return m_view ? m_view->Movie() : std::nullopt;
}

void TFlashPlayer::SetMouse(TFlashMouse mouse)
{
    if (m_view)
        m_view->SetMouse(mouse);
}

void TFlashPlayer::SetScale(TFlashScale scale)
{
    if (m_view)
        m_view->SetScale(scale);
}

void TFlashPlayer::SetBackground(QRgb colour)
{
    if (m_view)
        m_view->SetBackground(colour);
}

void TFlashPlayer::SetTimeLimit(int limit_ms)
{
    if (m_view)
        m_view->SetTimeLimit(limit_ms);
}

void TFlashPlayer::FlashShown()
{
    emit Shown();
}

void TFlashPlayer::FlashPlayedThrough()
{
    emit PlayedThrough();
}

void TFlashPlayer::FlashFailed(const QString& reason)
{
    emit Failed(reason);
}

// Called when the view's widget has been destroyed with its parent; with the pointer cleared,
// every method above does nothing and the destructor deletes nothing.
void TFlashPlayer::FlashViewGone()
{
    m_view = nullptr;
}
