/*
 * Converts targets to and from their stored names, picks the stub folder and says which targets
 * can build an installer. Parsing tries each target's name without regard to case, so "Linux" or
 * "WINDOWS" parse and any other text gives nothing.
 */
#include "output/TOutputTarget.h"

#include "system/UnitGlobe.h"

QString OutputTargetName(TOutputTarget target)
{
    return target == TOutputTarget::Windows ? QStringLiteral("windows") : QStringLiteral("linux");
}

std::optional<TOutputTarget> ParseOutputTarget(const QString& name)
{
    for (const TOutputTarget target : {TOutputTarget::Linux, TOutputTarget::Windows})
        if (name.compare(OutputTargetName(target), Qt::CaseInsensitive) == 0)
            return target;
    return std::nullopt;
}

QString StubFolder(const QString& binFolder, TOutputTarget target)
{
    return target == TOutputTarget::Windows ? JoinPath(binFolder, QStringLiteral("win")) : binFolder;
}

bool TargetHasInstaller(TOutputTarget target)
{
    // Only Linux has an installer; Windows callers show InstallerUnavailableText instead.
    return target == TOutputTarget::Linux;
}

QString InstallerUnavailableText()
{
    return QStringLiteral("The self-installing program for Windows is not available yet.");
}
