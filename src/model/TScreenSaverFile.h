#pragma once
// One project: publisher texts, play options, background, effects, settings-dialog texts,
// the media and music lists, and the project file it is attached to.

#include "model/TItemList.h"
#include "system/TError.h"

#include <QIODevice>
#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>

class QFile;

inline constexpr quint32 ProjectMagic = 0xFFEEFFEE;
inline constexpr quint32 ProjectVersion0 = 0x10000;
inline constexpr quint32 ProjectVersion1 = 0x10001;
inline constexpr quint32 ProjectVersionCurrent = 0x10005;
inline constexpr int MaxEffects = 256;

// The caption font as the project owns it: a plain value, so setting it copies it.
struct TCaptionFont {
    QString Name = QStringLiteral("MS Sans Serif");
    qint32 Color = static_cast<qint32>(0x80000008);  // system window-text colour
    quint8 Charset = 1;                              // default character set
    qint32 Size = 8;                                 // points
    quint8 Style = 0;                                // 1 bold, 2 italic, 4 underline, 8 strike-out

    bool operator==(const TCaptionFont&) const = default;
};

// Every value a project file stores, apart from the two lists.
struct TProjectFields {
    // Storage state
    quint32 Magic = ProjectMagic;
    quint32 Version = ProjectVersionCurrent;

    // Publisher and general options
    QString Title;
    QString AuthorName;
    QString Copyright;
    QString WebSite;
    QString EMail;
    bool DisableMouse = false;
    bool DisableKeyPress = false;
    quint8 CaptionLocation = 0;
    TCaptionFont CaptionFont;
    quint8 MediaPlayOrder = 0;

    // Image, movie, Flash and music options
    qint32 ImageInterval = 15;
    bool ImageEnlargeFit = false;
    bool ImageTile = false;
    bool ImageRandomPosition = false;
    quint8 MovieDisplaySize = 0;
    bool MovieRandomPosition = false;
    bool MovieMute = false;
    quint8 FlashDisplaySize = 0;
    bool FlashRandomPosition = false;
    bool AutoFlip = false;
    bool FlashAllowMouse = false;
    quint8 MusicPlayOrder = 0;
    qint32 MusicInterval = 5;
    bool MusicRandomOne = false;
    bool MusicMute = false;

    // Screen background
    quint8 BackgroundKind = 0;
    qint32 BackgroundSolidColor = 0;
    bool BackgroundRandomColor = false;
    qint32 BackgroundBeginColor = 0xFFFFFF;
    qint32 BackgroundEndColor = 0;
    quint8 BackgroundDirection = 0;
    QString BackgroundImageFile;
    qint32 BackgroundImageOffset = 0;
    qint32 BackgroundImageSize = 0;
    quint8 BackgroundFillType = 1;

    // Transition effects
    qint32 EffectDelay = 40;
    quint8 EffectPlayOrder = 0;
    qint32 EffectCount = 0;
    std::array<qint32, MaxEffects> Effects{};

    // Settings dialog of the screen saver
    QString Note;
    QString BannerFileName;
    QString StaticName;
    QString SaleInformation;
    QString PurchaseURL;
    bool UseSettingsBox = false;
    bool UseBanner = false;
    bool UseStatic = false;
    qint32 BannerOffset = -1;
    qint32 BannerSize = 0;
    qint32 StaticOffset = -1;
    qint32 StaticSize = 0;

    QString ThemeName;
};

// Why the last read failed; empty when it succeeded.
enum class TReadError { None, NotAProject, Truncated, Corrupt, CannotOpen };

class TScreenSaverFile : public TProjectFields {
public:
    TScreenSaverFile();
    virtual ~TScreenSaverFile();
    TScreenSaverFile(const TScreenSaverFile&) = delete;
    TScreenSaverFile& operator=(const TScreenSaverFile&) = delete;

    // Reads a project from the attached stream at its position. False (and the fields as
    // SetDefaults leaves them) for a stream that is not a whole, valid project; a wrong
    // magic changes nothing.
    virtual bool ReadData();
    // Writes the project at the attached stream's position; false when a write failed.
    virtual bool WriteData();
    virtual bool SetDefaults();
    // Attaches an existing project file and reads it. False, with nothing attached, for a
    // missing file, one that cannot be opened, or one that is not a readable project.
    virtual bool Open(const QString& fileName, bool readWrite);

    // Reads a project file without attaching it. Throws TProjectFileError naming the file
    // when it is missing, cannot be opened, or is not a readable project.
    void LoadFromFile(const QString& fileName);
    // Attaches fileName for writing. The file is created when missing; an existing one is
    // left as it is until Save replaces it whole. False for a file marked read-only and for
    // a new file in a folder that takes no new files.
    bool CreateNew(const QString& fileName);
    // Writes the whole project to the attached file. Where the folder allows it the project
    // is written beside the file and then replaces it, so a failed write leaves the previous
    // file intact; otherwise the file is rewritten in place and its previous content put
    // back when that fails. False when nothing is attached, the file is read-only or
    // writing failed.
    bool Save();
    bool SaveAs(const QString& fileName);
    // Writes the project at the stream's position and leaves the stream after it.
    bool SaveToStream(QIODevice* stream);
    // Reads a project at the stream's position without attaching anything; leaves the
    // stream just after the project. Same results as ReadData.
    bool LoadFromStream(QIODevice* stream);
    bool Close();

    void GetEffects(std::array<qint32, MaxEffects>& buffer, qint32& count) const;
    // Keeps at most 256 entries; a negative count stores none.
    void SetEffects(const qint32* buffer, qint32 count);

    TItemList& MediaList() { return m_mediaList; }
    const TItemList& MediaList() const { return m_mediaList; }
    TItemList& MusicList() { return m_musicList; }
    const TItemList& MusicList() const { return m_musicList; }
    bool IsAttached() const { return !m_attachedPath.isEmpty(); }
    // Attached to a file that Save does not write: one that could be opened for reading
    // only, or one marked read-only since it was opened.
    bool IsReadOnly() const { return IsAttached() && !m_attachedReadWrite; }
    TReadError LastReadError() const { return m_lastReadError; }
    // Copies every field and both lists (not the attached file) from another project.
    void AssignFrom(const TScreenSaverFile& other);

    // Path of the attached project file, or of the last one Open or CreateNew tried.
    QString ProjectFileName;

protected:
    void ReleaseAttached();
    // Opens one of the project's files; every open of the attached file goes through here.
    virtual bool OpenHandle(QFile& file, QIODevice::OpenMode mode);

private:
    bool AttachAndRead(const QString& fileName, bool readWrite);
    bool RewriteInPlace(const QByteArray& bytes);
    void ReleaseHandle();

    TItemList m_mediaList;
    TItemList m_musicList;
    // The attached file and, while it can be held open, its handle.
    QString m_attachedPath;
    std::unique_ptr<QFile> m_attached;
    bool m_attachedReadWrite = false;
    TReadError m_lastReadError = TReadError::None;
};

// The stand-alone program builder's copy; adds nothing.
class TMulitFile : public TScreenSaverFile {};
class TSingleFile : public TMulitFile {};

// Thrown by LoadFromFile; what() names the file and the reason.
class TProjectFileError : public TError {
public:
    using TError::TError;
};

// Text of a read error for messages ("is not a Tavolin project file", ...).
QString ReadErrorText(TReadError error);
