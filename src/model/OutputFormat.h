#pragma once
// The layouts of the outputs, shared by the builders that write them and the programs that
// read them back.
//
//   Int      4 bytes, little-endian, signed
//   Bool     an Int: 1 for true, 0 for false (any value other than 0 reads as true)
//   Str      an Int byte count, then the stored text bytes (see ProjectText.h)
//   Block    an Int byte count, then that many bytes of a file
//   trailer  the last 8 bytes of a program that carries appended data: the Int position
//            where that data starts, then TrailerMagic
//
// The stand-alone program: the player stub, the packed media, the project, the trailer
// (its position is the project's). The self-installing program: the installer stub, the
// installation header (EncodeInstallHeader), a Block for each document the header names,
// the package entries (a Str name and a Block each), the Int EndOfEntries, the trailer
// (its position is the header's).

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <QtGlobal>

#include <optional>

class QIODevice;

inline constexpr quint32 TrailerMagic = 0xFFEEFFEE;
inline constexpr qint64 IntSize = 4;
inline constexpr qint64 TrailerSize = 2 * IntSize;
// Stands where the next entry's name length would be, after the last entry.
inline constexpr qint32 EndOfEntries = -1;

inline void StoreInt(char* to, qint32 value)
{
    qToLittleEndian<qint32>(value, to);
}
inline qint32 LoadInt(const char* from)
{
    return qFromLittleEndian<qint32>(from);
}

QByteArray EncodeInt(qint32 value);
QByteArray EncodeBool(bool value);
QByteArray EncodeStr(const QString& text);
QByteArray EncodeTrailer(qint32 start);
// The start position held by a trailer, given the last TrailerSize bytes of a file;
// nothing when they are not a trailer. The position is not checked against the file.
std::optional<qint32> DecodeTrailer(const QByteArray& lastBytes);

// The installation settings: what the wizard gives the self-installing program builder,
// and, read back from an installer, its stored header.
struct TInstallData {
    QString Title;
    QString Copyright;
    QString WebSite;
    QString LicenseFile;
    QString BeforeFile;
    QString AfterFile;
    QString DesktopTitle;
    QString BackgroundPicture;
    QString IconFile;
    QString ThemeName;
    qint32 BeginColor = 0;
    qint32 EndColor = 0;
    qint32 GradientDirection = 0;
    bool UseBackground = false;
    bool StartMenuGroup = false;
    bool InternetShortcut = false;
    bool UninstallIcon = false;
    bool ConfigureShortcut = false;
    bool RunShortcut = false;
    bool DesktopIcon = false;
    bool UsePicture = false;
    bool ReadmeShortcut = false;
    bool ReadmeIsBefore = false;

    bool operator==(const TInstallData&) const = default;
};

// The installation header: every field of header in its stored order. The document and
// picture fields are stored as given; the builder passes the file name parts, empty for a
// document it does not carry.
QByteArray EncodeInstallHeader(const TInstallData& header);

// Where a Block's bytes lie in the device it was read from.
struct TBlockSpan {
    qint64 Offset = 0;
    qint64 Size = 0;
};

// Reads the encodings from a device between its position and a limit, never past the
// limit. The first failure is remembered (every later read returns an empty value) so the
// caller checks once at the end; its text names what was being read.
class TOutputReader {
public:
    TOutputReader(QIODevice& device, qint64 limit)
        : m_device(device)
        , m_limit(limit)
    {}

    bool Failed() const { return !m_error.isEmpty(); }
    const QString& Error() const { return m_error; }
    void Fail(const QString& error);
    qint64 Pos() const;

    qint32 Int(const char* what);
    bool Bool(const char* what) { return Int(what) != 0; }
    QString Str(const char* what) { return StrOfLength(Int(what), what); }
    // The text part of a Str whose count has been read already.
    QString StrOfLength(qint32 length, const char* what);
    // A Block: its count is read and its bytes are skipped.
    TBlockSpan Block(const char* what);

private:
    qint64 Left() const { return m_limit - Pos(); }

    QIODevice& m_device;
    qint64 m_limit;
    QString m_error;
};

// Reads an installation header written by EncodeInstallHeader into header.
void ReadInstallHeader(TOutputReader& in, TInstallData& header);
