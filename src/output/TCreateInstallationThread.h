#pragma once
// Builds the screen saver package in a private work folder and the self-installing program
// in the Output folder.

#include "model/OutputFormat.h"
#include "output/TBuildThread.h"

#include <QStringList>

#include <memory>

class QFile;
class QTemporaryDir;

class TCreateInstallationThread : public TBuildThread {
public:
    // Created idle: the creator fills InstallData, then start()s.
    TCreateInstallationThread(TProgressReceiver* window, const TScreenSaverFile& project, TBuildPaths paths,
                              TBuildCopyProvider provider);
    ~TCreateInstallationThread() override;

    // The build's own folder below Paths.TempFolder, where the package is made: created by
    // BuildPackage (empty before), removed with everything in it when the build ends or
    // the thread is released. No two builds share one, so no file of anybody else's is
    // ever written over or removed.
    QString WorkFolder() const;
    // Groups of one line (a temporary file, packed under its own name and deleted) or of
    // three lines ("::", entry name, source file left in place).
    QStringList PackageList;
    TInstallData InstallData;

    bool VerifyFiles();
    void BuildPackage();
    void BuildInstaller();

protected:
    void run() override;

private:
    void PackPicture(QFile& archive, bool& use, QString& fileName, qint32& offset, qint32& size, const QString& code);
    void MakeWorkFolder();
    int m_separateCounter = 1;
    std::unique_ptr<QTemporaryDir> m_work;
};

// The installer file's path for a title: "<outputFolder>/<title>-Installer.exe".
QString InstallerPath(const QString& outputFolder, const QString& title);
