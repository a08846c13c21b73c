/*
 * Keeps up to eight recent project paths in a fixed array, newest first. They are loaded from a
 * settings key when the list is built and written back when it is destroyed. Loading drops entries
 * whose file is gone or is a folder. MoveToFront puts a path at the head and shifts the others
 * down, so the oldest entry falls off when the list is full.
 */
#include "model/TFileList.h"

#include "system/UnitGlobe.h"

#include <QFileInfo>
#include <QSettings>

TFileList::TFileList(const QString& key)
    : m_registry(OpenRegistryKey(key))
{
    LoadList();
}

TFileList::~TFileList()
{
    SaveList();
}

int TFileList::IndexOf(const QString& fullName) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_entries[static_cast<size_t>(i)].FullName == fullName)
            return i;
    return -1;
}

void TFileList::MoveToFront(const QString& name)
{
    const QString fullName = name;  // name may refer to an entry that the shift overwrites
    int i = IndexOf(fullName);
    if (i == 0)
        return;
    // A new name takes the last slot's place: with three entries the count becomes four and the
    // shift moves entries 0..2 to 1..3; with eight entries, the eighth is overwritten and lost.
    if (i == -1) {
        i = MaxCount - 1;
        if (m_count < MaxCount)
            ++m_count;
    }
    for (int k = i; k >= 1; --k)
        m_entries[static_cast<size_t>(k)] = m_entries[static_cast<size_t>(k - 1)];
    m_entries[0] = TFileRecord{ExtractFileName(fullName), fullName};
}

void TFileList::LoadList()
{
    m_count = 0;
    bool ok = false;
    int stored = m_registry->value(QStringLiteral("FileCount")).toInt(&ok);
    if (!ok || stored < 0)
        stored = 0;
    // Only eight entries fit; values past them are left in the store and never read.
    for (int n = 0; n < stored && m_count < MaxCount; ++n) {
        const QVariant value = m_registry->value(QString::number(n));
        const QString path = value.canConvert<QString>() ? value.toString() : QString();
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists() || info.isDir())
            continue;
        m_entries[static_cast<size_t>(m_count++)] = TFileRecord{ExtractFileName(path), path};
    }
}

void TFileList::SaveList()
{
    // FileCount bounds the next LoadList, so numbered values left from a longer list are never
    // read again.
    m_registry->setValue(QStringLiteral("FileCount"), m_count);
    for (int i = 0; i < m_count; ++i)
        m_registry->setValue(QString::number(i), m_entries[static_cast<size_t>(i)].FullName);
    m_registry->sync();
}
