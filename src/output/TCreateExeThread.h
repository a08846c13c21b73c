#pragma once
// Builds the stand-alone playable program in the Output folder: the player stub with the
// media, the build copy and a trailer appended.

#include "output/TBuildThread.h"

class TCreateExeThread : public TBuildThread {
public:
    TCreateExeThread(TProgressReceiver* window, const TScreenSaverFile& project, TBuildPaths paths,
                     TBuildCopyProvider provider);

    bool VerifyFiles();
    void BuildExe();

protected:
    void run() override;
};

// The program file's path for a title: "<outputFolder>/<title>.exe".
QString ExePath(const QString& outputFolder, const QString& title);
