/*
 * Both missing players report their fixed reason as Failed through the event queue, so the failure
 * arrives after Play has returned.
 */
#include "TLiveMedia.h"

#include <QMetaObject>

void TMissingLivePlayer::Play(const player::TPlayerItem&, const player::TItemPlace&, bool, QRect)
{
    QMetaObject::invokeMethod(
        this, [this] { emit Failed(m_reason); }, Qt::QueuedConnection);
}

void TMissingMusicPlayer::Play(const player::TPlayerItem&, const player::TItemPlace&)
{
    QMetaObject::invokeMethod(
        this, [this] { emit Failed(m_reason); }, Qt::QueuedConnection);
}
