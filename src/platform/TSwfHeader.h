#pragma once
// Reader of the header of an SWF (Flash) file: version, stage size, frame rate and frame
// count, for plain (FWS), zlib (CWS) and LZMA (ZWS) files. The same source is built into
// the core and into the Flash module Bin/flash.ocx.

#include <QIODevice>
#include <QString>

#include <optional>

struct TSwfInfo {
    int Version = 0;
    int Width = 0;         // stage width in pixels (twips / 20, rounded)
    int Height = 0;        // stage height in pixels
    double FrameRate = 0;  // frames per second (8.8 fixed point in the file)
    int FrameCount = 0;
};

// Reads the header of the SWF file at path. The compressed body is decompressed as a
// stream up to the length the header declares, so a truncated or damaged body is found
// too. Returns nothing and sets error (when given) to a one-line reason on failure.
std::optional<TSwfInfo> ReadSwfHeader(const QString& path, QString* error);

// The same for an SWF file already open for reading (a file or a buffer, at its first
// byte); name is the file name the reason starts with.
std::optional<TSwfInfo> ReadSwfHeader(QIODevice& file, const QString& name, QString* error);
