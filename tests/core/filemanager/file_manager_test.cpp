/*
 * Exercises the file manager's folder listing, name rules, clipboard and paste, deletion and
 * folder creation against real files in a scratch folder. The Folder fixture makes a fresh folder
 * for each test, and its text `dir` ends in '/'; every path is built by appending to it. `names`
 * turns ListFolder rows into "kind:name" strings so that a whole listing compares in order.
 * `leftovers` finds any name containing ".tmp" that a paste left behind. Paste tests fill a
 * FileClipboard with FillClipboard and then call PasteClipboard, sometimes with a FileOperations
 * whose copy is replaced so that it fails.
 */
#include "core/filemanager/file_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

namespace kalvex::fm {
namespace {

namespace fs = std::filesystem;

// A scratch folder; its text ends in the separator, as the window keeps it.
class Folder : public ::testing::Test {
protected:
    void SetUp() override {
        // The random_device suffix keeps repeated or parallel runs from sharing a folder; a clash
        // goes unnoticed, since create_directories does not fail on a folder that already exists.
        root_ = fs::temp_directory_path() / ("kalvex_fm_" + std::to_string(std::random_device{}()));
        fs::create_directories(root_);
        // ParentFolder, ListFolder and PasteClipboard are all handed this text. The expectations
        // below, such as the parent row's path ending in '/', assume the trailing separator.
        dir = root_.string() + "/";
    }
    void TearDown() override {
        std::error_code ec;
        // Gives the owner full rights on the root again before removal; the error_code overloads
        // keep a failing cleanup from throwing out of TearDown.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    void write(const std::string& name, const std::string& text = "x") {
        // Creates any folders named in the path first, so calls such as write("src/job.spc") need
        // no separate folder step.
        fs::create_directories(fs::path(dir + name).parent_path());
        // Binary mode writes the text byte for byte, so read() can compare contents exactly. The
        // default "x" makes a one-byte file, which the size check in the listing test relies on.
        std::ofstream(dir + name, std::ios::binary) << text;
    }
    std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file; a missing file gives an empty string because the failed stream
        // yields no characters.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<std::string> names(const ListFilter& filter, const std::string& folder = {}) {
        std::vector<std::string> out;
        // An empty folder argument means the fixture's folder, so this helper can't list the
        // working folder; that test calls ListFolder directly. The expectations use row.kind 'P'
        // for the parent row, 'C' for a folder and 'F' for a file.
        for (const FileRow& row : ListFolder(folder.empty() ? dir : folder, filter))
            out.push_back(std::string(1, row.kind) + ":" + row.name);
        return out;
    }
    std::vector<std::string> leftovers() {
        std::vector<std::string> out;
        // Matches ".tmp" anywhere in a name, not only as the extension.
        for (const auto& e : fs::recursive_directory_iterator(root_))
            if (e.path().filename().string().find(".tmp") != std::string::npos) out.push_back(e.path().string());
        return out;
    }
    fs::path root_;
    std::string dir;
};

TEST_F(Folder, ParentFolderCutsAfterTheLastSeparatorAndChecksTheFolderExists) {
    // Only a/b is created, so the "gone" case names a folder that does not exist.
    fs::create_directories(dir + "a/b");
    struct Case {
        std::string folder;
        std::string parent;
    } cases[] = {
        {dir + "a/b/", dir + "a/"},
        {dir + "a/b///", dir + "a/"},
        {dir + "a/b", dir + "a/"},
        {dir + "gone/b/", ""},
        {"/", "/"},
        {"", "/"},
    };
    // Trailing separators are skipped before the cut, so "a/b///" and "a/b" both give "a/". A
    // missing folder gives "", while "/" and "" both give the root "/".
    for (const Case& c : cases) EXPECT_EQ(ParentFolder(c.folder), c.parent) << c.folder;
}

TEST(FileManagerRules, ProgramFolderNormalisation) {
    struct Case {
        std::string option, folder;
    } cases[] = {{"", ""}, {"   ", ""}, {"/data/jobs/", "/data/jobs/"}, {" /data/jobs ", "/data/jobs/"}, {"C", "C/"}};
    // Blanks are trimmed, and text that is empty after trimming stays empty. A '/' is added only
    // when it is missing, so " /data/jobs " gives "/data/jobs/" and the one-letter "C" just gains
    // a slash.
    for (const Case& c : cases) EXPECT_EQ(NormaliseProgramFolder(c.option), c.folder) << "'" << c.option << "'";
}

TEST(FileManagerRules, MaskIsACaseSensitiveSubstringWithQuestionMarks) {
    struct Case {
        std::string name, mask;
        bool matches;
    } cases[] = {
        {"kitchen.spc", "chen", true},   {"kitchen.spc", "Chen", false}, {"kitchen.spc", "k?t", true},
        {"kitchen.spc", "*.spc", false}, {"a*b.spc", "*", true},         {"kitchen.spc", "", false},
        {"ab", "abc", false},            {"ab", "??", true},             {"..", ".", true},
        {"..", "x", false},
    };
    // The cases show '?' standing for any one character and '*' only for itself: "*.spc" fails on
    // "kitchen.spc", but "*" matches "a*b.spc". An empty mask matches nothing, a mask longer than
    // the name fails, and "." matches the parent name "..".
    for (const Case& c : cases) EXPECT_EQ(MaskMatches(c.name, c.mask), c.matches) << c.name << " / " << c.mask;
}

TEST_F(Folder, ListsFoldersThenFilesOfTheChosenKinds) {
    // A2.SPC shows that the extension test ignores case; a.spca, d.txt and the hidden .hidden.spc
    // are written but never listed.
    for (const char* f : {"b.sl3", "b.kw3", "c.fr3", "a.spc", "a.spca", "d.txt", "A2.SPC", ".hidden.spc"}) write(f);
    fs::create_directories(dir + "sub");
    // A hidden folder, which none of the listings show.
    fs::create_directories(dir + ".cache");
    write("locked.spc");
    // Removes every write bit; the expected rows leave locked.spc out.
    fs::permissions(dir + "locked.spc", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // A link to a file and a link to a folder; neither appears in any listing.
    fs::create_symlink(dir + "a.spc", dir + "link.spc");
    fs::create_directory_symlink(dir + "sub", dir + "linkdir");

    // Each kind item selects extensions: ProjectFiles .spc but not .spca, LayoutFiles .sl3 but not
    // .kw3, PrintFiles .fr3, and AllProgramFiles all three. The parent row and folders come first
    // whatever the kind. A2.SPC sorts before a.spc, as uppercase bytes come before lowercase ones.
    struct Case {
        int item;
        std::vector<std::string> rows;
    } cases[] = {
        {ProjectFiles, {"P:..", "C:sub", "F:A2.SPC", "F:a.spc"}},
        {LayoutFiles, {"P:..", "C:sub", "F:b.sl3"}},
        {PrintFiles, {"P:..", "C:sub", "F:c.fr3"}},
        {AllProgramFiles, {"P:..", "C:sub", "F:A2.SPC", "F:a.spc", "F:b.sl3", "F:c.fr3"}},
    };
    for (const Case& c : cases) {
        ListFilter filter;
        filter.kindItem = c.item;
        EXPECT_EQ(names(filter), c.rows) << "item " << c.item;
    }

    // A default ListFilter gives the same first rows as the AllProgramFiles case.
    const auto rows = ListFolder(dir, {});
    // The parent row's path is the containing folder with a trailing separator, here the system
    // temp folder.
    EXPECT_EQ(rows[0].path, root_.parent_path().string() + "/");
    // Folder rows carry the full path without a trailing separator.
    EXPECT_EQ(rows[1].path, dir + "sub");
    EXPECT_EQ(rows[2].path, dir + "A2.SPC");
    // size is the byte count of the one-byte "x" file.
    EXPECT_EQ(rows[2].size, 1u);
}

TEST_F(Folder, MaskFilterAppliesToFoldersTheParentRowAndFiles) {
    for (const char* f : {"kitchen.spc", "kitchen.sl3", "bath.spc"}) write(f);
    fs::create_directories(dir + "kitchens");
    fs::create_directories(dir + "old");
    struct Case {
        std::string mask;
        std::vector<std::string> rows;
    } cases[] = {
        {"kitch", {"C:kitchens", "F:kitchen.spc", "F:kitchen.sl3"}},
        {".", {"P:..", "F:bath.spc", "F:kitchen.spc", "F:kitchen.sl3"}},
        {"?a", {"F:bath.spc"}},
        {"", {}},
    };
    // The mask also filters the parent row and folders. "kitch" keeps kitchens but drops ".." and
    // old; "." keeps ".." and every file but no folder; "?a" keeps only bath.spc; an empty mask
    // with maskOn leaves no rows at all. kitchen.spc is listed before kitchen.sl3, so files are
    // grouped by kind before name, and the default filter takes .sl3 files too.
    for (const Case& c : cases) {
        ListFilter filter;
        filter.maskOn = true;
        filter.mask = c.mask;
        EXPECT_EQ(names(filter), c.rows) << "mask '" << c.mask << "'";
    }
}

TEST_F(Folder, DateFilterKeepsTheWholeLastDayAndLeavesFoldersAlone) {
    // The bounds are whole seconds, and the five files sit at and one second either side of them.
    const std::time_t dayStart = 1'700'000'000;
    const std::time_t nextDay = dayStart + 86400;
    struct File {
        const char* name;
        std::time_t modified;
    } files[] = {{"before.spc", dayStart - 1},
                 {"first.spc", dayStart},
                 {"last.spc", nextDay - 1},
                 {"midnight.spc", nextDay},
                 {"after.spc", nextDay + 1}};
    for (const File& f : files) {
        write(f.name);
        // Goes through system_clock and file_clock::from_sys so the file's time is exactly the
        // given second.
        fs::last_write_time(dir + f.name, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(f.modified)));
    }
    fs::create_directories(dir + "old");
    // About a century after the earliest representable file time, far outside the range; the
    // folder is still listed, so the date filter leaves folders alone.
    fs::last_write_time(dir + "old", fs::file_time_type::min() + std::chrono::hours(24 * 365 * 100));

    ListFilter filter;
    filter.kindItem = ProjectFiles;
    filter.dateOn = true;
    filter.from = dayStart;
    filter.until = nextDay;
    // Both bounds are inclusive: first.spc at from and midnight.spc exactly at until stay, while
    // before.spc and after.spc, one second outside, are dropped.
    EXPECT_EQ(names(filter), (std::vector<std::string>{"P:..", "C:old", "F:first.spc", "F:last.spc", "F:midnight.spc"}));
}

TEST_F(Folder, EmptyFolderTextListsTheWorkingFolder) {
    write("here.spc");
    const fs::path saved = fs::current_path();
    // Changes the process working folder. It is restored on the next line, before any ASSERT can
    // return early and leave it changed for later tests.
    fs::current_path(root_);
    const auto rows = ListFolder("", {});
    fs::current_path(saved);
    // Two rows: the parent row and the one file.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, "here.spc");
    // A file in the working folder gets its bare name as its path, with no folder text before it.
    EXPECT_EQ(rows[1].path, "here.spc");
}

TEST(FileManagerRules, ClipboardTakesAtMost501Files) {
    FileClipboard clipboard;
    // A stale entry in the last slot shows that the fill overwrites it.
    clipboard.paths[500] = "stale";
    std::vector<std::string> paths;
    for (int i = 0; i < 600; ++i) paths.push_back("/f" + std::to_string(i) + ".spc");
    // 600 paths are offered; the checks show slots 0 to 500 filled in order, so 501 are taken.
    FillClipboard(clipboard, paths, 'Z');
    EXPECT_EQ(clipboard.mode, 'Z');
    EXPECT_EQ(clipboard.paths[0], "/f0.spc");
    EXPECT_EQ(clipboard.paths[500], "/f500.spc");

    // A second, shorter fill replaces the mode and clears every slot past its own paths, including
    // the last one.
    FillClipboard(clipboard, {"/one.sl3"}, 'C');
    EXPECT_EQ(clipboard.mode, 'C');
    EXPECT_EQ(clipboard.paths[0], "/one.sl3");
    EXPECT_TRUE(clipboard.paths[1].empty());
    EXPECT_TRUE(clipboard.paths[500].empty());
}

TEST_F(Folder, PasteCarriesCompanionsAndOverwritesTargets) {
    write("src/job.spc", "spc");
    write("src/job.spca", "shapes");
    write("src/plan.sl3", "layout");
    write("src/plan.kw3", "kw");
    write("src/report.fr3", "report");
    write("dst/job.spc", "old");
    FileClipboard clipboard;
    // Only the three main files go on the clipboard. job.spca and plan.kw3 must follow as
    // companions, and report.fr3 has none.
    FillClipboard(clipboard, {dir + "src/job.spc", dir + "src/plan.sl3", dir + "src/report.fr3"}, 'C');

    // dst/job.spc already holds "old", and the copy must overwrite it.
    const PasteResult result = PasteClipboard(clipboard, dir + "dst/");
    EXPECT_TRUE(result.anySlotUsed);
    EXPECT_TRUE(result.failedPaths.empty());
    for (const char* name : {"job.spc", "job.spca", "plan.sl3", "plan.kw3", "report.fr3"}) {
        EXPECT_EQ(read(dir + "dst/" + name), read(dir + "src/" + name)) << name;
        EXPECT_TRUE(fs::exists(dir + "src/" + name)) << name;
    }
    // No file with ".tmp" in its name is left anywhere under the root after the paste.
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Folder, CutMovesFilesWithCompanionsAndASecondPasteFails) {
    write("src/job.spc", "spc");
    write("src/job.spca", "shapes");
    write("src/plain.sl3", "layout");
    fs::create_directories(dir + "dst");
    FileClipboard clipboard;
    FillClipboard(clipboard, {dir + "src/job.spc", dir + "src/plain.sl3"}, 'Z');

    // The cut moves each file and its companion, and the sources are gone afterwards.
    EXPECT_TRUE(PasteClipboard(clipboard, dir + "dst/").failedPaths.empty());
    for (const char* name : {"job.spc", "job.spca", "plain.sl3"}) {
        EXPECT_TRUE(fs::exists(dir + "dst/" + name)) << name;
        EXPECT_FALSE(fs::exists(dir + "src/" + name)) << name;
    }
    EXPECT_EQ(read(dir + "dst/job.spca"), "shapes");

    // The clipboard still names the moved sources, so a second paste finds nothing to move.
    // failedPaths lists them in clipboard order, and the pasted files are left as they were.
    const PasteResult again = PasteClipboard(clipboard, dir + "dst/");
    EXPECT_EQ(again.failedPaths, (std::vector<std::string>{dir + "src/job.spc", dir + "src/plain.sl3"}));
    EXPECT_EQ(read(dir + "dst/job.spc"), "spc");
}

TEST_F(Folder, CompanionsWrittenInAnotherCaseTravelWithTheirFile) {
    struct Case {
        const char *main, *companion;
    } cases[] = {
        {"A.SPC", "A.SPCA"}, {"b.SPC", "b.spca"}, {"c.spc", "c.SPCA"}, {"D.SL3", "D.KW3"}, {"e.sl3", "e.Kw3"},
    };
    fs::create_directories(dir + "dst");
    for (const Case& c : cases) {
        write(std::string("src/") + c.main, "main");
        write(std::string("src/") + c.companion, "companion");
        // CompanionOf returns the companion's own spelling on disk, whatever the case of either
        // extension.
        EXPECT_EQ(CompanionOf(dir + "src/" + c.main), dir + "src/" + c.companion) << c.main;
        FileClipboard clipboard;
        FillClipboard(clipboard, {dir + "src/" + c.main}, 'Z');
        // Each case is a cut, so the companion must leave src as well.
        EXPECT_TRUE(PasteClipboard(clipboard, dir + "dst/").failedPaths.empty()) << c.main;
        EXPECT_EQ(read(dir + "dst/" + c.companion), "companion") << c.main;
        EXPECT_FALSE(fs::exists(dir + "src/" + c.companion)) << c.main;
    }
    // The exact name wins over another spelling.
    write("x.spc");
    // Having both spellings side by side needs a case-sensitive file system.
    write("x.SPCA");
    write("x.spca");
    EXPECT_EQ(CompanionOf(dir + "x.spc"), dir + "x.spca");
}

TEST_F(Folder, PastingAFileOntoItselfFailsAndKeepsItWhole) {
    write("job.spc", "precious");
    FileClipboard clipboard;
    // The same clipboard is refilled for a copy and then a cut, each pasted into the file's own
    // folder.
    for (char mode : {'C', 'Z'}) {
        FillClipboard(clipboard, {dir + "job.spc"}, mode);
        EXPECT_EQ(PasteClipboard(clipboard, dir).failedPaths.size(), 1u) << mode;
        // Neither a copy nor a move onto itself may truncate or delete the file.
        EXPECT_EQ(read(dir + "job.spc"), "precious") << mode;
    }
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Folder, FailedCopyDuringAMoveKeepsTheSource) {
    // As a move to another file system whose copy breaks off.
    write("src/job.sl3", "layout");
    write("src/job.kw3", "kw");
    write("src/other.spc", "spc");
    fs::create_directories(dir + "dst");
    // Starts from the real operations and swaps only the copy.
    FileOperations ops = realFileOperations();
    ops.copy = [](const std::string& from, const std::string& to) {
        // Fails for any path containing job.sl3 and, through the short-circuit, never calls
        // copyFileSafely for it; every other copy is real.
        return from.find("job.sl3") == std::string::npos && copyFileSafely(from, to);
    };
    FileClipboard clipboard;
    FillClipboard(clipboard, {dir + "src/job.sl3", dir + "src/other.spc"}, 'Z');

    const PasteResult result = PasteClipboard(clipboard, dir + "dst/", ops);
    // Only the failed main file is reported, and other.spc after it still moves.
    EXPECT_EQ(result.failedPaths, std::vector<std::string>{dir + "src/job.sl3"});
    EXPECT_EQ(read(dir + "src/job.sl3"), "layout");
    // The companion stays beside the source whose move failed.
    EXPECT_EQ(read(dir + "src/job.kw3"), "kw");
    EXPECT_FALSE(fs::exists(dir + "dst/job.sl3"));
    EXPECT_TRUE(fs::exists(dir + "dst/other.spc"));
    EXPECT_FALSE(fs::exists(dir + "src/other.spc"));
}

TEST_F(Folder, DeleteRemovesFoldersAndFilesWithCompanionsButNeverFollowsLinks) {
    write("outside/keep.txt", "keep");
    write("tree/a/deep.spc");
    write("tree/locked.txt");
    // Only the owner's write bit is removed; deleting the tree must still take this file.
    fs::permissions(dir + "tree/locked.txt", fs::perms::owner_write, fs::perm_options::remove);
    // A folder link inside the tree points at outside/, and a file link points at keep.txt.
    // Deleting tree must remove the links, not what they point to.
    fs::create_directory_symlink(dir + "outside", dir + "tree/a/escape");
    fs::create_symlink(dir + "outside/keep.txt", dir + "tree/filelink");
    write("job.spc");
    write("job.spca");
    write("plan.sl3");
    write("plan.kw3");
    write("stay.spc");

    // Rows are built as name, kind, path and two numbers left at zero. The parent row points at
    // the temp folder itself, and the last check shows that folder survives.
    DeleteRows({{"tree", kFolderRow, dir + "tree", 0, 0},
                {"..", kParentRow, ParentFolder(dir), 0, 0},
                {"job.spc", kFileRow, dir + "job.spc", 0, 0},
                {"plan.sl3", kFileRow, dir + "plan.sl3", 0, 0}});

    // symlink_status looks at the entry itself, so a leftover link whose target is gone still
    // counts as existing.
    for (const char* gone : {"tree", "job.spc", "job.spca", "plan.sl3", "plan.kw3"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir + gone))) << gone;
    // The link target outside the tree is untouched.
    EXPECT_EQ(read(dir + "outside/keep.txt"), "keep");
    // A file not named in the rows stays.
    EXPECT_TRUE(fs::exists(dir + "stay.spc"));
    EXPECT_TRUE(fs::exists(root_.parent_path()));
}

