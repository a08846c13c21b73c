#pragma once
// One loader for every picture kind the media list accepts (.bmp .rle .dib .jpg .jpeg
// .wmf .emf .tiff .tif .psd .gif), used by inspection, preview, background and builders.
// The kind is decided from the file's content, not from its extension.

#include <QImage>
#include <QString>

// Decodes the picture at path. Returns a null image and sets error (when given) to a
// one-line reason ("<file name>: file not found", "...: unsupported picture format",
// "...: damaged ...") when the file is missing, of an unknown kind or cannot be decoded.
// Metafiles are rendered at their own size over white; GIF and TIFF give their first frame.
QImage LoadPicture(const QString& path, QString* error = nullptr);

// The picture kinds LoadPicture tells apart by content.
enum class TPictureKind { Unknown, Bitmap, HeaderlessDib, Jpeg, Gif, Tiff, Psd, Wmf, Emf };

// The kind of picture the bytes hold (only the first bytes are looked at).
TPictureKind DetectPictureKind(const QByteArray& head);
