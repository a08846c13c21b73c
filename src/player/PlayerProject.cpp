/*
 * Reads a stored project from a window of a byte source and supplies the text and path helpers it
 * needs. ReadProject checks the magic; ReadFields then reads the fixed run of settings in stored
 * order through one TCursor, and ReadItems reads the media list followed by the music list. The
 * cursor keeps only its first failure, so the readers keep calling and check once. Integers are
 * stored as the complement of a little-endian 32-bit word, and strings as a raw length followed by
 * complemented bytes that DecodeStoredBytes turns into UTF-8. The caller's project is replaced
 * only after every field and item has been read.
 */
#include "player/PlayerProject.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace player {

namespace {

// Smallest number of bytes an item record takes: kind, two string lengths, five integers
// (and the extension's length from version 0x10001 on).
constexpr std::uint64_t kMinItemBytes = 4 + 4 + 4 + 5 * 4;

// Reads the stored encodings through a window of the source, never at or past the limit,
// and remembers the first failure so the caller checks once at the end.
class TCursor {
public:
    // Clamping the limit to the source size makes a limit past the end report Truncated rather
    // than read beyond the source.
    TCursor(TByteSource& source, std::uint64_t start, std::uint64_t limit)
        : m_source(source)
        , m_pos(start)
        , m_limit(std::min(limit, source.Size()))
    {}

    bool Failed() const { return m_error != TProjectError::None; }
    TProjectError Error() const { return m_error; }
    // Later failures are ignored, so Error() reports the cause of the first one.
    void Fail(TProjectError error)
    {
        if (m_error == TProjectError::None)
            m_error = error;
    }
    std::uint64_t Position() const { return m_pos; }
    std::uint64_t Remaining() const { return m_pos < m_limit ? m_limit - m_pos : 0; }

    std::uint32_t Raw32()
    {
        unsigned char b[4];
        // On failure this returns 0, and every later read also yields nothing, because Take checks
        // Failed first.
        if (!Take(b, 4))
            return 0;
        return LoadLE32(b);
    }
    // A stored word of 0xFFFFFFFE reads as 1.
    std::int32_t Integer() { return static_cast<std::int32_t>(~Raw32()); }
    std::uint32_t Unsigned() { return ~Raw32(); }
    // Bytes and booleans each take a full stored word, and keep only the low 8 bits of the
    // complemented value.
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Integer() & 0xFF); }
    bool Boolean() { return Byte() != 0; }

    std::string String()
    {
        // The length is the raw word, not complemented, unlike every other number in the stream.
        const std::uint32_t length = Raw32();
        if (Failed() || length == 0)
            return std::string();
        // Checking against the bytes left before allocating keeps a damaged length from asking for
        // gigabytes.
        if (length > Remaining()) {
            Fail(TProjectError::Truncated);
            return std::string();
        }
        std::string bytes(length, '\0');
        if (!Take(bytes.data(), length))
            return std::string();
        for (char& c : bytes)
            c = static_cast<char>(~static_cast<unsigned char>(c));
        // Text ends at the first byte that is zero once complemented, so anything after that
        // terminator is dropped.
        const std::size_t zero = bytes.find('\0');
        if (zero != std::string::npos)
            bytes.resize(zero);
        return DecodeStoredBytes(bytes);
    }

    TPlayerFont Font()
    {
        TPlayerFont font;
        font.Name = String();
        font.Color = Integer();
        font.Charset = Byte();
        font.Size = Integer();
        // Only the low four bits of the stored style are kept.
        font.Style = static_cast<std::uint8_t>(Integer() & 0x0F);
        return font;
    }

private:
    // Copies n bytes in chunks out of a 64 KiB window and refills the window whenever the position
    // leaves it, so a run of small fields costs one ReadAt per window.
    bool Take(void* out, std::size_t n)
    {
        if (Failed())
            return false;
        if (n > Remaining()) {
            Fail(TProjectError::Truncated);
            return false;
        }
        auto* dst = static_cast<unsigned char*>(out);
        while (n > 0) {
            // The window starts out empty, so the first read always refills it.
            if (m_pos < m_windowStart || m_pos >= m_windowStart + m_window.size()) {
                // Refill the window at the current position.
                const std::uint64_t want = std::min<std::uint64_t>(kWindow, m_limit - m_pos);
                m_window.resize(static_cast<std::size_t>(want));
                if (!m_source.ReadAt(m_pos, m_window.data(), m_window.size())) {
                    m_window.clear();
                    Fail(TProjectError::Truncated);
                    return false;
                }
                m_windowStart = m_pos;
            }
            const std::size_t at = static_cast<std::size_t>(m_pos - m_windowStart);
            const std::size_t chunk = std::min(n, m_window.size() - at);
            std::memcpy(dst, m_window.data() + at, chunk);
            dst += chunk;
            n -= chunk;
            m_pos += chunk;
        }
        return true;
    }

    static constexpr std::uint64_t kWindow = 64 * 1024;
    TByteSource& m_source;
    std::uint64_t m_pos;
    std::uint64_t m_limit;
    std::vector<unsigned char> m_window;
    std::uint64_t m_windowStart = 0;
    TProjectError m_error = TProjectError::None;
};

