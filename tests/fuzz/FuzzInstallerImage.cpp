// Reads the bytes as a self-installing program the way the installer does, and extracts
// what it read into a fresh folder: every block must lie between the header and the
// trailer, nothing may be written outside the folder, a refused name must leave the
// folder empty, and every extracted file must hold its block's bytes.
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "stubs/TInstallerImage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <map>

void FuzzSetUp() {}

namespace {

QStringList EntriesBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

}  // namespace

int FuzzOneInput(const uint8_t* data, size_t size)
{
    const QString work = FuzzFolder() + QStringLiteral("/installer");
    QDir(work).removeRecursively();
    if (!QDir().mkpath(work))
        FuzzFail("cannot make the work folder");
    const QString program = work + QStringLiteral("/Show-Installer.exe");
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile out(program);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            FuzzFail("cannot write the installer");
    }

    TInstallerImage image;
    QString error;
    if (!ReadInstallerImage(program, image, error)) {
        if (error.isEmpty() || error.contains(QLatin1Char('\n')))
            FuzzFail("a reason that is not one line", error);
        return 0;
    }
    const qint64 trailer = image.FileSize - TrailerSize;
    if (image.FileSize != qint64(size) || image.Start < 0 || image.Start > trailer)
        FuzzFail("the installation data lies outside the file");
    std::vector<const TInstallerBlock*> blocks;
    for (const auto& block : image.Documents)
        blocks.push_back(&block);
    for (const auto& block : image.Entries)
        blocks.push_back(&block);
    bool allSafe = true;
    for (const TInstallerBlock* block : blocks) {
        if (block->Offset < image.Start || block->Size < 0 || block->Offset + block->Size > trailer)
            FuzzFail("a block outside the installation data", block->Name);
        allSafe = allSafe && IsSafeStoredName(block->Name);
    }

    const QString folder = work + QStringLiteral("/extract");
    const bool extracted = ExtractInstallerImage(program, image, folder, error);
    for (const QString& entry : EntriesBelow(work)) {
        if (entry != program && entry != folder && QFileInfo(entry).absolutePath() != folder)
            FuzzFail("extraction wrote outside its folder", entry);
    }
    if (!allSafe) {
        if (extracted || !EntriesBelow(folder).isEmpty())
            FuzzFail("a refused name let files be written");
        return 0;
    }
    if (!extracted)
        return 0;  // a name the file system takes no file of (too long, say)
    // Later blocks of the same name replace earlier ones.
    std::map<QString, const TInstallerBlock*> last;
    for (const TInstallerBlock* block : blocks)
        last[block->Name] = block;
    for (const auto& [name, block] : last) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            FuzzFail("an extracted file is missing", name);
        if (file.readAll() != bytes.mid(qsizetype(block->Offset), qsizetype(block->Size)))
            FuzzFail("an extracted file does not hold its block", name);
    }
    return 0;
}