TEST_F(Folder, NamesWithSpacesCyrillicPolishAndFullLengthWork) {
    const std::string longName = std::string(251, 'x') + ".spc";  // 255 bytes
    // A Cyrillic name with a space, a Polish name with diacritics, and a name at full length.
    const std::vector<std::string> files = {"Кухня дуб.spc", "Łódź żółć.sl3", longName};
    // Each file holds its own name as content.
    for (const std::string& f : files) write("src/" + f, f);
    write("src/Łódź żółć.kw3", "kw");
    // Makes a folder inside dir whose Cyrillic name contains a space.
    ASSERT_TRUE(CreateFolder(dir, "Заказ 7"));
    FileClipboard clipboard;
    std::vector<std::string> paths;
    for (const std::string& f : files) paths.push_back(dir + "src/" + f);
    FillClipboard(clipboard, paths, 'Z');

    EXPECT_TRUE(PasteClipboard(clipboard, dir + "Заказ 7/").failedPaths.empty());
    ListFilter all;
    // The .kw3 companion moved too but is not listed, since it is not a listed kind; the .spc
    // files come before the .sl3.
    EXPECT_EQ(names(all, dir + "Заказ 7/"),
              (std::vector<std::string>{"P:..", "F:" + longName, "F:Кухня дуб.spc", "F:Łódź żółć.sl3"}));
    EXPECT_EQ(read(dir + "Заказ 7/Łódź żółć.kw3"), "kw");
}

TEST_F(Folder, CreateFolderFailsWhenTheNameExists) {
    EXPECT_TRUE(CreateFolder(dir, "new"));
    // A second create of the same name fails.
    EXPECT_FALSE(CreateFolder(dir, "new"));
    // The parent must exist; no missing folders are made on the way.
    EXPECT_FALSE(CreateFolder(dir + "missing/", "new"));
    // An empty name is refused.
    EXPECT_FALSE(CreateFolder(dir, ""));
}

}  // namespace
}  // namespace kalvex::fm
