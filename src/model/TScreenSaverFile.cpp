/*
 * Reads and writes the binary project file and manages the file a project stays attached to. Each
 * integer is stored as the bitwise complement of its value, as 4 little-endian bytes, and each
 * string as a plain byte count followed by complemented UTF-8 bytes. TProjectWriter builds the
 * whole image in memory; TProjectReader parses it and remembers the first failure, so ReadFields
 * needs to check only at a few points. ReadFields and EncodeProject must list the fields in the
 * same order, with version-dependent parts only on the reading side, since the writer always
 * writes the current version. The TScreenSaverFile methods parse into locals and commit only on
 * success, and they save either by replacing the file from beside it or by rewriting it in place.
 */
#include "model/TScreenSaverFile.h"

#include "model/ProjectText.h"
#include "system/UnitGlobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Smallest number of bytes an item record takes: kind, two string lengths, five integers,
// and the extension's length from version 0x10001 on.
constexpr qint64 kMinItemBytes = 4 + 4 + 4 + 5 * 4;

// Reads the stored encodings from a device, never past its end, and remembers the first
// failure so the caller checks once at the end. A random-access device is read into
// memory in one go and parsed from there; Finish() leaves the device just after what was
// consumed.
class TProjectReader {
public:
    explicit TProjectReader(QIODevice& device)
        : m_device(device)
    {
        // Files up to 512 MiB are parsed from memory; larger or sequential devices are read as
        // parsing goes.
        constexpr qint64 kMemoryLimit = qint64(512) << 20;
        if (!m_device.isSequential()) {
            m_start = m_device.pos();
            const qint64 remaining = m_device.size() - m_start;
            if (remaining >= 0 && remaining <= kMemoryLimit) {
                m_buffer = m_device.read(remaining);
                // A short read means the device gave less than it reported; the position is put
                // back and reading falls back to the device itself.
                m_inMemory = m_buffer.size() == remaining;
                if (!m_inMemory)
                    m_device.seek(m_start);
            }
        }
    }

    // Reading from memory moves only m_pos, so the device has to be seeked to just after the
    // consumed bytes; LoadFromStream calls this after its last read.
    void Finish()
    {
        if (m_inMemory)
            m_device.seek(m_start + m_pos);
    }

    bool Failed() const { return m_error != TReadError::None; }
    TReadError Error() const { return m_error; }
    void Fail(TReadError error)
    {
        if (m_error == TReadError::None)
            m_error = error;
    }

    // Bytes left before the end, or -1 when the device cannot tell.
    qint64 Remaining() const
    {
        if (m_inMemory)
            return m_buffer.size() - m_pos;
        // A sequential device reports -1, which turns off the size checks in String and ReadItems.
        if (m_device.isSequential())
            return -1;
        return m_device.size() - m_device.pos();
    }

    // Once a read has failed, every later read returns 0 without touching the device, so fields
    // read after a failure are all zero or empty.
    quint32 Raw32()
    {
        char b[4] = {};
        if (Failed())
            return 0;
        if (!ReadBytes(b, 4)) {
            Fail(TReadError::Truncated);
            return 0;
        }
        return qFromLittleEndian<quint32>(b);
    }
    // Values are stored complemented: 1 is stored as 0xFFFFFFFE, that is the bytes FE FF FF FF.
    qint32 Integer() { return static_cast<qint32>(~Raw32()); }
    quint32 Unsigned() { return ~Raw32(); }
    // A byte takes a whole 4-byte integer slot of which only the low 8 bits are kept: an integer
    // 511 reads as 255.
    quint8 Byte() { return static_cast<quint8>(Integer() & 0xFF); }
    // Only the low byte decides, so an integer 256 reads as false.
    bool Boolean() { return Byte() != 0; }

