/*
 * Stores media and music items in a vector in their play order, with index-checked access: Get and
 * Put ignore a bad index, while Delete and Exchange report it with false. The Has queries scan the
 * items for a kind. MediaKindOf maps a file extension to a kind code by searching the kind lists
 * in order.
 */
#include "model/TItemList.h"

#include "system/UnitGlobe.h"

#include <utility>

TItemRecord& TItemList::Add()
{
    m_items.emplace_back();
    return m_items.back();
}

void TItemList::Clear()
{
    m_items.clear();
}

void TItemList::Get(qint32 index, TItemRecord& record) const
{
    if (InRange(index))
        record = m_items[static_cast<size_t>(index)];
}

void TItemList::Put(qint32 index, const TItemRecord& record)
{
    if (InRange(index))
        m_items[static_cast<size_t>(index)] = record;
}

bool TItemList::Delete(qint32 index)
{
    if (!InRange(index))
        return false;
    m_items.erase(m_items.begin() + index);
    return true;
}

bool TItemList::Exchange(qint32 index1, qint32 index2)
{
    if (!InRange(index1) || !InRange(index2))
        return false;
    std::swap(m_items[static_cast<size_t>(index1)], m_items[static_cast<size_t>(index2)]);
    return true;
}

bool TItemList::HasImage() const
{
    for (const auto& item : m_items)
        if (item.Kind == KindImage)
            return true;
    return false;
}

bool TItemList::HasFlash() const
{
    for (const auto& item : m_items)
        if (item.Kind == KindFlash)
            return true;
    return false;
}

bool TItemList::HasMovie() const
{
    for (const auto& item : m_items)
        if (item.Kind == KindMovie || item.Kind == KindReal)
            return true;
    return false;
}

quint8 MediaKindOf(const QString& fileName)
{
    static const char* const lists[] = {
        "*.bmp;*.rle;*.dib;*.jpg;*.jpeg;*.wmf;*.emf;*.tiff;*.psd;*.gif",
        "*.swf",
        "*.mpg;*.mpeg;*.wmv;*.avi;*.asf;*.mov",
        "*.rm;*.ram",
        "*.mp3;*.wav;*.mid;*.smi;*.wma",
    };
    QString ext = ExtractFileExt(fileName);
    if (ext.isEmpty())
        return KindNone;
    // Only the letters A to Z are lowered.
    for (QChar& c : ext)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    // The first list whose text contains the lowered extension wins, and its index plus one is the
    // kind code, so index 0 gives KindImage and index 4 KindAudio; an extension jpe, with or
    // without its dot, is found inside *.jpeg and gives KindImage.
    for (quint8 kind = 0; kind < 5; ++kind)
        if (QString::fromLatin1(lists[kind]).contains(ext, Qt::CaseSensitive))
            return static_cast<quint8>(kind + 1);
    return KindNone;
}