bool ReadItems(TCursor& in, std::uint32_t version, std::vector<TPlayerItem>& items, const TPathProbe& pathExists)
{
    const std::int32_t count = in.Integer();
    if (in.Failed())
        return false;
    const std::uint64_t minBytes = kMinItemBytes + (version >= ProjectVersion1 ? 4 : 0);
    // Checking the count against the bytes left before reserving keeps a damaged count from
    // reserving huge memory. From ProjectVersion1 on, each item needs at least 36 bytes, so 1000
    // items need 36000 bytes left. The product cannot overflow, since count < 2^31.
    if (count < 0 || std::uint64_t(count) * minBytes > in.Remaining()) {
        in.Fail(TProjectError::Corrupt);
        return false;
    }
    items.reserve(items.size() + static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count && !in.Failed(); ++i) {
        TPlayerItem item;
        item.Kind = in.Byte();
        item.Caption = in.String();
        item.FileName = in.String();
        // Older files store no extension, so it is taken from the name: "dir\\a.JPG" gives ".JPG".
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
        if (item.Offset == OffsetLocalFile && !(pathExists ? pathExists(item.FileName) : PathExists(item.FileName)))
            continue;
        items.push_back(std::move(item));
    }
    return !in.Failed();
}

bool ReadFields(TCursor& in, TPlayerProject& f, const TPathProbe& pathExists)
{
    // Versions below ProjectVersion1 read as version 0, and those above the current version read
    // as current; the optional fields further on follow this clamped value.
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
    const std::int32_t effectCount = in.Integer();
    if (in.Failed())
        return false;
    // The count is checked before the loop, since it indexes the fixed-size Effects array.
    if (effectCount < 0 || effectCount > MaxEffects) {
        in.Fail(TProjectError::Corrupt);
        return false;
    }
    f.EffectCount = effectCount;
    // Zeroing first leaves every slot past effectCount at 0.
    f.Effects.fill(0);
    for (std::int32_t i = 0; i < effectCount; ++i)
        f.Effects[static_cast<std::size_t>(i)] = in.Integer();
    f.Note = in.String();
    f.BannerFileName = in.String();
    f.SaleInformation = in.String();
    f.PurchaseURL = in.String();
    // Reserved values are read and discarded, so the cursor stays on the stored order.
    in.String();   // reserved
    in.String();   // reserved
    in.Integer();  // reserved
    f.UseSettingsBox = in.Boolean();
    f.UseBanner = in.Boolean();
    for (int i = 0; i < 6; ++i)
        in.Integer();  // reserved
    f.BannerSize = in.Integer();
    f.BannerOffset = in.Integer();
    f.StaticName = in.String();
    f.UseStatic = in.Boolean();
    f.StaticSize = in.Integer();
    f.StaticOffset = in.Integer();
    if (f.Version >= ProjectVersion1)
        in.Integer();  // reserved
    if (f.Version >= ProjectVersionCurrent)
        f.ThemeName = in.String();
    if (in.Failed())
        return false;
    // The media list comes first, then the music list; && skips the music list once the media list
    // has failed.
    return ReadItems(in, f.Version, f.MediaList, pathExists) && ReadItems(in, f.Version, f.MusicList, pathExists);
}

// Windows-1252 code points for bytes 0x80..0x9F; the rest of the page equals Latin-1.
// Bytes the code page leaves undefined keep their C1 control code point.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes the one-, two- or three-byte form of a code point below U+10000, which covers every value
// DecodeStoredBytes passes.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool ToLowerEqual(char a, char b)
{
    // Only ASCII letters fold; all other bytes must match exactly.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
}

// Matches name against a pattern of '*', '?' and '[...]' sets; ASCII letters without
// regard to case.
bool WildcardMatch(const char* pattern, const char* name)
{
    // A run of '*' collapses into one. A trailing '*' matches the rest of the name; otherwise each
    // later suffix is tried. "*.jp?" against "photo.JPG" succeeds at ".JPG", with '?' taking the
    // 'G'.
    while (*pattern) {
        if (*pattern == '*') {
            while (*pattern == '*')
                ++pattern;
            if (!*pattern)
                return true;
            for (const char* n = name; *n; ++n) {
                if (WildcardMatch(pattern, n))
                    return true;
            }
            return false;
        }
        if (!*name)
            return false;
        if (*pattern == '?') {
            ++pattern;
            ++name;
            continue;
        }
        if (*pattern == '[') {
            const char* p = pattern + 1;
            const bool negate = *p == '!' || *p == '^';
            if (negate)
                ++p;
            bool matched = false;
            const char* first = p;
            // A ']' right after '[' or '[!' counts as a member, so "[]a]" matches ']' or 'a'.
            while (*p && (*p != ']' || p == first)) {
                // Range bounds compare the raw characters, while single members ignore ASCII case.
                if (p[1] == '-' && p[2] && p[2] != ']') {
                    const char lo = p[0];
                    const char hi = p[2];
                    matched = matched || (*name >= lo && *name <= hi);
                    p += 3;
                } else {
                    matched = matched || ToLowerEqual(*p, *name);
                    ++p;
                }
            }
            // matched == negate rejects both a miss in a plain set and a hit in a negated set.
            if (*p == ']') {
                if (matched == negate)
                    return false;
                pattern = p + 1;
                ++name;
                continue;
            }
            // No closing bracket: the '[' stands for itself.
        }
        if (!ToLowerEqual(*pattern, *name))
            return false;
        ++pattern;
        ++name;
    }
    // The pattern is used up, so the match holds only when the name is too.
    return !*name;
}

}  // namespace