    QString String()
    {
        // The length is not complemented, unlike the bytes that follow; a length of 0 gives an
        // empty string with nothing more read.
        const quint32 length = Raw32();
        if (Failed() || length == 0)
            return QString();
        const qint64 remaining = Remaining();
        // A length beyond the bytes left is refused before anything is allocated; when the size is
        // unknown (-1) this check is skipped and the stepwise loop below limits the growth.
        if (remaining >= 0 && length > remaining) {
            Fail(TReadError::Truncated);
            return QString();
        }
        QByteArray bytes;
        if (m_inMemory) {
            bytes = m_buffer.mid(m_pos, length);
            m_pos += length;
        } else {
            // Without a known size, grow in bounded steps so a crafted length cannot make
            // us allocate more than the stream really holds.
            constexpr qint64 kStep = 1 << 16;
            qint64 left = length;
            while (left > 0) {
                // With a known size the whole length has already been checked, so one read is
                // enough; otherwise a length larger than the stream fails at the first short 64
                // KiB chunk.
                const qint64 want = remaining >= 0 ? left : std::min(left, kStep);
                const QByteArray chunk = m_device.read(want);
                if (chunk.size() != want) {
                    Fail(TReadError::Truncated);
                    return QString();
                }
                bytes += chunk;
                left -= want;
            }
        }
        // The complement is undone first, then the text is cut at the first NUL, so padding or
        // anything after an embedded zero byte is dropped.
        for (char& c : bytes)
            c = static_cast<char>(~c);
        const qsizetype zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
        return DecodeStoredText(bytes);
    }

    TCaptionFont Font()
    {
        TCaptionFont font;
        font.Name = String();
        font.Color = Integer();
        font.Charset = Byte();
        font.Size = Integer();
        // Only the low four bits of the style are kept, matching the writer's mask.
        font.Style = static_cast<quint8>(Integer() & 0x0F);
        return font;
    }

private:
    // Reading from memory is all or nothing; reading from the device, a short read is a failure,
    // but the bytes it did read are consumed.
    bool ReadBytes(char* out, qint64 n)
    {
        if (m_inMemory) {
            if (m_buffer.size() - m_pos < n)
                return false;
            std::memcpy(out, m_buffer.constData() + m_pos, static_cast<size_t>(n));
            m_pos += n;
            return true;
        }
        return m_device.read(out, n) == n;
    }

    QIODevice& m_device;
    QByteArray m_buffer;
    // True only when the whole rest of the device was read into m_buffer; every read then goes
    // through m_pos.
    bool m_inMemory = false;
    // Device position at construction, from which m_pos counts.
    qint64 m_start = 0;
    qint64 m_pos = 0;
    TReadError m_error = TReadError::None;
};

class TProjectWriter {
public:
    // Appends in little-endian order; String uses it for the uncomplemented length.
    void Raw32(quint32 v)
    {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        m_data.append(b, 4);
    }
    void Integer(qint32 v) { Raw32(~static_cast<quint32>(v)); }
    void Unsigned(quint32 v) { Raw32(~v); }
    // Writes the byte as a full complemented integer, the slot that Byte() reads back.
    void Byte(quint8 v) { Integer(v); }
    void Boolean(bool v) { Integer(v ? 1 : 0); }
    void String(const QString& text)
    {
        QByteArray bytes = EncodeStoredText(text);
        // The count is of UTF-8 bytes, not characters: "é" is written with length 2.
        Raw32(static_cast<quint32>(bytes.size()));
        for (char& c : bytes)
            c = static_cast<char>(~c);
        m_data.append(bytes);
    }
    void Font(const TCaptionFont& font)
    {
        String(font.Name);
        Integer(font.Color);
        Byte(font.Charset);
        Integer(font.Size);
        Integer(font.Style & 0x0F);
    }
    const QByteArray& Data() const { return m_data; }

private:
    QByteArray m_data;
};

