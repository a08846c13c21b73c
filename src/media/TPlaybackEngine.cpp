/*
 * Drives libmpv for one item at a time. Local items are never given to mpv as paths: LoadSpec
 * registers a TSourceSpec under a number and loads a custom-protocol URI, and OpenStream turns
 * that number back into a fresh TMediaSource that mpv reads through callbacks. The wakeup callback
 * posts DrainEvents to the owner's thread, where HandleEvent follows the current playlist entry
 * and emits Loaded, Ended and Failed. A render thread draws frames in software and posts them
 * back. Generation counters let Close and each new load discard stale frames and MIDI renders, and
 * MIDI items are first rendered to WAV on a worker thread.
 */
#include "media/TPlaybackEngine.h"

#include "media/EngineLibraries.h"
#include "media/TMediaSource.h"
#include "media/TMidiFile.h"
#include "media/TMidiRenderer.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <condition_variable>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The scheme of the URIs that LoadSpec builds and OpenStream accepts.
constexpr const char* kProtocol = "tavolin-item";
// TPlaybackEngine::kNetworkTimeout_s as the engine's option text.
constexpr const char* kNetworkTimeoutText = "10";
static_assert(TPlaybackEngine::kNetworkTimeout_s == 10);
// MIDI files are read whole before they are rendered; anything larger is not a song.
constexpr qint64 kMaxMidiBytes = 16 << 20;

// Reads a byte array held in memory (a rendered MIDI song).
class TByteArraySource final : public TMediaSource {
public:
    TByteArraySource(QByteArray bytes, QString nameHint)
        : m_bytes(std::move(bytes))
        , m_nameHint(std::move(nameHint))
    {}
    qint64 Read(char* data, qint64 maxBytes) override
    {
        // Clamped like a file range, so a position at or past the end reads nothing.
        const qint64 count = std::min(maxBytes, qint64(m_bytes.size()) - m_position);
        if (count <= 0)
            return 0;
        std::memcpy(data, m_bytes.constData() + m_position, size_t(count));
        m_position += count;
        return count;
    }
    bool Seek(qint64 position) override
    {
        if (position < 0 || position > m_bytes.size())
            return false;
        m_position = position;
        return true;
    }
    qint64 Size() const override { return m_bytes.size(); }
    QString NameHint() const override { return m_nameHint; }

private:
    QByteArray m_bytes;
    QString m_nameHint;
    qint64 m_position = 0;
};

// What an item is read from; a fresh source is made each time the engine opens it.
struct TSourceSpec {
    QString Path;
    qint64 Offset = 0;
    qint64 Size = -1;
    QByteArray Memory;  // used instead of Path when not null
    QString NameHint;
};

std::unique_ptr<TMediaSource> MakeSource(const TSourceSpec& spec, QString* error)
{
    // Memory takes priority whenever it is non-null, even when empty.
    if (!spec.Memory.isNull())
        return std::make_unique<TByteArraySource>(spec.Memory, spec.NameHint);
    auto source = TFileRangeSource::Open(spec.Path, spec.Offset, spec.Size, error);
    // The spec's hint replaces the file name, so a packed item keeps the extension that format
    // probing goes by.
    if (source && !spec.NameHint.isEmpty())
        source->SetNameHint(spec.NameHint);
    return source;
}

// Letters and digits of a file name's extension, at most eight.
QString SafeExtension(const QString& name)
{
    // The extension goes into the URI, so only lower-case letters and digits are kept. For
    // example, "Song.MP3" gives "mp3" and "a.tar-gz" gives "targz"; more than eight kept
    // characters give no extension.
    QString ext;
    for (QChar c : QFileInfo(name).suffix().toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            ext += c;
    }
    return ext.size() <= 8 ? ext : QString();
}

// mpv's stream callbacks over a TMediaSource.
int64_t StreamRead(void* cookie, char* buffer, uint64_t bytes)
{
    // Returns the source's own result, 0 at the end or -1 on a read error, to mpv unchanged.
    return static_cast<TMediaSource*>(cookie)->Read(buffer, qint64(std::min<uint64_t>(bytes, 1 << 30)));
}
int64_t StreamSeek(void* cookie, int64_t offset)
{
    // mpv expects the new position back when the seek succeeds.
    return static_cast<TMediaSource*>(cookie)->Seek(offset) ? offset : int64_t(MPV_ERROR_GENERIC);
}
int64_t StreamSize(void* cookie)
{
    const qint64 size = static_cast<TMediaSource*>(cookie)->Size();
    // -1 becomes MPV_ERROR_UNSUPPORTED, libmpv's code for an unknown size.
    return size >= 0 ? int64_t(size) : int64_t(MPV_ERROR_UNSUPPORTED);
}
void StreamClose(void* cookie)
{
    // Deletes the source whose ownership OpenStream handed to mpv in the cookie.
    delete static_cast<TMediaSource*>(cookie);
}

}  // namespace

