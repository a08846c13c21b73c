/*
 * Lays fuzz bytes out as the files of one built screen saver in a fresh output folder, and offers
 * a path test for the targets that read them. WriteFuzzOutput clears and remakes the folder on
 * each call, so only the latest input's files exist. It writes through the two local Write
 * helpers, which stop the run with FuzzFail on any write error.
 */
#include "FuzzOutputFiles.h"

#include "FuzzSupport.h"

#include <QByteArray>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// Truncates any earlier file, so a write of zero bytes leaves an empty file.
void Write(const std::filesystem::path& path, const unsigned char* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out)
        FuzzFail("cannot write a file of the output", QString::fromStdString(path.string()));
}

void Write(const std::filesystem::path& path, const std::string& text)
{
    Write(path, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

}  // namespace

TFuzzOutput WriteFuzzOutput(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    TFuzzOutput output;
    const fs::path folder = fs::path(FuzzFolder().toStdString()) / "output";
    std::error_code ec;
    // Only the creation's error is checked: create_directories clears ec on success, so a failed
    // removal matters only when the folder cannot be made.
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    if (ec)
        FuzzFail("cannot make the output folder", QString::fromStdString(ec.message()));
    output.Folder = folder.string();

    // Skips the form byte; an empty input gives the stand-alone form with an empty Show.exe.
    const unsigned char* rest = data + std::min<size_t>(size, 1);
    size_t restSize = size - std::min<size_t>(size, 1);
    output.Form = size == 0 ? TFuzzOutput::StandAlone : TFuzzOutput::TForm(data[0] % 3);
    switch (output.Form) {
    case TFuzzOutput::StandAlone:
        output.Program = (folder / "Show.exe").string();
        Write(output.Program, rest, restSize);
        return output;
    case TFuzzOutput::Packed: {
        uint32_t length = 0;
        // Builds the little-endian length from up to four bytes, fewer when fewer remain. Example:
        // 01 05 00 00 00 then 7 bytes gives form 1, a 5-byte Show.ssp and a 2-byte Show.mda.
        for (size_t i = 0; i < 4 && i < restSize; ++i)
            length |= uint32_t(rest[i]) << (8 * i);
        const size_t skip = std::min<size_t>(4, restSize);
        rest += skip;
        restSize -= skip;
        // A length past the remaining bytes is clamped, which leaves Show.mda empty.
        const size_t projectSize = std::min<size_t>(length, restSize);
        output.Project.assign(rest, rest + projectSize);
        Write(folder / "Show.mda", rest + projectSize, restSize - projectSize);
        break;
    }
    case TFuzzOutput::Unpacked:
        output.Project.assign(rest, rest + restSize);
        break;
    }
    Write(folder / "Show.ssp", output.Project.data(), output.Project.size());
    Write(folder / "Show.001", "first entry");
    Write(folder / "Show.002", "second entry");
    output.Program = (folder / "Show.scr").string();
    Write(output.Program, "MZ program without a trailer");
    return output;
}

bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // weakly_canonical resolves the existing part of each path, so dot, dot-dot and symbolic links
    // are settled before comparing; a failure counts as outside.
    const fs::path inner = fs::weakly_canonical(fs::path(path), ec);
    if (ec)
        return false;
    const fs::path outer = fs::weakly_canonical(fs::path(folder), ec);
    if (ec)
        return false;
    // Compares whole path elements, so /a/bc is not inside /a/b, and the folder itself counts as
    // inside.
    const auto mismatch = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return mismatch.first == outer.end();
}