// Reads a count and then that many items, appending them to items; items whose local file no
// longer exists are skipped, so fewer than count may be added.
bool ReadItems(TProjectReader& in, quint32 version, std::vector<TItemRecord>& items)
{
    const qint32 count = in.Integer();
    if (in.Failed())
        return false;
    // From ProjectVersion1 on, each item needs at least 36 bytes (32 before it), so a count of
    // 1000 with fewer than 36000 bytes left is Corrupt before any memory is reserved.
    const qint64 minBytes = kMinItemBytes + (version >= ProjectVersion1 ? 4 : 0);
    const qint64 remaining = in.Remaining();
    if (count < 0 || (remaining >= 0 && qint64(count) * minBytes > remaining)) {
        in.Fail(TReadError::Corrupt);
        return false;
    }
    // Reserving only when the size is known keeps a large claimed count on a stream from
    // allocating up front.
    if (remaining >= 0)
        items.reserve(items.size() + static_cast<size_t>(count));
    for (qint32 i = 0; i < count && !in.Failed(); ++i) {
        TItemRecord item;
        item.Kind = in.Byte();
        item.Caption = in.String();
        item.FileName = in.String();
        // Older files store no extension, so it is derived from the file name.
        if (version >= ProjectVersion1)
            item.FileExt = in.String();
        else
            item.FileExt = ExtractFileExt(item.FileName);
        item.Offset = in.Integer();
        item.Size = in.Integer();
        item.Width = in.Integer();
        item.Height = in.Integer();
        item.Length = in.Integer();
        if (in.Failed())
            return false;
        // A local file that has gone since the project was saved is dropped.
        if (item.Offset == OffsetLocalFile && !PathExists(item.FileName))
            continue;
        items.push_back(std::move(item));
    }
    return !in.Failed();
}

// Writes every item, local files that have gone included, and always writes the extension slot,
// since the encoder always writes the current version.
void WriteItems(TProjectWriter& out, const TItemList& list)
{
    out.Integer(list.Count());
    for (const TItemRecord& item : list.Items()) {
        out.Byte(item.Kind);
        out.String(item.Caption);
        out.String(item.FileName);
        out.String(item.FileExt);
        out.Integer(item.Offset);
        out.Integer(item.Size);
        out.Integer(item.Width);
        out.Integer(item.Height);
        out.Integer(item.Length);
    }
}

// Reads the layout after the magic into fields; false on any failure.
bool ReadFields(TProjectReader& in, TProjectFields& f, std::vector<TItemRecord>& media, std::vector<TItemRecord>& music)
{
    // Versions below ProjectVersion1 are read with the version 0 layout, and versions above
    // ProjectVersionCurrent with the current layout.
    f.Version = in.Unsigned();
    if (f.Version < ProjectVersion1)
        f.Version = ProjectVersion0;
    else if (f.Version > ProjectVersionCurrent)
        f.Version = ProjectVersionCurrent;
    f.Title = in.String();
    f.AuthorName = in.String();
    f.Copyright = in.String();
    f.WebSite = in.String();
    f.EMail = in.String();
    f.DisableMouse = in.Boolean();
    f.DisableKeyPress = in.Boolean();
    f.CaptionLocation = in.Byte();
    f.CaptionFont = in.Font();
    f.MediaPlayOrder = in.Byte();
    f.ImageInterval = in.Integer();
    f.ImageEnlargeFit = in.Boolean();
    f.ImageTile = in.Boolean();
    f.ImageRandomPosition = in.Boolean();
    f.MovieDisplaySize = in.Byte();
    f.MovieRandomPosition = in.Boolean();
    f.MovieMute = in.Boolean();
    f.FlashDisplaySize = in.Byte();
    f.FlashRandomPosition = in.Boolean();
    f.AutoFlip = in.Boolean();
    f.FlashAllowMouse = in.Boolean();
    f.MusicPlayOrder = in.Byte();
    f.MusicInterval = in.Integer();
    f.MusicRandomOne = in.Boolean();
    f.MusicMute = in.Boolean();
    f.BackgroundKind = in.Byte();
    f.BackgroundSolidColor = in.Integer();
    f.BackgroundRandomColor = in.Boolean();
    f.BackgroundBeginColor = in.Integer();
    f.BackgroundEndColor = in.Integer();
    f.BackgroundDirection = in.Byte();
    f.BackgroundImageFile = in.String();
    f.BackgroundImageOffset = in.Integer();
    f.BackgroundImageSize = in.Integer();
    f.BackgroundFillType = in.Byte();
    f.EffectDelay = in.Integer();
    f.EffectPlayOrder = in.Byte();
    // Failures so far are checked here because the count drives the loop below.
    const qint32 effectCount = in.Integer();
    if (in.Failed())
        return false;
    // A count outside 0..MaxEffects is Corrupt; the unused tail of Effects is then zeroed.
    if (effectCount < 0 || effectCount > MaxEffects) {
        in.Fail(TReadError::Corrupt);
        return false;
    }
    f.EffectCount = effectCount;
    f.Effects.fill(0);
    for (qint32 i = 0; i < effectCount; ++i)
        f.Effects[static_cast<size_t>(i)] = in.Integer();
    f.Note = in.String();
    f.BannerFileName = in.String();
    f.SaleInformation = in.String();
    f.PurchaseURL = in.String();
    // Reserved slots must still be read to keep the later fields in place.
    in.String();   // reserved
    in.String();   // reserved
    in.Integer();  // reserved
    f.UseSettingsBox = in.Boolean();
    f.UseBanner = in.Boolean();
    for (int i = 0; i < 5; ++i)
        in.Integer();  // reserved
    in.Integer();      // reserved
    f.BannerSize = in.Integer();
    f.BannerOffset = in.Integer();
    f.StaticName = in.String();
    f.UseStatic = in.Boolean();
    f.StaticSize = in.Integer();
    f.StaticOffset = in.Integer();
    // The version 0 layout has neither this slot nor ThemeName; for such a file, ThemeName keeps
    // the value LoadFromStream set before reading.
    if (f.Version >= ProjectVersion1)
        in.Integer();  // reserved
    if (f.Version >= ProjectVersionCurrent)
        f.ThemeName = in.String();
    if (in.Failed())
        return false;
    // Music items follow the media items directly, in the same layout.
    return ReadItems(in, f.Version, media) && ReadItems(in, f.Version, music);
}

