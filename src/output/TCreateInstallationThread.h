#pragma once
// Builds the screen saver package in the work folder and the self-installing program
// in the Output folder.

#include "model/OutputFormat.h"
#include "output/TBuildThread.h"

#include <QStringList>

class QFile;

class TCreateInstallationThread : public TBuildThread {
public:
    // Created idle: the creator fills InstallData, then start()s.
    TCreateInstallationThread(TProgressReceiver* window, const TScreenSaverFile& project, TBuildPaths paths,
                              TBuildCopyProvider provider);

    QString WorkFolder;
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
    void RemoveTemporaryPackageFiles();
    int m_separateCounter = 1;
};

// The installer file's path for a title: "<outputFolder>/<title>-Installer.exe".
QString InstallerPath(const QString& outputFolder, const QString& title);
