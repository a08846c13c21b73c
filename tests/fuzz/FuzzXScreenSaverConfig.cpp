// Reads the bytes as a user's ~/.xscreensaver, adds a program and removes it again: the list
// of programs must come back as it was, and the program must be found while it is there.
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "system/TXScreenSaverConfig.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {
// Holds the defaults file and every input's .xscreensaver for the whole process; FuzzSetUp must
// create it before the first input.
std::unique_ptr<QTemporaryDir> g_dir;
}

void FuzzSetUp()
{
    g_dir = std::make_unique<QTemporaryDir>();
    QFile defaults(g_dir->filePath(QStringLiteral("defaults")));
    // Opening for writing creates an empty file, so Load is always given a defaults path that
    // exists.
    defaults.open(QIODevice::WriteOnly);
}

int FuzzOneInput(const uint8_t* data, size_t size)
{
    const QString name = g_dir->filePath(QStringLiteral(".xscreensaver"));
    {
        // The inner scope closes the file before Load reads it. Truncate drops the previous
        // input's bytes when this one is shorter.
        QFile file(name);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    TXScreenSaverConfig config;
    if (!config.Load(name, g_dir->filePath(QStringLiteral("defaults")))) {
        if (config.ErrorString().isEmpty())
            FuzzFail("a refused file without a reason");
        return 0;
    }
    const QString command = QStringLiteral("/fuzz/Saver.scr --root");
    const auto before = config.Programs();
    // The add-and-remove round trip is checked only for a command that was absent, since only then
    // must the list grow by exactly one.
    if (config.IndexOf(command) >= 0)
        return 0;
    const int index = config.AddProgram(command, QStringLiteral("Fuzz"));
    if (index < 0 || config.IndexOf(command) != index || config.Programs().size() != before.size() + 1)
        FuzzFail("the added program is not in the list");
    if (!config.RemoveProgram(command))
        FuzzFail("the added program cannot be removed");
    const auto after = config.Programs();
    // Runs to the longer list, so a length change is reported at the first index past the shorter
    // one, with (none) for the side that has no program there.
    for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i) {
        if (i >= before.size() || i >= after.size() || !(before[i] == after[i]))
            FuzzFail("removing the program changed the other programs",
                     QStringLiteral("program %1: %2 / %3")
                         .arg(i)
                         .arg(i < before.size() ? before[i].Command : QStringLiteral("(none)"),
                              i < after.size() ? after[i].Command : QStringLiteral("(none)")));
    }
    return 0;
}