// Mirrors ReadFields field for field and always writes the current version, so the extension
// slots, the reserved slot after StaticOffset and ThemeName are always present.
QByteArray EncodeProject(const TProjectFields& f, const TItemList& media, const TItemList& music)
{
    TProjectWriter out;
    out.Unsigned(ProjectMagic);
    out.Unsigned(ProjectVersionCurrent);
    out.String(f.Title);
    out.String(f.AuthorName);
    out.String(f.Copyright);
    out.String(f.WebSite);
    out.String(f.EMail);
    out.Boolean(f.DisableMouse);
    out.Boolean(f.DisableKeyPress);
    out.Byte(f.CaptionLocation);
    out.Font(f.CaptionFont);
    out.Byte(f.MediaPlayOrder);
    out.Integer(f.ImageInterval);
    out.Boolean(f.ImageEnlargeFit);
    out.Boolean(f.ImageTile);
    out.Boolean(f.ImageRandomPosition);
    out.Byte(f.MovieDisplaySize);
    out.Boolean(f.MovieRandomPosition);
    out.Boolean(f.MovieMute);
    out.Byte(f.FlashDisplaySize);
    out.Boolean(f.FlashRandomPosition);
    out.Boolean(f.AutoFlip);
    out.Boolean(f.FlashAllowMouse);
    out.Byte(f.MusicPlayOrder);
    out.Integer(f.MusicInterval);
    out.Boolean(f.MusicRandomOne);
    out.Boolean(f.MusicMute);
    out.Byte(f.BackgroundKind);
    out.Integer(f.BackgroundSolidColor);
    out.Boolean(f.BackgroundRandomColor);
    out.Integer(f.BackgroundBeginColor);
    out.Integer(f.BackgroundEndColor);
    out.Byte(f.BackgroundDirection);
    out.String(f.BackgroundImageFile);
    out.Integer(f.BackgroundImageOffset);
    out.Integer(f.BackgroundImageSize);
    out.Byte(f.BackgroundFillType);
    out.Integer(f.EffectDelay);
    out.Byte(f.EffectPlayOrder);
    // An out-of-range count is clamped, so the stored count always passes the reader's
    // 0..MaxEffects check.
    const qint32 effectCount = std::clamp(f.EffectCount, 0, MaxEffects);
    out.Integer(effectCount);
    for (qint32 i = 0; i < effectCount; ++i)
        out.Integer(f.Effects[static_cast<size_t>(i)]);
    out.String(f.Note);
    out.String(f.BannerFileName);
    out.String(f.SaleInformation);
    out.String(f.PurchaseURL);
    out.String(QString());  // reserved
    out.String(QString());  // reserved
    // Byte writes a full 4-byte slot, matching the Integer the reader skips here.
    out.Byte(0);            // reserved
    out.Boolean(f.UseSettingsBox);
    out.Boolean(f.UseBanner);
    for (int i = 0; i < 5; ++i)
        out.Byte(0);  // reserved
    out.Integer(0);   // reserved
    out.Integer(f.BannerSize);
    out.Integer(f.BannerOffset);
    out.String(f.StaticName);
    out.Boolean(f.UseStatic);
    out.Integer(f.StaticSize);
    out.Integer(f.StaticOffset);
    out.Byte(0);  // reserved
    out.String(f.ThemeName);
    WriteItems(out, media);
    WriteItems(out, music);
    return out.Data();
}

