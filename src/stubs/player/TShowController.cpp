/*
 * Runs a TShowSession against a clock. Start builds the screen backgrounds and starts the session.
 * Update asks the session what is due and acts on it: it prepares slots, starts or stops the live
 * player and music, and draws the empty message, then Schedule arms a single-shot timer for the
 * next wake. In Worker mode slots are prepared on a one-thread pool and the result is queued back
 * to this object's thread; in Inline mode they are prepared inside Update. Stop bumps a generation
 * counter so that results from an earlier start are thrown away. Players report back through
 * signals, which feed the session and call Update again.
 */
#include "TShowController.h"

#include "PlayerLog.h"

#include <QPainter>

#include <algorithm>

using namespace player;

namespace {

// Flash animations run at this rate when nothing better is known.
constexpr double kDefaultFlashRate = 12.0;

}  // namespace

// Members are built in declaration order, and m_options comes before m_session in the class, so
// the session is constructed from options that are already set.
TShowController::TShowController(const TShowInputs& inputs, const TViewerSettings& viewer, std::uint64_t seed,
                                 const TShowClock& clock, TPrepareMode mode, QObject* parent)
    : QObject(parent)
    , m_inputs(inputs)
    , m_options(OptionsOf(inputs.Project, viewer))
    , m_seed(seed)
    , m_clock(clock)
    , m_mode(mode)
    , m_captions(std::make_unique<TQtCaptionPainter>(inputs.Project.CaptionFont))
    , m_session(inputs.Project, m_options, seed)
{
    // A single worker prepares at most one slot at a time.
    m_pool.setMaxThreadCount(1);
    // The timer is single-shot because Schedule re-arms it after every Update for the wake time
    // just computed.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TShowController::Update);
}

TShowController::~TShowController()
{
    // Stop waits for the pool, so no task that captured this is still running when the members are
    // destroyed.
    Stop();
}

void TShowController::SetPlayers(TLivePlayer* movies, TLivePlayer* flash, TMusicPlayer* music)
{
    // Both live players feed the same handlers; each handler compares sender() with m_livePlayer,
    // so only the one playing now counts.
    for (TLivePlayer* player : {movies, flash}) {
        if (!player)
            continue;
        connect(player, &TLivePlayer::Frame, this, &TShowController::OnLiveFrame);
        connect(player, &TLivePlayer::Ended, this, &TShowController::OnLiveEnded);
        connect(player, &TLivePlayer::Failed, this, &TShowController::OnLiveFailed);
    }
    m_movies = movies;
    m_flash = flash;
    m_musicPlayer = music;
    if (music) {
        connect(music, &TMusicPlayer::Ended, this, [this] {
            // The signal can arrive after Stop or before Start; only a running session records the
            // end, and Update then starts whatever the music state says comes next.
            if (m_session.Started()) {
                m_session.Music().Ended(m_clock.Now_ms());
                Update();
            }
        });
        connect(music, &TMusicPlayer::Failed, this, [this](const QString& reason) {
            if (!m_session.Started())
                return;
            const int piece = m_session.Music().Playing();
            // The index is checked only for the log text; the failure is reported to the session
            // even when the piece is out of range.
            if (piece >= 0 && static_cast<std::size_t>(piece) < m_inputs.Project.MusicList.size())
                PlayerLog(
                    QStringLiteral("music %1 (%2) is left out: %3")
                        .arg(piece + 1)
                        .arg(QString::fromStdString(m_inputs.Project.MusicList[std::size_t(piece)].Caption), reason));
            m_session.Music().Failed(m_clock.Now_ms());
            Update();
        });
    }
}

void TShowController::Stop()
{
    m_timer.stop();
    // Any prepared result still on its way carries the old generation and is dropped by
    // TakePrepared.
    ++m_generation;
    StopLive();
    if (m_musicPlayer)
        m_musicPlayer->Stop();
    // This blocks until a running preparation finishes; its queued result is then rejected by the
    // generation check.
    m_pool.waitForDone();
}

void TShowController::Start(const std::vector<TScreenSize>& screens)
{
    // Stopping first also waits for the pool, so no worker still reads m_sizes or m_backgrounds
    // while they are replaced below.
    Stop();
    m_sizes = screens;
    std::string error;
    const auto read = [](const TItemPlace& place, std::vector<unsigned char>& bytes, std::string& why) {
        return ReadPlace(place, bytes, why);
    };
    // A background error is only logged; the show starts with whatever MakeBackgrounds returned.
    m_backgrounds = MakeBackgrounds(m_inputs, m_sizes, m_seed, m_decoder, read, &error);
    if (!error.empty())
        PlayerLog(QString::fromStdString(error));
    m_session.Start(m_backgrounds, m_clock.Now_ms());
    Update();
}

QImage TShowController::Frame(int screen) const
{
    const TImage& out = m_session.Screen(static_cast<std::size_t>(screen)).Output();
    // The QImage borrows the session's output buffer without copying it. Bytes per line are
    // Width*4, so rows are packed 32-bit pixels.
    return QImage(reinterpret_cast<const uchar*>(out.Pixels.data()), out.Width, out.Height,
                  static_cast<qsizetype>(out.Width) * 4, QImage::Format_RGB32);
}

