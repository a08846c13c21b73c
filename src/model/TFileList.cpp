#include "model/TFileList.h"

#include "system/UnitGlobe.h"

#include <QFileInfo>
#include <QSettings>

TFileList::TFileList(const QString& key) : registry_(OpenRegistryKey(key))
{
    LoadList();
}

TFileList::~TFileList()
{
    SaveList();
}

int TFileList::IndexOf(const QString& fullName) const
{
    for (int i = 0; i < count_; ++i)
        if (entries_[static_cast<size_t>(i)].FullName == fullName)
            return i;
    return -1;
}

void TFileList::MoveToFront(const QString& name)
{
    const QString fullName = name;  // name may refer to an entry that the shift overwrites
    int i = IndexOf(fullName);
    if (i == 0)
        return;
    if (i == -1) {
        i = MaxCount - 1;
        if (count_ < MaxCount)
            ++count_;
    }
    for (int k = i; k >= 1; --k)
        entries_[static_cast<size_t>(k)] = entries_[static_cast<size_t>(k - 1)];
    entries_[0] = TFileRecord{ExtractFileName(fullName), fullName};
}

void TFileList::LoadList()
{
    count_ = 0;
    bool ok = false;
    int stored = registry_->value(QStringLiteral("FileCount")).toInt(&ok);
    if (!ok || stored < 0)
        stored = 0;
    // Only eight entries fit; values past them are left in the store and never read.
    for (int n = 0; n < stored && count_ < MaxCount; ++n) {
        const QVariant value = registry_->value(QString::number(n));
        const QString path = value.canConvert<QString>() ? value.toString() : QString();
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists() || info.isDir())
            continue;
        entries_[static_cast<size_t>(count_++)] = TFileRecord{ExtractFileName(path), path};
    }
}

void TFileList::SaveList()
{
    registry_->setValue(QStringLiteral("FileCount"), count_);
    for (int i = 0; i < count_; ++i)
        registry_->setValue(QString::number(i), entries_[static_cast<size_t>(i)].FullName);
    registry_->sync();
}
