#pragma once
// A readable, seekable run of bytes that movie and sound code reads from: a whole file, a
// byte range of a file (a packed item), or anything a test makes up. Reads are bounded by
// the source's own end; nothing here interprets the bytes.

#include <QFile>
#include <QString>

#include <memory>

class TMediaSource {
public:
    virtual ~TMediaSource() = default;

    // Copies up to maxBytes into data; returns the count, 0 at the end, -1 on a read error.
    virtual qint64 Read(char* data, qint64 maxBytes) = 0;
    // Moves to position (0 is the source's first byte); false when it cannot.
    virtual bool Seek(qint64 position) = 0;
    // Number of bytes, or -1 when the source does not know (a stream).
    virtual qint64 Size() const = 0;
    // A short name with the extension of what the bytes hold ("movie.avi"): a hint for
    // format probing, never opened as a path.
    virtual QString NameHint() const = 0;
};

// Reads a file, or the bytes [offset, offset + size) of it.
class TFileRangeSource final : public TMediaSource {
public:
    // Opens the file for reading. size -1 means "to the end of the file". A range that
    // does not lie inside the file, a missing file or anything but a regular file fails,
    // and error (when given) says why in one line.
    static std::unique_ptr<TFileRangeSource> Open(const QString& path, qint64 offset = 0, qint64 size = -1,
                                                  QString* error = nullptr);

    qint64 Read(char* data, qint64 maxBytes) override;
    bool Seek(qint64 position) override;
    qint64 Size() const override { return m_size; }
    QString NameHint() const override { return m_nameHint; }

    // Replaces the name hint (a packed item keeps its original extension in the project).
    void SetNameHint(const QString& name) { m_nameHint = name; }

private:
    TFileRangeSource(const QString& path, qint64 offset, qint64 size);

    QFile m_file;
    qint64 m_offset = 0;
    qint64 m_size = 0;
    qint64 m_position = 0;
    QString m_nameHint;
};
