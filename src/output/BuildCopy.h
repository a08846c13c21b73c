#pragma once
// Helpers every output shares: the build copy made from a loaded project, the files in
// the Bin folder, and the file names made from a title.

#include <QString>

#include <memory>

class TScreenSaverFile;

// Split threshold: movie, RealMedia and music files whose stored Size is above it are
// carried beside the package as separate entries instead of inside the archive.
inline constexpr qint32 SplitThreshold = 3145728;

// A build copy of project as the editor form would give it: every field copied, both
// lists empty, the picture positions reset (offsets -1, sizes 0), and UseBanner and
// UseStatic set exactly when their files exist.
std::unique_ptr<TScreenSaverFile> MakeBuildCopy(const TScreenSaverFile& project);

// Path of a file of the Bin folder binFolder. Names are matched without regard to case;
// when no entry matches, the path is binFolder joined with name as written.
QString BinFilePath(const QString& binFolder, const QString& name);

// The separate entry name for counter: "%s.%.3d" of the title's safe file name.
QString SeparateEntryName(const QString& title, int counter);

// Copies a stub of the Bin folder over target, replacing an existing file. False with a
// one-line reason in error when it cannot.
bool CopyStubFile(const QString& stub, const QString& target, QString* error);
// The same, raising TBuildError on failure.
void CopyStubOrThrow(const QString& stub, const QString& target);