// The render fields are guarded by RenderMutex because the render thread reads and writes them.
// Sources is guarded by SourcesMutex because OpenStream is called from inside mpv.
class TPlaybackEngine::TCore {
public:
    TCore(TPlaybackEngine& owner, TAudioOutput audio);
    ~TCore();

    TPlaybackEngine& Owner;
    const TMpvLibrary* Api = nullptr;  // set when libmpv could be loaded
    mpv_handle* Mpv = nullptr;         // set while the engine runs
    QString StartError;
    QString LastError;

    // The item being played.
    qint64 EntryId = -1;        // mpv's playlist entry of the current item; -1 none
    bool EntryStarted = false;  // its START_FILE was seen
    bool Loaded = false;
    bool WaitingForVideo = false;  // opened; Loaded follows when the video's size is known
    bool HasVideo = false;         // the item has a video track
    bool AtEnd = false;
    quint64 Generation = 0;  // bumped by every Load and Close

    // Byte sources the stream callbacks may open, by number.
    std::mutex SourcesMutex;
    std::map<quint64, TSourceSpec> Sources;
    // Starts at 1 and only grows, so a URI from an earlier load never names the current item's
    // source.
    quint64 NextSource = 1;

    // MIDI rendering of the item being loaded.
    std::thread MidiThread;
    std::atomic<bool> MidiCancel{false};

    // The render thread.
    std::thread RenderThread;
    std::mutex RenderMutex;
    std::condition_variable RenderWake;
    bool RenderStop = false;
    bool RenderUpdate = false;
    bool RenderRedraw = false;
    QSize RequestedSize;  // SetFrameSize
    QSize VideoSize;      // dwidth x dheight from the core
    // Close raises it under RenderMutex. Each pending frame carries the value it was rendered
    // under, and DeliverFrame compares the two.
    quint64 RenderGeneration = 0;
    QImage PendingFrame;
    quint64 PendingGeneration = 0;
    // True while a DeliverFrame is queued. At most one is posted at a time; later frames only
    // replace PendingFrame.
    bool FramePosted = false;
    QImage LastFrame;
    std::function<void(const QImage&)> FrameCallback;
    // Merges wakeups: set when a DrainEvents is queued and cleared when that drain starts.
    std::atomic<bool> EventsPosted{false};

    bool LoadSpec(TSourceSpec spec, TStart start);
    bool LoadUri(const QByteArray& uri, TStart start);
    void StopMidi();
    void DrainEvents();
    void HandleEvent(const mpv_event& event);
    void MarkLoaded();
    void RequestRedraw();
    void RenderLoop(std::promise<QString>* started);
    void RenderFrame(mpv_render_context* context);
    void DeliverFrame();
    bool GetFlag(const char* name) const;
    void SetFlag(const char* name, bool value);
    void Command(std::initializer_list<const char*> args);

    static int OpenStream(void* userData, char* uri, mpv_stream_cb_info* info);
    static void OnWakeup(void* data);
    static void OnRenderUpdate(void* data);
};