// Each text is a phrase meant to follow the file's name. None, and any value outside the switch,
// give an empty string.
const char* ProjectErrorText(TProjectError error)
{
    switch (error) {
    case TProjectError::None:
        return "";
    case TProjectError::NotAProject:
        return "is not a Tavolin project file";
    case TProjectError::Truncated:
        return "is damaged: the file ends too early";
    case TProjectError::Corrupt:
        return "is damaged: it holds values no project can have";
    case TProjectError::CannotOpen:
        return "cannot be opened";
    }
    return "";
}

TProjectError ReadProject(TByteSource& source, std::uint64_t start, std::uint64_t limit, TPlayerProject& project,
                          std::uint64_t* end, const TPathProbe& pathExists)
{
    TCursor in(source, start, limit);
    // The magic is read as a complemented word, like the other integers. A source too short to
    // hold it also counts as NotAProject.
    const std::uint32_t magic = in.Unsigned();
    if (in.Failed() || magic != ProjectMagic)
        return TProjectError::NotAProject;
    // Reading into a fresh object leaves the caller's project untouched when reading fails.
    TPlayerProject fields;
    fields.ThemeName = project.ThemeName;  // kept when the file's version has no theme
    if (!ReadFields(in, fields, pathExists))
        return in.Error();
    fields.Magic = magic;
    project = std::move(fields);
    // end receives the position just past the music list, where any following data begins.
    if (end)
        *end = in.Position();
    return TProjectError::None;
}

bool IsValidUtf8(const std::string& text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        char32_t cp = 0;
        char32_t least = 0;
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            cp = c & 0x1F;
            least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            cp = c & 0x0F;
            least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            cp = c & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        // n - i counts from the lead byte, so it must exceed more: a lead byte of 0xE2 with only
        // one byte after it fails.
        if (n - i <= static_cast<std::size_t>(more))
            return false;
        for (int k = 1; k <= more; ++k) {
            const unsigned char t = s[i + k];
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Rejects overlong forms (0xC0 0x80 decodes to 0, below 0x80), values past U+10FFFF, and
        // UTF-16 surrogates.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

std::string DecodeStoredBytes(const std::string& bytes)
{
    // Valid UTF-8 is returned as it is. Otherwise every byte is read as Windows-1252, so 0xE9
    // becomes U+00E9, written as C3 A9, and any valid multi-byte runs in that text are converted
    // byte by byte too.
    if (IsValidUtf8(bytes))
        return bytes;
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        AppendUtf8(out, (b >= 0x80 && b < 0xA0) ? char32_t(kCp1252High[b - 0x80]) : char32_t(b));
    }
    return out;
}

std::string ExtractFileExt(const std::string& fileName)
{
    // Scans from the end and stops at a separator, so "a.b\\file" has no extension and "x.JPG"
    // keeps the dot in ".JPG".
    for (std::size_t i = fileName.size(); i-- > 0;) {
        const char c = fileName[i];
        if (c == '.')
            return fileName.substr(i);
        if (c == '\\' || c == '/' || c == ':')
            break;
    }
    return std::string();
}

std::string ExtractFileName(const std::string& fileName)
{
    // Returns what follows the last '\\', '/' or ':', so "C:x" gives "x"; a name with none of
    // these is returned whole.
    for (std::size_t i = fileName.size(); i-- > 0;) {
        const char c = fileName[i];
        if (c == '\\' || c == '/' || c == ':')
            return fileName.substr(i + 1);
    }
    return fileName;
}

bool PathExists(const std::string& name)
{
    if (name.empty())
        return false;
    std::string path = name;
#ifndef _WIN32
    // Stored names may use backslashes; elsewhere than Windows they become '/', so the filesystem
    // sees the folders.
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    std::error_code ec;
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
    // Wildcards count only in the last component; any entry of that folder which matches makes the
    // path exist.
    if (path.find_first_of("*?", baseStart) != std::string::npos) {
        const std::string base = path.substr(baseStart);
        // The folder keeps its trailing separator, and a bare pattern searches the current folder.
        std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
        std::filesystem::directory_iterator it(FsPath(folder), ec);
        // A folder that cannot be listed counts as no match.
        if (ec)
            return false;
        for (const auto& entry : it) {
            const std::string entryName = Utf8Path(entry.path().filename());
            if (WildcardMatch(base.c_str(), entryName.c_str()))
                return true;
        }
        return false;
    }
    // With an error code, any failure gives false instead of throwing.
    const auto status = std::filesystem::status(FsPath(path), ec);
    return !ec && std::filesystem::exists(status);
}

}  // namespace player
