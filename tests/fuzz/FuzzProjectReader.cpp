// Reads the bytes as a project; when they read, writes the project back and reads that
// again, and the two reads must agree.
#include "FuzzTarget.h"

#include "model/ProjectJson.h"
#include "model/TScreenSaverFile.h"

#include <QBuffer>

#include <cstdlib>

void FuzzSetUp() {}

int FuzzOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TScreenSaverFile project;
    if (!project.LoadFromStream(&in))
        return 0;
    if (in.pos() > in.size())
        std::abort();

    QBuffer out;
    out.open(QIODevice::ReadWrite);
    if (!project.SaveToStream(&out))
        std::abort();
    out.seek(0);
    TScreenSaverFile again;
    if (!again.LoadFromStream(&out))
        std::abort();
    // Items whose file is gone are dropped on the first read already, so the second
    // read sees exactly what was written.
    if (ProjectToJson(again) != ProjectToJson(project))
        std::abort();
    return 0;
}
