/*
 * Implements the bounds-checked reads: ReadRange checks the range and sizes the caller's vector,
 * then the subclass's ReadAt checks again before copying from memory or seeking the stream. File
 * sources come only from Open, which records the file's size; ReadWholeFile chains Open and
 * ReadRange and reports failures by path.
 */
#include "player/ByteSource.h"

#include <cstring>
#include <limits>
#include <system_error>

namespace player {

bool TByteSource::ReadRange(std::uint64_t offset, std::uint64_t n, std::vector<unsigned char>& out)
{
    // The second test matters where size_t is narrower than 64 bits: a range inside a large file
    // can still be too long for one vector. A failed check leaves out untouched.
    if (!Holds(offset, n) || n > std::numeric_limits<std::size_t>::max())
        return false;
    out.resize(static_cast<std::size_t>(n));
    // An empty range succeeds without calling ReadAt and leaves out empty; a failed read leaves
    // out resized with unspecified bytes.
    return n == 0 || ReadAt(offset, out.data(), static_cast<std::size_t>(n));
}

bool TMemorySource::ReadAt(std::uint64_t offset, void* out, std::size_t n)
{
    if (!Holds(offset, n))
        return false;
    // Empty copies are skipped so data() of an empty vector never reaches memcpy.
    if (n > 0)
        std::memcpy(out, m_bytes.data() + offset, n);
    return true;
}

std::filesystem::path FsPath(const std::string& utf8)
{
    // Building from u8string makes the bytes count as UTF-8 rather than the platform's narrow
    // encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::unique_ptr<TFileSource> TFileSource::Open(const std::string& path, std::string* error)
{
    std::error_code ec;
    const std::filesystem::path fsPath = FsPath(path);
    if (!std::filesystem::is_regular_file(fsPath, ec)) {
        if (error)
            *error = std::filesystem::exists(fsPath, ec) ? path + " is not a file" : path + " does not exist";
        return nullptr;
    }
    const std::uintmax_t size = std::filesystem::file_size(fsPath, ec);
    if (ec) {
        if (error)
            *error = path + " cannot be read: " + ec.message();
        return nullptr;
    }
    std::unique_ptr<TFileSource> source(new TFileSource(size, path));
    source->m_file.open(fsPath, std::ios::binary | std::ios::in);
    if (!source->m_file.is_open()) {
        if (error)
            *error = path + " cannot be opened";
        return nullptr;
    }
    return source;
}

bool TFileSource::ReadAt(std::uint64_t offset, void* out, std::size_t n)
{
    if (!Holds(offset, n))
        return false;
    if (n == 0)
        return true;
    // Clears the eof or fail state left by an earlier short read; otherwise seekg would fail as
    // well.
    m_file.clear();
    m_file.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
    if (!m_file)
        return false;
    m_file.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
    // A short count catches a file that shrank after Open recorded its size.
    return static_cast<std::size_t>(m_file.gcount()) == n;
}

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out, std::string* error)
{
    const auto source = TFileSource::Open(path, error);
    if (!source)
        return false;
    if (!source->ReadRange(0, source->Size(), out)) {
        if (error)
            *error = path + " cannot be read";
        return false;
    }
    return true;
}

}  // namespace player
