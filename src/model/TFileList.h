#pragma once
// The most recent project files, kept in memory and in the per-user settings store.

#include <QString>

#include <array>
#include <memory>

class QSettings;

struct TFileRecord {
    QString ShortName;  // file name with extension, shown as the menu caption
    QString FullName;   // full path
    bool operator==(const TFileRecord&) const = default;
};

class TFileList {
public:
    static constexpr int MaxCount = 8;

    // Opens key in the settings store and reads the list.
    explicit TFileList(const QString& key);
    // Writes the list back.
    ~TFileList();
    TFileList(const TFileList&) = delete;
    TFileList& operator=(const TFileList&) = delete;

    int Count() const { return m_count; }
    const TFileRecord& Entry(int index) const { return m_entries.at(static_cast<size_t>(index)); }
    int IndexOf(const QString& fullName) const;
    void MoveToFront(const QString& fullName);
    void LoadList();
    void SaveList();

private:
    std::unique_ptr<QSettings> m_registry;
    int m_count = 0;
    std::array<TFileRecord, MaxCount> m_entries;
};
