#pragma once
// The web engine as the Flash module uses it: one private, off-the-record profile for
// every view of the process, locked down (no downloads, no pop-ups, no disk storage, only
// file, http and https requests), and the folder of the Flash player files beside the
// module.

#include <QString>
#include <QUrl>

#include <optional>

class QWebEngineProfile;

class TFlashEngine {
public:
    // The engine of this process, set up on the first call (needs a QApplication).
    static TFlashEngine& Instance();

    QWebEngineProfile* Profile() const { return m_profile; }
    // True when the engine draws without a GPU (the Flash player then draws on a canvas).
    bool SoftwareOnly() const { return m_softwareOnly; }

    // Bin/flash.ocx itself and its folder (absolute, canonical); empty when not found.
    static QString ModuleFile();
    static QString ModuleFolder();
    // The Flash player folder beside the module: Bin/ruffle (canonical).
    static QString PlayerFolder();
    // The page every view shows, inside the player folder.
    static QString StagePagePath();
    // Why the module cannot play (a player file is missing), or nothing when it can.
    static std::optional<QString> MissingFiles();

private:
    TFlashEngine();
    static void PrepareEnvironment(bool softwareOnly);
    static bool GpuUsable();

    QWebEngineProfile* m_profile = nullptr;
    bool m_softwareOnly = true;
};
