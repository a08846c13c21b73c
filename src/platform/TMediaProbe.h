#pragma once
// Start-up probes of the media back-ends: which movie kinds the installed decoders can
// play, and the registration of the program's own Flash module.

#include <QString>

#include <span>

// True when FFmpeg offers every demuxer and decoder named (demuxers by short name, e.g.
// "avi"; decoders by name, e.g. "mpeg1video").
bool HasMediaSupport(std::span<const char* const> demuxers, std::span<const char* const> decoders);

// MPEG, WMV/ASF, AVI and QuickTime movies and their usual audio can be decoded.
bool ProbeMediaPlayer();
// RealMedia files (demuxer "rm", RealVideo and cook audio decoders) can be decoded.
bool ProbeRealPlayer();

// True when the settings store names a registered Flash module that still exists.
bool FlashModuleRegistered();
// Loads binFolder/flash.ocx, calls its DllRegisterServer entry when it has one (its result
// is not examined) and unloads it. False with a one-line error when the module cannot be
// loaded.
bool RegisterFlashModule(const QString& binFolder, QString* error);