TPlaybackEngine::TCore::TCore(TPlaybackEngine& owner, TAudioOutput audio)
    : Owner(owner)
{
    // The engine reads and writes numbers with the C locale's decimal point.
    std::setlocale(LC_NUMERIC, "C");
    Api = MpvLibrary(&StartError);
    if (!Api)
        return;
    Mpv = Api->mpv_create();
    if (!Mpv) {
        StartError = QStringLiteral("the playback engine cannot be created");
        return;
    }
    // Nothing from the user's mpv set-up, no scripts, no key bindings, no other files
    // looked up beside an item, no addresses followed from inside a file.
    static const std::pair<const char*, const char*> options[] = {
        {"config", "no"},
        {"terminal", "no"},
        {"msg-level", "all=no"},
        {"idle", "yes"},
        {"keep-open", "yes"},
        {"vo", "libmpv"},
        {"hwdec", "no"},
        {"audio-fallback-to-null", "yes"},
        {"audio-display", "no"},
        {"osc", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"ytdl", "no"},
        {"network-timeout", kNetworkTimeoutText},
        {"load-scripts", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"access-references", "no"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"cover-art-auto", "no"},
        {"resume-playback", "no"},
        {"save-position-on-quit", "no"},
        {"pause", "yes"},
    };
    // Return codes are ignored, so an option this libmpv rejects does not stop the start.
    for (const auto& [name, value] : options)
        Api->mpv_set_option_string(Mpv, name, value);
    if (audio == TAudioOutput::Null)
        Api->mpv_set_option_string(Mpv, "ao", "null");
    // Options are set before mpv_initialize. On failure the handle is destroyed, and IsReady stays
    // false with StartError set.
    if (Api->mpv_initialize(Mpv) < 0) {
        StartError = QStringLiteral("the playback engine cannot be started");
        Api->mpv_terminate_destroy(Mpv);
        Mpv = nullptr;
        return;
    }
    // Every URI with this scheme is opened through OpenStream, with this core as userData.
    Api->mpv_stream_cb_add_ro(Mpv, kProtocol, this, &TCore::OpenStream);
    // These arrive as PROPERTY_CHANGE events: end of file for Ended, and the display size, which
    // holds back Loaded for video.
    Api->mpv_observe_property(Mpv, 0, "eof-reached", MPV_FORMAT_FLAG);
    Api->mpv_observe_property(Mpv, 0, "dwidth", MPV_FORMAT_INT64);
    Api->mpv_observe_property(Mpv, 0, "dheight", MPV_FORMAT_INT64);
    Api->mpv_set_wakeup_callback(Mpv, &TCore::OnWakeup, this);

    std::promise<QString> started;
    std::future<QString> result = started.get_future();
    // The render context is created on the render thread itself, and the constructor waits on the
    // future for the outcome. started can live in this frame because result.get() returns only
    // after the thread's set_value, and the thread does not use it afterwards.
    RenderThread = std::thread([this, &started] { RenderLoop(&started); });
    StartError = result.get();
    // A renderer that cannot start takes the whole engine down. The thread has already returned,
    // so the join ends at once.
    if (!StartError.isEmpty()) {
        RenderThread.join();
        Api->mpv_set_wakeup_callback(Mpv, nullptr, nullptr);
        Api->mpv_terminate_destroy(Mpv);
        Mpv = nullptr;
    }
}

TPlaybackEngine::TCore::~TCore()
{
    // The MIDI worker is cancelled and joined before the core it uses goes away.
    StopMidi();
    if (!Mpv)
        return;
    // Cleared first so that no DrainEvents is posted for a core being torn down.
    Api->mpv_set_wakeup_callback(Mpv, nullptr, nullptr);
    Command({"stop"});
    {
        std::lock_guard lock(RenderMutex);
        RenderStop = true;
    }
    RenderWake.notify_all();
    RenderThread.join();  // frees the render context before the core goes
    Api->mpv_terminate_destroy(Mpv);
}

void TPlaybackEngine::TCore::Command(std::initializer_list<const char*> args)
{
    std::vector<const char*> list(args);
    // mpv_command takes a null-terminated argument array; its result is ignored.
    list.push_back(nullptr);
    Api->mpv_command(Mpv, list.data());
}

bool TPlaybackEngine::TCore::GetFlag(const char* name) const
{
    int value = 0;
    // Gives false when the engine is not running or the property cannot be read.
    return Mpv && Api->mpv_get_property(Mpv, name, MPV_FORMAT_FLAG, &value) >= 0 && value;
}

void TPlaybackEngine::TCore::SetFlag(const char* name, bool value)
{
    int flag = value ? 1 : 0;
    if (Mpv)
        Api->mpv_set_property(Mpv, name, MPV_FORMAT_FLAG, &flag);
}

void TPlaybackEngine::TCore::StopMidi()
{
    // Cancel, join, then reset, so the next render starts uncancelled. RenderMidiToWav checks this
    // flag between blocks, so the join waits for at most one block.
    MidiCancel.store(true);
    if (MidiThread.joinable())
        MidiThread.join();
    MidiCancel.store(false);
}