std::int64_t TShowController::NextWake() const
{
    return m_session.NextWake();
}

QString TShowController::ItemName(int item) const
{
    const auto& media = m_inputs.Project.MediaList;
    // Out-of-range indices get a generic name. Valid ones are shown counting from one: item 0 with
    // caption "Sea" becomes "media 1 (Sea)".
    if (item < 0 || static_cast<std::size_t>(item) >= media.size())
        return QStringLiteral("media item");
    return QStringLiteral("media %1 (%2)").arg(item + 1).arg(QString::fromStdString(media[std::size_t(item)].Caption));
}

QString TShowController::EmptyMessage()
{
    return QStringLiteral("Nothing in this show can be shown.");
}

void TShowController::Prepare(const TSlot& slot)
{
    // The options and sizes are copied into the context, while the backgrounds, decoder and
    // caption painter are pointers to this controller's members; Start and the destructor wait for
    // the pool before these change or go away.
    TSlotContext context;
    context.Inputs = &m_inputs;
    context.Options = m_options;
    context.Screens = m_sizes;
    context.Backgrounds = &m_backgrounds;
    context.Decoder = &m_decoder;
    context.Captions = m_captions.get();
    if (m_mode == TPrepareMode::Inline) {
        // Prepare is reached only from inside Update, so the result is taken at once without
        // another Update; a nested call would be refused by m_updating anyway.
        TakePrepared(m_generation, PrepareSlot(context, slot));
        return;
    }
    // The generation is captured when the request is made, not when the work finishes.
    const std::uint64_t generation = m_generation;
    m_pool.start([this, context, slot, generation] {
        TPreparedSlot prepared = PrepareSlot(context, slot);
        // The result is queued to this object's thread, so TakePrepared and Update never run on
        // the worker.
        QMetaObject::invokeMethod(
            this,
            [this, generation, prepared = std::move(prepared)]() mutable {
                TakePrepared(generation, std::move(prepared));
                Update();
            },
            Qt::QueuedConnection);
    });
}

void TShowController::TakePrepared(std::uint64_t generation, TPreparedSlot prepared)
{
    // Results from before the last Stop, or arriving while no show runs, are discarded.
    if (generation != m_generation || !m_session.Started())
        return;
    // The slot and error are copied because prepared is moved into the session on the next line.
    const TSlot slot = prepared.Slot;
    const std::string error = prepared.Error;
    // A refused slot is left out of the show, and the reason from preparation is logged.
    if (!m_session.TakePrepared(std::move(prepared), m_clock.Now_ms()))
        PlayerLog(QStringLiteral("%1 is left out: %2").arg(ItemName(slot.Item), QString::fromStdString(error)));
}

void TShowController::Update()
{
    // A call made while an Update is in progress returns at once; Schedule at the end re-arms the
    // timer for whatever is still due.
    if (!m_session.Started() || m_updating)
        return;
    m_updating = true;
    const TShowSession::TUpdate update =
        m_session.Update(m_clock.Now_ms(), [this](const TSlot& slot) { Prepare(slot); });
    m_view = update.View;
    if (update.BecameEmpty) {
        PlayerLog(EmptyMessage());
        DrawMessage();
    }
    // The old live item is stopped before a new one starts, which matters when both use the same
    // player.
    if (update.StopLive)
        StopLive();
    if (update.StartLive)
        StartLive(update.View);
    if (update.MusicPiece >= 0)
        StartMusic(update.MusicPiece);
    // The flag is cleared before FramesChanged, so its receivers may call Update.
    m_updating = false;
    if (update.Changed || update.BecameEmpty)
        emit FramesChanged();
    Schedule();
}

void TShowController::Schedule()
{
    // In Inline mode no timer runs: the caller sets the driven clock and calls Update itself.
    if (m_mode == TPrepareMode::Inline)
        return;
    const std::int64_t wake = NextWake();
    if (wake == kNever) {
        m_timer.stop();
        return;
    }
    // Overdue wakes fire at once (wake 5000 ms with now at 5200 ms gives 0). The wait is capped at
    // a day, 86,400,000 ms, which fits QTimer's int.
    const std::int64_t wait = std::max<std::int64_t>(0, wake - m_clock.Now_ms());
    m_timer.start(static_cast<int>(std::min<std::int64_t>(wait, 24 * 3600 * 1000)));
}

