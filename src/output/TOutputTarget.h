#pragma once
// The system an output is made for. Every target reads the same output layouts; only the
// player stubs differ: the Linux ones lie in the Bin folder itself, the Windows ones in
// its "win" subfolder under the same names.

#include <QString>

#include <optional>

enum class TOutputTarget { Linux, Windows };

// "linux" or "windows" (as the settings store and the command line write it).
QString OutputTargetName(TOutputTarget target);
// The target of a name, in any case; nothing for another text.
std::optional<TOutputTarget> ParseOutputTarget(const QString& name);

// The folder holding the player stubs of target inside the Bin folder binFolder.
QString StubFolder(const QString& binFolder, TOutputTarget target);

// False for a target whose self-installing program cannot be built yet (Windows: there is
// no Windows installer stub); InstallerUnavailableText is what the user is told then.
bool TargetHasInstaller(TOutputTarget target);
QString InstallerUnavailableText();