bool TPlaybackEngine::TCore::LoadSpec(TSourceSpec spec, TStart start)
{
    const QString ext = SafeExtension(spec.NameHint.isEmpty() ? spec.Path : spec.NameHint);
    quint64 number = 0;
    {
        std::lock_guard lock(SourcesMutex);
        // The map is cleared and refilled under the lock because OpenStream reads it from inside
        // mpv.
        number = NextSource++;
        // Only the item being loaded can be opened from now on.
        Sources.clear();
        Sources.emplace(number, std::move(spec));
    }
    const QByteArray uri = QByteArray(kProtocol) + "://" + QByteArray::number(number) +
        (ext.isEmpty() ? QByteArray() : "." + ext.toLatin1());
    return LoadUri(uri, start);
}

bool TPlaybackEngine::TCore::LoadUri(const QByteArray& uri, TStart start)
{
    // Pause is set before loadfile, so a paused start never plays its first moment.
    SetFlag("pause", start == TStart::Paused);
    const char* args[] = {"loadfile", uri.constData(), "replace", nullptr};
    mpv_node result{};
    // loadfile with replace returns the new playlist entry's id. It is kept so that events still
    // arriving for the replaced entry are ignored.
    if (Api->mpv_command_ret(Mpv, args, &result) < 0) {
        LastError = QStringLiteral("the item cannot be queued for playing");
        return false;
    }
    // Stays -1 when no id comes back; HandleEvent then adopts the first START_FILE it sees.
    EntryId = -1;
    if (result.format == MPV_FORMAT_NODE_MAP) {
        for (int i = 0; i < result.u.list->num; ++i) {
            if (std::strcmp(result.u.list->keys[i], "playlist_entry_id") == 0 &&
                result.u.list->values[i].format == MPV_FORMAT_INT64)
                EntryId = result.u.list->values[i].u.int64;
        }
    }
    Api->mpv_free_node_contents(&result);
    EntryStarted = false;
    Loaded = false;
    WaitingForVideo = false;
    HasVideo = false;
    AtEnd = false;
    return true;
}

int TPlaybackEngine::TCore::OpenStream(void* userData, char* uri, mpv_stream_cb_info* info)
{
    auto* core = static_cast<TCore*>(userData);
    const QByteArray text(uri);
    const QByteArray prefix = QByteArray(kProtocol) + "://";
    if (!text.startsWith(prefix))
        return MPV_ERROR_LOADING_FAILED;
    const QByteArray rest = text.mid(prefix.size());
    bool ok = false;
    // The number is the part before the first dot, so "7.avi" gives 7. A non-number, or a number
    // no longer in Sources, fails the open.
    const quint64 number = rest.left(rest.indexOf('.') < 0 ? rest.size() : rest.indexOf('.')).toULongLong(&ok);
    TSourceSpec spec;
    {
        std::lock_guard lock(core->SourcesMutex);
        const auto found = core->Sources.find(number);
        if (!ok || found == core->Sources.end())
            return MPV_ERROR_LOADING_FAILED;
        // Copied out so that the lock is not held while the file is opened.
        spec = found->second;
    }
    std::unique_ptr<TMediaSource> source = MakeSource(spec, nullptr);
    if (!source)
        return MPV_ERROR_LOADING_FAILED;
    // Ownership passes to mpv, and StreamClose deletes the source.
    info->cookie = source.release();
    info->read_fn = &StreamRead;
    info->seek_fn = &StreamSeek;
    info->size_fn = &StreamSize;
    info->close_fn = &StreamClose;
    return 0;
}

void TPlaybackEngine::TCore::OnWakeup(void* data)
{
    auto* core = static_cast<TCore*>(data);
    // This may run on any thread. Only the first wakeup since the last drain posts DrainEvents;
    // later ones are covered by that pending drain.
    if (core->EventsPosted.exchange(true))
        return;
    QMetaObject::invokeMethod(
        &core->Owner, [core] { core->DrainEvents(); }, Qt::QueuedConnection);
}

