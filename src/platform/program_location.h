#pragma once
// The program's folders as they are on this machine: see
// core/app/program_folders.h for the rules.

#include <optional>

#include <QString>

#include "core/app/program_folders.h"

namespace kalvex {

// The folder an install puts the read-only files in, relative to the
// executable's folder ("../share/kalvex3net").
QString installedFilesFromExecutable();

// `executableWritable` overrides the test of whether the executable's folder
// can be written (root can write anywhere, so tests decide it). The user's
// data folder is QStandardPaths::AppDataLocation; it is created when chosen.
ProgramFolders LocateProgramFolders(const QString& executableFolder,
                                    std::optional<bool> executableWritable = std::nullopt);

}  // namespace kalvex
