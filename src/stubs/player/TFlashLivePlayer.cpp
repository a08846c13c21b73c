/*
 * Plays Flash animations and web pictures through one Flash player. CreatePlayer creates it on
 * demand, and its view waits hidden in the host until Play places, shows and raises it over the
 * item's rectangle. Failures found here go out through Fail as queued Failed signals. The Flash
 * player's own Failed signal is forwarded, and so is its played-through signal when autoFlip is
 * set. Stop clears the player and hides the view, keeping both for the next item.
 */
#include "TFlashLivePlayer.h"

#include "platform/TFlashModule.h"

#include <QMetaObject>

TFlashLivePlayer::TFlashLivePlayer(QWidget* host, TFlashMouse mouse, bool autoFlip, QObject* parent)
    : TLivePlayer(parent)
    , m_host(host)
    , m_mouse(mouse)
    , m_autoFlip(autoFlip)
{}

TFlashLivePlayer::~TFlashLivePlayer() = default;

void TFlashLivePlayer::Fail(const QString& reason)
{
    // Queued, so the caller sees Play return before Failed arrives.
    QMetaObject::invokeMethod(
        this, [this, reason] { emit Failed(reason); }, Qt::QueuedConnection);
}

bool TFlashLivePlayer::CreatePlayer(QString& error)
{
    // Once created, the player is kept, and later calls do no work.
    if (m_player)
        return true;
    // A host that has been destroyed reads as null through QPointer. The generic text is used only
    // when the module left no reason.
    if (!m_host || !TFlashModule::Load(&error)) {
        if (error.isEmpty())
            error = QStringLiteral("there is no window for Flash items");
        return false;
    }
    m_player = TFlashModule::CreatePlayer(m_host, &error);
    if (!m_player)
        return false;
    m_player->SetMouse(m_mouse);
    m_player->SetScale(TFlashScale::Fit);
    m_player->SetBackground(qRgb(0, 0, 0));
    // With autoFlip off, playing through is ignored.
    connect(m_player.get(), &TFlashPlayer::PlayedThrough, this, [this] {
        if (m_autoFlip)
            emit Ended();
    });
    connect(m_player.get(), &TFlashPlayer::Failed, this, &TLivePlayer::Failed);
    // The view stays hidden until Play gives it a rectangle.
    if (QWidget* view = m_player->Widget())
        view->hide();
    return true;
}

void TFlashLivePlayer::Prepare()
{
    QString error;
    // A failure here is dropped. Play calls CreatePlayer again and reports the error then.
    if (CreatePlayer(error))
        m_player->Prepare();
}

void TFlashLivePlayer::Play(const player::TPlayerItem& item, const player::TItemPlace& place, bool, QRect rect)
{
    QString error;
    if (!CreatePlayer(error)) {
        Fail(error);
        return;
    }
    QWidget* view = m_player->Widget();
    if (!view) {
        Fail(QStringLiteral("the Flash view is gone"));
        return;
    }
    // An empty rect means the whole host window.
    view->setGeometry(rect.isEmpty() && m_host ? m_host->rect() : rect);
    view->show();
    view->raise();
    switch (place.Kind) {
    case player::TPlaceKind::File:
        m_player->LoadFile(QString::fromStdString(place.Path));
        return;
    case player::TPlaceKind::Range: {
        // The range's bytes are read here and given to the player in memory, named by the item's
        // caption.
        std::vector<unsigned char> bytes;
        std::string error;
        if (!player::ReadPlace(place, bytes, error)) {
            Fail(QString::fromStdString(error));
            return;
        }
        m_player->LoadBytes(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
            QString::fromStdString(item.Caption));
        return;
    }
    case player::TPlaceKind::Address: {
        // Pictures take the web picture path; every other kind is loaded as a Flash address.
        if (item.Kind == player::KindImage)
            m_player->LoadWebImage(QString::fromStdString(place.Path));
        else
            m_player->LoadWebFlash(QString::fromStdString(place.Path));
        return;
    }
    case player::TPlaceKind::Missing:
        Fail(QString::fromStdString(place.Problem));
        return;
    }
}

void TFlashLivePlayer::Stop()
{
    if (!m_player)
        return;
    // The player is cleared and its view hidden, so it no longer covers the show. Both are kept
    // for the next item.
    m_player->Clear();
    if (QWidget* view = m_player->Widget())
        view->hide();
}