void TPlaybackEngine::TCore::DrainEvents()
{
    // Cleared before draining, so a wakeup that arrives during the loop posts another drain
    // instead of being lost.
    EventsPosted.store(false);
    while (Mpv) {
        // A timeout of 0 only polls, and MPV_EVENT_NONE means the queue is empty.
        const mpv_event* event = Api->mpv_wait_event(Mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        HandleEvent(*event);
    }
}

void TPlaybackEngine::TCore::HandleEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_START_FILE: {
        const auto* start = static_cast<const mpv_event_start_file*>(event.data);
        // Only START_FILE of the entry that loadfile returned counts; without an id, the first one
        // seen is adopted.
        if (EntryId < 0 || start->playlist_entry_id == EntryId) {
            EntryId = start->playlist_entry_id;
            EntryStarted = true;
        }
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        // FILE_LOADED is taken only after the current entry's START_FILE has been seen, and only
        // once per item.
        if (EntryStarted && !Loaded) {
            // With a video track, Loaded waits for the video's size.
            char* video = Api->mpv_get_property_string(Mpv, "vid");
            // A null result or "no" means no video track, and Loaded is then emitted at once.
            WaitingForVideo = video && std::strcmp(video, "no") != 0;
            HasVideo = WaitingForVideo;
            Api->mpv_free(video);
            if (!WaitingForVideo)
                MarkLoaded();
        }
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        // Ends of other entries, such as the one that loadfile replaced, are ignored.
        if (!EntryStarted || end->playlist_entry_id != EntryId)
            break;
        EntryStarted = false;
        Loaded = false;
        WaitingForVideo = false;
        // Any other end reason resets the state without a signal.
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            LastError =
                QStringLiteral("cannot be played (%1)").arg(QString::fromUtf8(Api->mpv_error_string(end->error)));
            emit Owner.Failed(LastError);
        } else if (end->reason == MPV_END_FILE_REASON_EOF) {
            AtEnd = true;
            emit Owner.Ended();
        }
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        if (std::strcmp(property->name, "eof-reached") == 0 && property->format == MPV_FORMAT_FLAG) {
            const bool atEnd = *static_cast<int*>(property->data) != 0;
            // Ended is emitted once each time the end is reached, and only for a loaded item. With
            // keep-open the file stays open at its end, and eof-reached clearing again, as after a
            // seek back, makes it ready to fire once more.
            if (atEnd && !AtEnd && Loaded) {
                AtEnd = true;
                emit Owner.Ended();
            } else if (!atEnd) {
                AtEnd = false;
            }
        } else if (std::strcmp(property->name, "dwidth") == 0 || std::strcmp(property->name, "dheight") == 0) {
            const qint64 value = property->format == MPV_FORMAT_INT64 ? *static_cast<int64_t*>(property->data) : 0;
            bool sized = false;
            {
                std::lock_guard lock(RenderMutex);
                // name[1] tells "dwidth" from "dheight". Values are clamped to 0–16384, and a
                // non-integer value counts as 0.
                if (property->name[1] == 'w')
                    VideoSize.setWidth(int(std::clamp<qint64>(value, 0, 16384)));
                else
                    VideoSize.setHeight(int(std::clamp<qint64>(value, 0, 16384)));
                sized = !VideoSize.isEmpty();
            }
            // A new size needs a redraw at that size even when no new frame is coming.
            RequestRedraw();
            // For video, Loaded waits until both dimensions are non-zero.
            if (sized && WaitingForVideo && EntryStarted)
                MarkLoaded();
        }
        break;
    }
    default:
        break;
    }
}

void TPlaybackEngine::TCore::MarkLoaded()
{
    WaitingForVideo = false;
    Loaded = true;
    emit Owner.Loaded();
}

void TPlaybackEngine::TCore::OnRenderUpdate(void* data)
{
    auto* core = static_cast<TCore*>(data);
    {
        std::lock_guard lock(core->RenderMutex);
        // Called by libmpv; it only sets the flag and wakes the render loop, leaving all render
        // calls to that loop.
        core->RenderUpdate = true;
    }
    core->RenderWake.notify_all();
}

void TPlaybackEngine::TCore::RequestRedraw()
{
    {
        std::lock_guard lock(RenderMutex);
        RenderRedraw = true;
    }
    RenderWake.notify_all();
}

