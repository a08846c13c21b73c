#pragma once
// The files of one built screen saver, laid out from fuzz bytes in a fresh folder of the
// private temporary folder, for the targets that read outputs the way the programs do.
//
// The first byte chooses the form (its value modulo 3):
//   0  stand-alone program: Show.exe holds the rest of the bytes;
//   1  packed screen saver: the next four bytes (little-endian) give the length n of the
//      project, Show.ssp holds the n bytes after them and Show.mda the bytes after those;
//   2  unpacked screen saver: Show.ssp holds the rest of the bytes.
// For the two screen saver forms, Show.scr is a short program without a trailer, and the
// separate entries Show.001 and Show.002 lie beside it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TFuzzOutput {
    enum TForm { StandAlone, Packed, Unpacked } Form = StandAlone;
    std::string Folder;                  // the folder holding the files (absolute)
    std::string Program;                 // Show.exe or Show.scr
    std::vector<unsigned char> Project;  // the bytes of Show.ssp (empty for the stand-alone form)
};

TFuzzOutput WriteFuzzOutput(const uint8_t* data, size_t size);

// True when path names something inside folder.
bool IsInsideFolder(const std::string& path, const std::string& folder);
