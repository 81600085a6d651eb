#pragma once
// The file manager's rules: which entries of a folder are listed, the parent
// and program folders, the file clipboard, and copying, moving and deleting
// files together with their companions.
//
// Folder texts end in the platform's separator unless they are empty; an
// empty folder stands for the process's working folder.

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace kalvex::fm {

inline constexpr char kSeparator = '/';

// Kinds of list row.
inline constexpr char kFolderRow = 'C';
inline constexpr char kParentRow = 'P';
inline constexpr char kFileRow = 'F';

// Items of the kind filter `CBFC`.
enum FileKindItem : int { ProjectFiles = 0, LayoutFiles = 1, PrintFiles = 2, AllProgramFiles = 3 };

struct FileRow {
    std::string name;
    char kind = kFileRow;
    std::string path;            // folder rows: no trailing separator; parent rows: with it
    std::uintmax_t size = 0;     // files only
    std::time_t modified = 0;    // files only
};

struct ListFilter {
    int kindItem = AllProgramFiles;
    bool dateOn = false;
    std::time_t from = 0;   // start of the first day kept
    std::time_t until = 0;  // start of the day after the last day kept
    bool maskOn = false;
    std::string mask;
};

// The Windows attribute set the listing rules speak of, mapped once to what a
// POSIX file system has: hidden = the name starts with '.', read-only = the
// owner's write bit is off, system = anything but a regular file or a folder
// (links, devices, sockets). A regular file carries the archive bit.
struct EntryAttributes {
    bool directory = false;
    bool archive = false;
    bool hidden = false;
    bool readOnly = false;
    bool system = false;
    bool onlyDirectory() const { return directory && !archive && !hidden && !readOnly && !system; }
    bool onlyArchive() const { return archive && !directory && !hidden && !readOnly && !system; }
};
EntryAttributes attributesOf(const std::string& path, const std::string& name);

// `folder` without its trailing separators, cut after the last remaining one;
// empty when that folder does not exist.
std::string ParentFolder(const std::string& folder);

// The trimmed program-folder option as the folder to list.
std::string NormaliseProgramFolder(const std::string& programFolderOption);

// The mask as a case-sensitive substring of `name`; '?' matches any one
// character. An empty mask, or one longer than the name, matches nothing.
bool MaskMatches(const std::string& name, const std::string& mask);

// `RefreshFileList`: the folder pass, then one file pass per kind of the item.
std::vector<FileRow> ListFolder(const std::string& currentFolder, const ListFilter& filter);

// The companion a job or layout file is read with ("X.spc" -> "X.spca",
// "X.sl3" -> "X.kw3"); empty for other files.
std::string CompanionOf(const std::string& path);

inline constexpr int kClipboardSlots = 501;

struct FileClipboard {
    std::array<std::string, kClipboardSlots> paths;
    char mode = 'C';  // 'C' copy, 'Z' cut
};

// Empties every slot and takes the given file paths from slot 0 up; paths
// beyond the last slot are not taken.
void FillClipboard(FileClipboard& clipboard, const std::vector<std::string>& filePaths, char mode);

// The file operations, replaceable so that tests can make one of them fail.
struct FileOperations {
    std::function<bool(const std::string& from, const std::string& to)> copy;
    std::function<bool(const std::string& path)> remove;
};
// Copies through a temporary file in the target folder, flushed before it is
// renamed over the target; refuses to copy a file onto itself.
bool copyFileSafely(const std::string& from, const std::string& to);
bool removeFile(const std::string& path);
FileOperations realFileOperations();

struct PasteResult {
    bool anySlotUsed = false;
    std::vector<std::string> failedPaths;  // one copy error message each
};
// Pastes every non-empty slot into `currentFolder`, companions first; in mode
// 'Z' a source and its companion are deleted only after their copies are
// complete. A failure skips the rest of that path.
PasteResult PasteClipboard(const FileClipboard& clipboard, const std::string& currentFolder,
                           const FileOperations& ops = realFileOperations());

// Deletes the rows from last to first: folders with all their content (links
// inside are removed, never followed), files with their companions. Failures
// are passed over.
void DeleteRows(const std::vector<FileRow>& rows);

// Creates `currentFolder` + name; false when it cannot (it exists, or any
// other cause).
bool CreateFolder(const std::string& currentFolder, const std::string& name);

// Texts the file manager has per language rather than in the message table.
enum class FmText { ColumnPrefix, CopyError, DeleteQuestion, NewFolderTitle, NewFolderPrompt, FolderExists };
std::string fmText(FmText text, int language);

}  // namespace kalvex::fm