void TPlaybackEngine::TCore::RenderLoop(std::promise<QString>* started)
{
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context* context = nullptr;
    if (Api->mpv_render_context_create(&context, Mpv, params) < 0) {
        started->set_value(QStringLiteral("the playback engine's software renderer cannot be started"));
        return;
    }
    Api->mpv_render_context_set_update_callback(context, &TCore::OnRenderUpdate, this);
    started->set_value(QString());

    std::unique_lock lock(RenderMutex);
    // framesGeneration spots a new item, which resets whether a frame has been drawn for it.
    quint64 framesGeneration = RenderGeneration;
    bool haveFrame = false;
    for (;;) {
        RenderWake.wait(lock, [this] { return RenderStop || RenderUpdate || RenderRedraw; });
        if (RenderStop)
            break;
        const bool redraw = RenderRedraw;
        RenderUpdate = RenderRedraw = false;
        if (RenderGeneration != framesGeneration) {
            framesGeneration = RenderGeneration;
            haveFrame = false;
        }
        // The lock is released while rendering so that other threads can set sizes and take frames
        // in the meantime; RenderFrame takes the lock itself.
        lock.unlock();
        // A redraw before the item's first frame would only show black.
        const uint64_t flags = Api->mpv_render_context_update(context);
        // mpv_render_context_update runs on every wake, and UPDATE_FRAME says that a new frame is
        // due.
        haveFrame |= (flags & MPV_RENDER_UPDATE_FRAME) != 0;
        if ((flags & MPV_RENDER_UPDATE_FRAME) || (redraw && haveFrame))
            RenderFrame(context);
        lock.lock();
    }
    lock.unlock();
    Api->mpv_render_context_set_update_callback(context, nullptr, nullptr);
    Api->mpv_render_context_free(context);
}

void TPlaybackEngine::TCore::RenderFrame(mpv_render_context* context)
{
    QSize size;
    quint64 generation = 0;
    {
        std::lock_guard lock(RenderMutex);
        // The size set by SetFrameSize takes priority over the video's own size.
        size = RequestedSize.isEmpty() ? VideoSize : RequestedSize;
        generation = RenderGeneration;
    }
    // Without a size (sound, or before the video's size is known) the frame is still
    // taken, so that playback never waits for it, and then dropped.
    const bool keep = !size.isEmpty();
    if (!keep)
        size = QSize(16, 16);
    // On little-endian machines, Format_RGB32 stores its bytes in the same order as "bgr0".
    QImage frame(size, QImage::Format_RGB32);
    if (frame.isNull())
        return;
    // The stride is taken from the QImage so that rows are written at Qt's line alignment.
    int sizeArg[2] = {size.width(), size.height()};
    size_t stride = size_t(frame.bytesPerLine());
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, sizeArg},   {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0")},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride}, {MPV_RENDER_PARAM_SW_POINTER, frame.bits()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (Api->mpv_render_context_render(context, params) < 0 || !keep)
        return;
    // The fourth byte of each pixel is left undefined by the renderer.
    for (int y = 0; y < frame.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    bool post = false;
    {
        std::lock_guard lock(RenderMutex);
        // A newer frame replaces one not yet delivered, so only the latest reaches the owner.
        PendingFrame = std::move(frame);
        PendingGeneration = generation;
        post = !FramePosted;
        FramePosted = true;
    }
    if (post)
        QMetaObject::invokeMethod(
            &Owner, [this] { DeliverFrame(); }, Qt::QueuedConnection);
}

void TPlaybackEngine::TCore::DeliverFrame()
{
    QImage frame;
    {
        std::lock_guard lock(RenderMutex);
        // Cleared first, so the next rendered frame posts a fresh delivery even when this one is
        // dropped.
        FramePosted = false;
        // Frames rendered for an item that has been replaced or closed since, or left in
        // the renderer when a sound file follows a movie, are not shown.
        if (PendingGeneration != RenderGeneration || !Loaded || !HasVideo)
            return;
        frame = std::move(PendingFrame);
        PendingFrame = QImage();
    }
    if (frame.isNull())
        return;
    LastFrame = frame;
    if (FrameCallback)
        FrameCallback(frame);
}

TPlaybackEngine::TPlaybackEngine(TAudioOutput audio, QObject* parent)
    : QObject(parent)
    , m_core(std::make_unique<TCore>(*this, audio))
{}

TPlaybackEngine::~TPlaybackEngine() = default;

bool TPlaybackEngine::IsReady() const
{
    return m_core->Mpv != nullptr;
}

QString TPlaybackEngine::StartError() const
{
    return m_core->StartError;
}

QString TPlaybackEngine::LastError() const
{
    return m_core->LastError;
}

bool TPlaybackEngine::Load(const QString& path, TStart start)
{
    return LoadRange(path, 0, -1, QString(), start);
}

bool TPlaybackEngine::LoadAddress(const QString& address, TStart start)
{
    TCore& core = *m_core;
    // Every load starts with Close, which discards the current item, any pending MIDI render and
    // its frames, even when the new item is then refused.
    Close();
    if (!IsReady()) {
        core.LastError = core.StartError;
        return false;
    }
    // Only http and https addresses with a host are passed on. StrictMode rejects malformed text
    // instead of repairing it.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        core.LastError = QStringLiteral("only http and https addresses are played");
        return false;
    }
    // Addresses skip the stream protocol and reach mpv as encoded URLs.
    return core.LoadUri(url.toEncoded(), start);
}

