// Runs every file of the given folders through one fuzz target: the seed corpus and
// whatever the fuzzer found stay as a regression test. Each file's name is printed before
// it is read, so a failure names its input.
#include "FuzzTarget.h"

#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    FuzzSetUp();
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        QStringList paths;
        QDirIterator it(QString::fromLocal8Bit(argv[i]), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(it.next());
        std::sort(paths.begin(), paths.end());
        for (const QString& path : paths) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 2;
            }
            std::printf("%s\n", qPrintable(path));
            std::fflush(stdout);
            const QByteArray bytes = f.readAll();
            FuzzOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
            ++files;
        }
    }
    std::printf("%d corpus files read\n", files);
    return files > 0 ? 0 : 1;
}
