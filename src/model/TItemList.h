#pragma once
// One media or music item and the ordered list of them a project owns.

#include <QString>
#include <QtGlobal>

#include <vector>

// Media kind codes.
enum : quint8 {
    KindNone = 0,
    KindImage = 1,
    KindFlash = 2,
    KindMovie = 3,  // movie or Windows Media channel
    KindReal = 4,   // RealMedia movie or RealPlayer channel
    KindAudio = 5,
};

// Offset values with a meaning of their own; 0 and above is a packed position.
enum : qint32 {
    OffsetLocalFile = -1,
    OffsetSeparateFile = -2,
    OffsetWebAddress = -5,
};

struct TItemRecord {
    QString Caption;
    QString FileName;
    QString FileExt;
    quint8 Kind = KindNone;
    qint32 Offset = OffsetLocalFile;
    qint32 Size = 0;
    qint32 Width = 0;
    qint32 Height = 0;
    qint32 Length = 0;

    bool operator==(const TItemRecord&) const = default;
};

class TItemList {
public:
    TItemList() = default;

    // Appends a new record and returns it for the caller to fill. The reference stays
    // valid until the list changes again.
    TItemRecord& Add();
    void Clear();
    qint32 Count() const { return static_cast<qint32>(m_items.size()); }
    // Copies the record at index into record; an index out of range leaves it untouched.
    void Get(qint32 index, TItemRecord& record) const;
    // Replaces the record at index; an index out of range is ignored.
    void Put(qint32 index, const TItemRecord& record);
    bool Delete(qint32 index);
    bool Exchange(qint32 index1, qint32 index2);
    bool HasImage() const;
    bool HasFlash() const;
    bool HasMovie() const;

    // Read access without a copy; index must be in range.
    const TItemRecord& At(qint32 index) const { return m_items.at(static_cast<size_t>(index)); }
    const std::vector<TItemRecord>& Items() const { return m_items; }

private:
    bool InRange(qint32 index) const { return index >= 0 && index < Count(); }
    std::vector<TItemRecord> m_items;
};

// The media kind of a file from its extension (substring rule over the kind lists).
quint8 MediaKindOf(const QString& fileName);