bool TPlaybackEngine::LoadRange(const QString& path, qint64 offset, qint64 size, const QString& nameHint, TStart start)
{
    TCore& core = *m_core;
    Close();
    if (!IsReady()) {
        core.LastError = core.StartError;
        return false;
    }
    QString error;
    // Opened here to check the file and range up front and to sniff the first bytes; mpv later
    // opens its own source from the spec.
    auto source = TFileRangeSource::Open(path, offset, size, &error);
    if (!source) {
        core.LastError = error;
        return false;
    }
    TSourceSpec spec;
    // The path is made absolute so that OpenStream, called later from inside mpv, does not depend
    // on the working directory.
    spec.Path = QFileInfo(path).absoluteFilePath();
    spec.Offset = offset;
    // The resolved size, so a size of -1 becomes the actual length.
    spec.Size = source->Size();
    spec.NameHint = nameHint.isEmpty() ? QFileInfo(path).fileName() : nameHint;

    QByteArray head(12, '\0');
    // Reads up to 12 bytes, enough to reach the RIFF form type at offset 8. A short file gives a
    // shorter head, and a read error gives an empty one.
    head.resize(qsizetype(std::max<qint64>(source->Read(head.data(), head.size()), 0)));
    if (!LooksLikeMidi(head))
        return core.LoadSpec(std::move(spec), start);

    // MIDI: rendered to sound on a worker, then played from memory.
    if (spec.Size > kMaxMidiBytes) {
        core.LastError = QStringLiteral("too large for a MIDI file");
        return false;
    }
    // The whole file is read because RenderMidiToWav needs all of its bytes in memory.
    QByteArray midi(qsizetype(spec.Size), '\0');
    if (!source->Seek(0) || source->Read(midi.data(), midi.size()) != midi.size()) {
        core.LastError = QStringLiteral("cannot be read");
        return false;
    }
    // The generation at load time. A result posted after a Close or another load no longer matches
    // it and is dropped.
    const quint64 generation = core.Generation;
    const QString soundFont = DefaultSoundFontPath();
    const QString hint = QFileInfo(spec.NameHint).completeBaseName() + QStringLiteral(".wav");
    // The worker holds copies of everything except core. StopMidi, called by Close and by the
    // core's destructor, joins it before core can go away.
    core.MidiThread = std::thread([this, &core, midi, soundFont, generation, hint, start] {
        QString reason;
        const QByteArray wav = soundFont.isEmpty()
            ? QByteArray()
            : RenderMidiToWav(midi, soundFont, TMidiRenderLimits(), &core.MidiCancel, &reason);
        if (soundFont.isEmpty())
            reason = QStringLiteral("no sound font for MIDI music is installed");
        // A cancelled render posts nothing, since Close has already moved on.
        if (core.MidiCancel.load())
            return;
        // The rendered sound is loaded on the owner's thread, where the core's other state is
        // changed.
        QMetaObject::invokeMethod(
            this,
            [this, &core, wav, reason, generation, hint, start] {
                if (generation != core.Generation)
                    return;
                if (wav.isEmpty()) {
                    core.LastError = QStringLiteral("cannot be played (%1)").arg(reason);
                    emit Failed(core.LastError);
                    return;
                }
                TSourceSpec rendered;
                rendered.Memory = wav;
                rendered.NameHint = hint;
                // A failure here is reported by a signal because LoadRange has already returned
                // true.
                if (!core.LoadSpec(std::move(rendered), start))
                    emit Failed(core.LastError);
            },
            Qt::QueuedConnection);
    });
    // true means the render has started; the outcome comes later as Loaded or Failed.
    return true;
}

