#pragma once
// Random-access bytes for the player's readers: a file or a memory block, read at an
// offset into a caller's buffer. Every read is checked against the size first, so a
// position or length taken from a file can never reach past its end.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace player {

// Little-endian 32-bit value at p (no alignment needed).
inline std::uint32_t LoadLE32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

class TByteSource {
public:
    virtual ~TByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Reads exactly n bytes at offset into out. False, with out unspecified, when the range
    // does not lie inside the source or the read fails.
    virtual bool ReadAt(std::uint64_t offset, void* out, std::size_t n) = 0;

    // True when [offset, offset + n) lies inside the source.
    bool Holds(std::uint64_t offset, std::uint64_t n) const { return offset <= Size() && n <= Size() - offset; }
    // The bytes [offset, offset + n) or nothing when they do not lie inside the source.
    bool ReadRange(std::uint64_t offset, std::uint64_t n, std::vector<unsigned char>& out);
};

class TMemorySource final : public TByteSource {
public:
    explicit TMemorySource(std::vector<unsigned char> bytes)
        : m_bytes(std::move(bytes))
    {}
    std::uint64_t Size() const override { return m_bytes.size(); }
    bool ReadAt(std::uint64_t offset, void* out, std::size_t n) override;
    const std::vector<unsigned char>& Bytes() const { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
};

// A file opened for reading. One object per thread: reads move a shared file position.
class TFileSource final : public TByteSource {
public:
    // The opened file, or null when it cannot be opened (error then says why).
    static std::unique_ptr<TFileSource> Open(const std::string& path, std::string* error = nullptr);
    TFileSource(const TFileSource&) = delete;
    TFileSource& operator=(const TFileSource&) = delete;

    std::uint64_t Size() const override { return m_size; }
    bool ReadAt(std::uint64_t offset, void* out, std::size_t n) override;
    const std::string& Path() const { return m_path; }

private:
    TFileSource(std::uint64_t size, std::string path)
        : m_size(size)
        , m_path(std::move(path))
    {}

    std::ifstream m_file;
    std::uint64_t m_size;
    std::string m_path;
};

// A file system path from a UTF-8 path text (what every path in the player is).
std::filesystem::path FsPath(const std::string& utf8);
// The UTF-8 text of a file system path.
std::string Utf8Path(const std::filesystem::path& path);

// The bytes of a whole file, or false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out, std::string* error = nullptr);

}  // namespace player
