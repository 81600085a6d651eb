#include "core/app/program_folders.h"

namespace kalvex {

ProgramFolders ChooseProgramFolders(const ProgramFolderFacts& facts) {
    const bool installedLayout = !facts.filesBesideExecutable && facts.installedFilesExist;
    ProgramFolders f;
    f.files = installedLayout ? facts.installedFilesFolder : facts.executableFolder;
    // An installed program never writes beside itself, even when it could
    // (run by root): /usr/bin is no place for a user's options.
    const bool ownFolder = !installedLayout && facts.executableFolderWritable;
    f.data = ownFolder || facts.userDataFolder.empty() ? facts.executableFolder : facts.userDataFolder;
    return f;
}

}  // namespace kalvex