// Loops because a write may accept only part of the data; a zero or negative return counts as
// failure, so a device that stops taking bytes ends the loop.
bool WriteAll(QIODevice& device, const QByteArray& data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = device.write(data.constData() + done, data.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

}  // namespace

// The text completes a sentence that begins with the file name, as LoadFromFile builds it.
QString ReadErrorText(TReadError error)
{
    switch (error) {
    case TReadError::None:
        return QString();
    case TReadError::NotAProject:
        return QStringLiteral("is not a Tavolin project file");
    case TReadError::Truncated:
        return QStringLiteral("is damaged: the file ends too early");
    case TReadError::Corrupt:
        return QStringLiteral("is damaged: it holds values no project can have");
    case TReadError::CannotOpen:
        return QStringLiteral("cannot be opened");
    }
    return QString();
}

TScreenSaverFile::TScreenSaverFile()
{
    SetDefaults();
}

TScreenSaverFile::~TScreenSaverFile()
{
    ReleaseAttached();
}

bool TScreenSaverFile::SetDefaults()
{
    // ThemeName survives the reset; JsonToProject clears it beforehand when it must not survive.
    const QString theme = ThemeName;
    static_cast<TProjectFields&>(*this) = TProjectFields{};
    ThemeName = theme;
    m_mediaList.Clear();
    m_musicList.Clear();
    return true;
}

void TScreenSaverFile::AssignFrom(const TScreenSaverFile& other)
{
    // Copies the project fields and both item lists.
    static_cast<TProjectFields&>(*this) = static_cast<const TProjectFields&>(other);
    m_mediaList = other.m_mediaList;
    m_musicList = other.m_musicList;
}

bool TScreenSaverFile::LoadFromStream(QIODevice* stream)
{
    m_lastReadError = TReadError::None;
    if (!stream) {
        m_lastReadError = TReadError::CannotOpen;
        return false;
    }
    TProjectReader in(*stream);
    const quint32 magic = in.Unsigned();
    // A wrong magic, or a device with fewer than four bytes, is NotAProject, and the project is
    // left unchanged.
    if (in.Failed() || magic != ProjectMagic) {
        in.Finish();
        m_lastReadError = TReadError::NotAProject;
        return false;
    }
    TProjectFields fields;
    fields.ThemeName = ThemeName;  // kept when the file's version has no theme
    std::vector<TItemRecord> media;
    std::vector<TItemRecord> music;
    // Everything is parsed into locals, so the project changes only once the whole file has been
    // read.
    const bool read = ReadFields(in, fields, media, music);
    in.Finish();
    // On failure the project is reset to defaults, with its theme kept, and the reader's first
    // error is kept for ReadErrorText.
    if (!read) {
        m_lastReadError = in.Error();
        SetDefaults();
        return false;
    }
    // Magic is set here because ReadFields starts after it; Version was already set, clamped, by
    // ReadFields.
    fields.Magic = magic;
    static_cast<TProjectFields&>(*this) = fields;
    for (auto& item : media)
        m_mediaList.Add() = std::move(item);
    for (auto& item : music)
        m_musicList.Add() = std::move(item);
    return true;
}

bool TScreenSaverFile::ReadData()
{
    return LoadFromStream(m_attached.get());
}

bool TScreenSaverFile::SaveToStream(QIODevice* stream)
{
    if (!stream)
        return false;
    // The stored header always states the current version, whatever version was read.
    Magic = ProjectMagic;
    Version = ProjectVersionCurrent;
    return WriteAll(*stream, EncodeProject(*this, m_mediaList, m_musicList));
}

bool TScreenSaverFile::WriteData()
{
    return SaveToStream(m_attached.get());
}

bool TScreenSaverFile::OpenHandle(QFile& file, QIODevice::OpenMode mode)
{
    return file.open(mode);
}

void TScreenSaverFile::ReleaseHandle()
{
    if (m_attached) {
        m_attached->close();
        m_attached.reset();
    }
}

void TScreenSaverFile::ReleaseAttached()
{
    ReleaseHandle();
    m_attachedPath.clear();
    m_attachedReadWrite = false;
}

bool TScreenSaverFile::AttachAndRead(const QString& fileName, bool readWrite)
{
    // A file that may not be written is still opened, for reading only: Save then refuses
    // to write it and the caller picks another name.
    auto file = std::make_unique<QFile>(fileName);
    // Read-write is tried only when asked for and when the file is not marked read-only; any
    // failure falls back to read-only.
    const bool writable = readWrite && !FileIsReadOnly(fileName) && OpenHandle(*file, QIODevice::ReadWrite);
    if (!writable && !OpenHandle(*file, QIODevice::ReadOnly)) {
        m_lastReadError = TReadError::CannotOpen;
        return false;
    }
    m_attached = std::move(file);
    m_attachedPath = fileName;
    // Save checks this flag, so a read-only attachment refuses to save.
    m_attachedReadWrite = writable;
    if (!ReadData()) {
        // A file that opens but does not parse is not kept attached.
        ReleaseAttached();
        return false;
    }
    return true;
}

bool TScreenSaverFile::Open(const QString& fileName, bool readWrite)
{
    // The name is recorded before any check, so it is kept even when opening fails.
    ProjectFileName = fileName;
    ReleaseAttached();
    // A missing path or a folder is CannotOpen without any attempt to open it.
    if (!PathExists(fileName) || FolderExists(fileName)) {
        m_lastReadError = TReadError::CannotOpen;
        return false;
    }
    return AttachAndRead(fileName, readWrite);
}

void TScreenSaverFile::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    // Each failure is raised as a TProjectFileError that names the path in native separators.
    if (!file.exists())
        throw TProjectFileError(QStringLiteral("%1 does not exist").arg(QDir::toNativeSeparators(fileName)));
    if (!file.open(QIODevice::ReadOnly))
        throw TProjectFileError(
            QStringLiteral("%1 cannot be opened: %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    if (!LoadFromStream(&file))
        throw TProjectFileError(
            QStringLiteral("%1 %2").arg(QDir::toNativeSeparators(fileName), ReadErrorText(m_lastReadError)));
}

bool TScreenSaverFile::CreateNew(const QString& fileName)
{
    ProjectFileName = fileName;
    ReleaseAttached();
    // A folder or a read-only file is refused; for a name not present yet, its folder must accept
    // new files.
    if (FolderExists(fileName) || FileIsReadOnly(fileName))
        return false;
    if (!QFileInfo::exists(fileName) && !FolderAcceptsNewFiles(QFileInfo(fileName).absolutePath()))
        return false;
    auto file = std::make_unique<QFile>(fileName);
    // Opened without truncating: Save replaces the content whole.
    if (!OpenHandle(*file, QIODevice::ReadWrite))
        return false;
    m_attached = std::move(file);
    m_attachedPath = fileName;
    m_attachedReadWrite = true;
    return true;
}

bool TScreenSaverFile::Save()
{
    // Only a read-write attachment saves; CreateNew and a writable Open give one.
    if (!IsAttached() || !m_attachedReadWrite)
        return false;
    const QString fileName = m_attachedPath;
    if (FileIsReadOnly(fileName)) {
        // Marked read-only since it was opened: from now on the project only reads it.
        m_attachedReadWrite = false;
        return false;
    }
    Magic = ProjectMagic;
    Version = ProjectVersionCurrent;
    // The image is built once and used by whichever write path below runs.
    const QByteArray bytes = EncodeProject(*this, m_mediaList, m_musicList);

    // Where the folder allows it, the new project is written beside the file and then
    // replaces it, so a failed write leaves the previous file intact.
    if (FolderAcceptsNewFiles(QFileInfo(fileName).absolutePath())) {
        QSaveFile out(fileName);
        // When the replacing write cannot start, the in-place rewrite below is tried instead.
        if (out.open(QIODevice::WriteOnly)) {
            if (!WriteAll(out, bytes)) {
                // cancelWriting discards the temporary file and leaves the existing one as it was.
                out.cancelWriting();
                return false;
            }
            if (!out.commit())
                return false;
            // The handle held so far belongs to the replaced file. The project stays
            // attached by name even when the new file cannot be opened again; the next
            // Save opens it itself.
            ReleaseHandle();
            auto file = std::make_unique<QFile>(fileName);
            if (OpenHandle(*file, QIODevice::ReadWrite))
                m_attached = std::move(file);
            return true;
        }
    }
    return RewriteInPlace(bytes);
}

bool TScreenSaverFile::RewriteInPlace(const QByteArray& bytes)
{
    // The folder takes no new file, but the file itself may be writable: overwrite it from
    // its start with the complete new content. When that fails the previous content is
    // put back, and the failure is reported either way.
    const QString fileName = m_attachedPath;
    // A path that is no longer a regular file is not recreated here.
    if (!QFileInfo(fileName).isFile())
        return false;
    auto file = std::make_unique<QFile>(fileName);
    // Unbuffered, so writes go straight to the file rather than into QFile's buffer.
    if (!OpenHandle(*file, QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    // The old content is kept in memory to put back if the new write fails.
    const QByteArray previous = file->readAll();
    // resize cuts the file to the new length, so a shorter project leaves no old bytes after its
    // end.
    const bool written = file->seek(0) && WriteAll(*file, bytes) && file->resize(bytes.size());
    if (!written) {
        // Putting the old content back also resizes the file to its old length, undoing any
        // partial resize.
        if (file->seek(0) && WriteAll(*file, previous))
            file->resize(previous.size());
        return false;
    }
    // The new handle replaces the one opened when the file was attached.
    ReleaseHandle();
    m_attached = std::move(file);
    return true;
}

bool TScreenSaverFile::SaveAs(const QString& fileName)
{
    // An attached project first lets go of its file and name, so a failed SaveAs leaves it
    // detached, with ProjectFileName set to the new name by CreateNew.
    if (IsAttached()) {
        ReleaseAttached();
        ProjectFileName.clear();
    }
    if (!CreateNew(fileName))
        return false;
    return Save();
}

bool TScreenSaverFile::Close()
{
    if (IsAttached()) {
        ReleaseAttached();
        ProjectFileName.clear();
    }
    // Close always succeeds and leaves a blank project with its theme kept.
    SetDefaults();
    return true;
}

void TScreenSaverFile::GetEffects(std::array<qint32, MaxEffects>& buffer, qint32& count) const
{
    // The count is clamped to 0..MaxEffects before copying, so buffer never receives more than
    // MaxEffects entries.
    count = std::clamp(EffectCount, 0, MaxEffects);
    std::copy_n(Effects.begin(), count, buffer.begin());
}

void TScreenSaverFile::SetEffects(const qint32* buffer, qint32 count)
{
    count = std::clamp(count, 0, MaxEffects);
    // A null buffer stores a count of 0 and leaves the entries as they were; a count of 5 with a
    // buffer copies five values.
    if (count > 0 && buffer)
        std::copy_n(buffer, count, Effects.begin());
    EffectCount = buffer ? count : 0;
}
