/*
 * Checks how ChooseProgramFolders picks the folder for program files and the folder for data. It
 * works from the executable's folder, an install's share folder, whether files sit beside the
 * executable or in the install, whether the executable's folder can be written, and a user data
 * folder. Per the table, files come from the share folder only when they are installed and none
 * sit beside the executable. Data stays in the executable's folder only when the files come from
 * there and that folder is writable; otherwise it goes to the user data folder.
 */
#include <gtest/gtest.h>

#include "core/app/program_folders.h"

namespace kalvex {
namespace {

TEST(ProgramFolders, OwnFolderWhileWritableElseUserData) {
    const std::string exe = "/opt/k/bin", share = "/opt/k/share/kalvex3net", user = "/home/u/.local/share/K";
    struct Case {
        const char* what;
        bool beside, installed, writable;
        std::string files, data;
    };
    const Case cases[] = {
        {"build or portable copy", true, false, true, exe, exe},
        {"portable copy on a read-only medium", true, false, false, exe, user},
        {"installed, run by a user", false, true, false, share, user},
        {"installed, run by root", false, true, true, share, user},
        // Files beside the executable win over an install's: a copy
        // unpacked into a prefix's bin/ is still portable.
        {"portable copy inside a prefix", true, true, true, exe, exe},
        {"no files anywhere, writable", false, false, true, exe, exe},
        {"no files anywhere, read only", false, false, false, exe, user},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SCOPED_TRACE above puts the case's description on any failing expectation, so a table
        // row that fails names itself.
        const ProgramFolders f = ChooseProgramFolders({exe, share, c.beside, c.installed, c.writable, user});
        EXPECT_EQ(f.files, c.files);
        EXPECT_EQ(f.data, c.data);
    }
}

// With an empty user data folder there is nowhere else to put data, so it stays beside the
// executable even though that folder is read only.
TEST(ProgramFolders, NoUserDataFolderKeepsTheOwnFolder) {
    const ProgramFolders f = ChooseProgramFolders({"/ro/bin", "/ro/share/kalvex3net", true, false, false, ""});
    EXPECT_EQ(f.data, "/ro/bin");
}

}  // namespace
}  // namespace kalvex