void TShowController::StartLive(const TShowView& view)
{
    const TPlayerItem& item = m_inputs.Project.MediaList[static_cast<std::size_t>(view.Slot.Item)];
    // Flash animations and web pictures go to the Flash player, movies to the engine.
    const bool flash = item.Kind == KindFlash || (item.Kind == KindImage && item.Offset == OffsetWebAddress);
    TLivePlayer* player = flash ? m_flash : m_movies;
    if (!player) {
        // Headless, the content's time passes without its frames: it ends after its
        // stored play time (Flash: its frames at 12 a second; otherwise the image
        // interval when that is unknown).
        if (m_session.Runner().ShapeOf(view.Slot.Item) == TSlotShape::UntilEnd) {
            // For Flash, Length counts frames, so 120 frames give 10 s, which is 10000 ms. For
            // other kinds Length is already in seconds. A Length of 0 falls back to the image
            // interval.
            const double seconds = item.Kind == KindFlash ? item.Length / kDefaultFlashRate : item.Length;
            const std::int64_t length = item.Length > 0 ? static_cast<std::int64_t>(seconds * 1000.0) : 0;
            // The end is placed at the phase start plus the play time, not at the current time, so
            // a late Update does not stretch the item.
            m_session.Runner().Ended(view.Slot.Id,
                                     view.PhaseStart_ms +
                                         (length > 0 ? length : m_session.Runner().Timing().ImageInterval_ms));
        }
        return;
    }
    m_livePlayer = player;
    // Flash is never muted; movies follow the project's mute setting.
    const bool mute = flash ? false : m_inputs.Project.MovieMute;
    QRect rect;
    const std::vector<TPictureRect>* rects = m_session.LiveRects(view.Slot.Id);
    // The player gets the first screen's rectangle, or an empty QRect when the session has none.
    if (rects && !rects->empty()) {
        const TPictureRect& r = rects->front();
        rect = QRect(r.X, r.Y, r.Width, r.Height);
    }
    player->Play(item, PlaceOfItem(m_inputs, item), mute, rect);
}

void TShowController::StopLive()
{
    if (m_livePlayer)
        m_livePlayer->Stop();
    m_livePlayer = nullptr;
    // The session is told the live item stopped even when no player was playing.
    m_session.LiveStopped();
}

void TShowController::OnLiveFrame(const QImage& frame)
{
    // Frames from a player that is no longer current, or arriving while nothing is live, are
    // ignored.
    if (m_session.LiveSlot() < 0 || sender() != m_livePlayer)
        return;
    const std::vector<TPictureRect>* rects = m_session.LiveRects(m_session.LiveSlot());
    if (!rects)
        return;
    // Both accepted formats hold one 32-bit pixel per value and are passed through unchanged; any
    // other format is converted.
    const QImage rgb = frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32_Premultiplied
        ? frame
        : frame.convertToFormat(QImage::Format_RGB32);
    // The view's stride is counted in pixels, so bytesPerLine is divided by 4.
    const TConstFrameView view{reinterpret_cast<const std::uint32_t*>(rgb.constBits()), rgb.width(), rgb.height(),
                               static_cast<std::ptrdiff_t>(rgb.bytesPerLine() / 4)};
    // There is one rectangle per screen, and drawing stops at the shorter of the two counts.
    for (std::size_t i = 0; i < m_session.ScreenCount() && i < rects->size(); ++i)
        m_session.Screen(i).DrawLive(view, (*rects)[i]);
    emit FramesChanged();
}

void TShowController::OnLiveEnded()
{
    if (m_session.LiveSlot() < 0 || sender() != m_livePlayer || !m_session.Started())
        return;
    m_session.Runner().Ended(m_session.LiveSlot(), m_clock.Now_ms());
    Update();
}

void TShowController::OnLiveFailed(const QString& reason)
{
    if (m_session.LiveSlot() < 0 || sender() != m_livePlayer || !m_session.Started())
        return;
    // The slot is read before StopLive, since StopLive tells the session the live item has
    // stopped.
    const int slot = m_session.LiveSlot();
    PlayerLog(QStringLiteral("%1 is left out: %2").arg(ItemName(m_session.Runner().Current().Item), reason));
    StopLive();
    m_session.Runner().Failed(slot, m_clock.Now_ms());
    Update();
}

void TShowController::StartMusic(int piece)
{
    const auto& music = m_inputs.Project.MusicList;
    if (piece < 0 || static_cast<std::size_t>(piece) >= music.size() || !m_musicPlayer)
        return;  // headless: no sound
    const TPlayerItem& item = music[static_cast<std::size_t>(piece)];
    m_musicPlayer->Play(item, PlaceOfItem(m_inputs, item));
}

void TShowController::DrawMessage()
{
    for (std::size_t i = 0; i < m_session.ScreenCount(); ++i) {
        const TFrameView out = m_session.Screen(i).Canvas();
        // The QImage paints straight into the session's canvas; the stride is in pixels, so it is
        // multiplied by 4 to give bytes.
        QImage target(reinterpret_cast<uchar*>(out.Bits), out.Width, out.Height, static_cast<qsizetype>(out.Stride) * 4,
                      QImage::Format_RGB32);
        QPainter painter(&target);
        QFont font;
        // The text is a thirtieth of the screen height, at least 10 px: 1080 px gives 36 px.
        font.setPixelSize(std::max(10, out.Height / 30));
        painter.setFont(font);
        const QRect box(0, 0, out.Width, out.Height);
        painter.setPen(QColor(0, 0, 0));
        // A black copy one pixel down and right under the white text keeps it readable on any
        // background.
        painter.drawText(box.translated(1, 1), Qt::AlignCenter | Qt::TextWordWrap, EmptyMessage());
        painter.setPen(QColor(255, 255, 255));
        painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, EmptyMessage());
    }
}