void TPlaybackEngine::Close()
{
    TCore& core = *m_core;
    // The MIDI worker is joined before either generation moves on, and both move on before stop is
    // sent, so frames and results of the old item are discarded.
    core.StopMidi();
    ++core.Generation;
    {
        std::lock_guard lock(core.RenderMutex);
        ++core.RenderGeneration;
        core.PendingFrame = QImage();
    }
    core.LastFrame = QImage();
    core.LastError.clear();
    // stop is sent only when an entry exists or has started, so closing an idle engine sends no
    // command.
    if (core.Mpv && (core.EntryId >= 0 || core.EntryStarted))
        core.Command({"stop"});
    {
        std::lock_guard lock(core.SourcesMutex);
        // Cleared so that mpv cannot reopen the old item's source.
        core.Sources.clear();
    }
    core.EntryId = -1;
    core.EntryStarted = false;
    core.Loaded = false;
    core.WaitingForVideo = false;
    core.HasVideo = false;
    core.AtEnd = false;
}

void TPlaybackEngine::Play()
{
    // At the end, where keep-open holds the last frame, Play starts again from zero instead of
    // unpausing at the end.
    if (m_core->Loaded && m_core->AtEnd)
        Restart();
    else
        m_core->SetFlag("pause", false);
}

void TPlaybackEngine::Pause()
{
    m_core->SetFlag("pause", true);
}

void TPlaybackEngine::Stop()
{
    m_core->SetFlag("pause", true);
    if (m_core->Loaded) {
        // Stop leaves the item paused at its start. An exact seek lands on time 0 rather than on a
        // keyframe.
        m_core->Command({"seek", "0", "absolute+exact"});
        m_core->AtEnd = false;
    }
}

void TPlaybackEngine::Restart()
{
    if (m_core->Loaded) {
        m_core->Command({"seek", "0", "absolute+exact"});
        m_core->AtEnd = false;
    }
    m_core->SetFlag("pause", false);
}

void TPlaybackEngine::SetMuted(bool muted)
{
    m_core->SetFlag("mute", muted);
}

bool TPlaybackEngine::Muted() const
{
    return m_core->GetFlag("mute");
}

bool TPlaybackEngine::IsLoaded() const
{
    return m_core->Loaded;
}

bool TPlaybackEngine::IsPlaying() const
{
    // The pause property is read live from mpv; Loaded and AtEnd are this side's own state.
    return m_core->Loaded && !m_core->AtEnd && !m_core->GetFlag("pause");
}

double TPlaybackEngine::Position_s() const
{
    double value = 0;
    // Gives 0 when nothing is loaded or the property cannot be read; negative values are also
    // shown as 0.
    if (!m_core->Loaded || m_core->Api->mpv_get_property(m_core->Mpv, "time-pos", MPV_FORMAT_DOUBLE, &value) < 0)
        return 0;
    return std::max(value, 0.0);
}

double TPlaybackEngine::Duration_s() const
{
    double value = 0;
    if (!m_core->Loaded || m_core->Api->mpv_get_property(m_core->Mpv, "duration", MPV_FORMAT_DOUBLE, &value) < 0)
        return 0;
    return std::max(value, 0.0);
}

QSize TPlaybackEngine::VideoSize() const
{
    int64_t width = 0, height = 0;
    // Both dimensions must be readable. This is mpv's current display size, not the size cached
    // for rendering.
    if (!m_core->Loaded || m_core->Api->mpv_get_property(m_core->Mpv, "dwidth", MPV_FORMAT_INT64, &width) < 0 ||
        m_core->Api->mpv_get_property(m_core->Mpv, "dheight", MPV_FORMAT_INT64, &height) < 0)
        return QSize();
    return QSize(int(width), int(height));
}

void TPlaybackEngine::SetFrameSize(const QSize& size)
{
    {
        std::lock_guard lock(m_core->RenderMutex);
        // An invalid size clears the request, so frames follow the video's own size. Larger sizes
        // are cut to 16384 in each direction.
        m_core->RequestedSize = size.isValid() ? size.boundedTo(QSize(16384, 16384)) : QSize();
    }
    m_core->RequestRedraw();
}

void TPlaybackEngine::SetFrameCallback(std::function<void(const QImage&)> callback)
{
    // DeliverFrame calls this on the owner's thread for each frame it shows.
    m_core->FrameCallback = std::move(callback);
}

QImage TPlaybackEngine::LastFrame() const
{
    return m_core->LastFrame;
}

// The meta-object code lives here, not with the rest of the library's, so that a program
// using the engine alone does not pull in the movie inspection (and libavformat) with it.
#include "moc_TPlaybackEngine.cpp"
