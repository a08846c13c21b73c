#pragma once
// Builds the stand-alone playable program in the Output folder: the player stub with the
// media, the build copy and a trailer appended.

#include "output/TBuildThread.h"

class TCreateExeThread : public TBuildThread {
public:
    TCreateExeThread(TProgressReceiver* window, const TScreenSaverFile& project, TBuildCopyProvider provider);

    bool VerifyFiles();
    void BuildExe();

protected:
    void run() override;
};

// The program file's path for a title: "<OutputFolder>/<title>.exe".
QString ExePath(const QString& title);
