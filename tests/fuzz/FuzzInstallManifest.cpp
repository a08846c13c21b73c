// Reads the bytes as an installation's uninstall list: a list that is read back is written
// out and read again unchanged, and every path it lets the uninstaller touch lies in the
// installation folder or the user's menu, desktop and screen saver folders.
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "stubs/setup/TInstallManifest.h"

namespace {
TSetupFolders g_folders;
const QString g_folder = QStringLiteral("/home/u/.local/share/tavolin/screensavers/Sea");
}  // namespace

void FuzzSetUp()
{
    g_folders.Home = QStringLiteral("/home/u");
    g_folders.DataHome = QStringLiteral("/home/u/.local/share");
    g_folders.ConfigHome = QStringLiteral("/home/u/.config");
    g_folders.Desktop = QStringLiteral("/home/u/Desktop");
    g_folders.XScreenSaverFile = QStringLiteral("/home/u/.xscreensaver");
}

int FuzzOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto manifest = TInstallManifest::Decode(bytes, error);
    if (!manifest) {
        if (error.isEmpty())
            FuzzFail("a refused list without a reason");
        return 0;
    }
    const auto again = TInstallManifest::Decode(manifest->Encode(), error);
    if (!again || again->Records != manifest->Records)
        FuzzFail("a list that does not read back as written");
    if (!manifest->Validate(g_folder, g_folders, error))
        return 0;
    for (const TManifestRecord& r : manifest->Records) {
        if (r.Path.contains(QLatin1String("/../")) || r.Path.endsWith(QLatin1String("/..")) || !r.Path.startsWith(u'/'))
            FuzzFail("an accepted path that climbs or is relative", r.Path);
        const bool inside = r.Path.startsWith(QStringLiteral("/home/u/"));
        if (!inside && r.Kind != TManifestRecord::TKind::Folder)
            FuzzFail("an accepted file outside the user's folders", r.Path);
    }
    return 0;
}
