/*
 * Gives the core's tests a scratch folder that removes itself and helpers that write files and
 * build byte patterns. TTempDir makes a unique folder with mkdtemp when constructed and deletes it
 * recursively when destroyed, and File joins a name onto that folder. WriteBytes, AppendLE32 and
 * PatternBytes build the inputs that tests store in such a folder.
 */
#pragma once
// A private temporary folder and small file helpers for the core's tests (no Qt).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class TTempDir {
public:
    TTempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavolin-player-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern already holds the new folder's name; if
        // it fails, m_path stays empty and the destructor removes nothing.
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TTempDir()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    // Copying is deleted so two objects never remove the same folder.
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void AppendLE32(std::vector<unsigned char>& bytes, std::uint32_t v)
{
    // Least significant byte first: 0x01020304 appends 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

// size bytes that differ with seed, so slices of different files cannot be confused.
inline std::vector<unsigned char> PatternBytes(std::size_t size, unsigned seed)
{
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 31 + seed * 17 + (i >> 8)) & 0xFF);
    return bytes;
}
