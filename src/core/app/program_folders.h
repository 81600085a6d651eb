#pragma once
// Where the program reads its own files from and where it writes the user's.
//
// A program run from its own folder (a build's bin/, a portable copy: the
// skins lie beside the executable) keeps everything in that folder while it
// can write there. An installed program (its files under the prefix's
// share/ folder, reached from the executable) reads them there and writes
// the user's files into the user's data folder, as does a portable copy in
// a folder it cannot write.

#include <string>

namespace kalvex {

struct ProgramFolderFacts {
    std::string executableFolder;
    std::string installedFilesFolder;  // the share/ folder the install puts beside bin/
    bool filesBesideExecutable = false;
    bool installedFilesExist = false;
    bool executableFolderWritable = false;
    std::string userDataFolder;  // the platform's per-user data folder for the program
};

struct ProgramFolders {
    std::string files;  // read only: skins, Polish texts, user guides
    std::string data;   // options, last job, layout state, the default database
    bool installed() const { return files != data; }
};

ProgramFolders ChooseProgramFolders(const ProgramFolderFacts& facts);

}  // namespace kalvex
