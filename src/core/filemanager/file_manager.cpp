/*
 * Implements the file manager's rules on a POSIX file system: listing a folder, the file
 * clipboard, pasting, deleting and creating folders. ListFolder builds rows from entryNames,
 * hasParent and attributesOf, keeping only plain folders and writable, non-hidden regular files of
 * the chosen kinds. FillClipboard fills a FileClipboard that PasteClipboard later copies into a
 * folder through a FileOperations pair, by default copyFileSafely and removeFile. DeleteRows and
 * PasteClipboard both use CompanionOf, so a job or layout file always travels with its companion.
 * Paths are built by appending a name to the folder text, so a non-empty folder must end in
 * kSeparator.
 */
#include "core/filemanager/file_manager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/common/text.h"
#include "core/diagrams/layout_file.h"
#include "core/files/spec_file.h"

namespace kalvex::fm {
namespace fs = std::filesystem;

namespace {

// Extension with its dot, in lower case, as a Windows name search compares it.
std::string extensionOf(const std::string& name) {
    // The last dot wins: "a.b.SPC" gives ".spc"; a name without a dot gives an empty extension,
    // which matches no kind.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    return lowerAscii(name.substr(dot));
}

// std::filesystem needs "." to list the working folder; an empty path would fail.
fs::path listingPath(const std::string& folder) { return folder.empty() ? fs::path(".") : fs::path(folder); }

// Converts through the system clock, so the result counts seconds and compares directly with the
// filter's from and until.
std::time_t toTimeT(fs::file_time_type t) {
    return std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(t)));
}

// Names of the folder in a stable order (the listing order of the file system
// is unspecified here; Windows lists by name).
std::vector<std::string> entryNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened, or an error part way through, ends the listing silently with
    // the names gathered so far.
    fs::directory_iterator it(listingPath(folder), ec), end;
    for (; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
    // Plain byte order: it is case-sensitive, so "B.spc" comes before "a.spc".
    std::sort(names.begin(), names.end());
    return names;
}

bool hasParent(const std::string& folder) {
    std::error_code ec;
    // Only a root such as "/" has no relative part, so "/home/" gets a ".." row and "/" does not;
    // if the absolute path cannot be formed, no ".." is added.
    const fs::path p = fs::absolute(listingPath(folder), ec);
    return !ec && p.has_relative_path();
}

}  // namespace

EntryAttributes attributesOf(const std::string& path, const std::string& name) {
    EntryAttributes a;
    std::error_code ec;
    // symlink_status classifies a link itself rather than its target, so every link counts as
    // system and is never listed as a folder or file.
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec) {
        // A missing or unreadable entry is marked system only, which makes both onlyDirectory and
        // onlyArchive false.
        a.system = true;
        return a;
    }
    if (fs::is_directory(st)) a.directory = true;
    else if (fs::is_regular_file(st)) a.archive = true;
    else a.system = true;
    // ".." is exempt so the parent row is not hidden; "." counts as hidden, but the listing skips
    // it anyway.
    a.hidden = !name.empty() && name[0] == '.' && name != "..";
    // The owner's write bit, not access(): the attribute belongs to the file,
    // whoever looks at it (root may write anything).
    a.readOnly = !a.system && (st.permissions() & fs::perms::owner_write) == fs::perms::none;
    return a;
}

// Example: "/a/b/" loses its trailing separator, is cut after the slash before "b" and gives
// "/a/"; "/" becomes empty and is turned back into "/".
std::string ParentFolder(const std::string& folder) {
    std::string s = folder;
    while (!s.empty() && s.back() == kSeparator) s.pop_back();
    const auto cut = s.rfind(kSeparator);
    s = cut == std::string::npos ? std::string() : s.substr(0, cut + 1);
    if (s.empty() || s.back() != kSeparator) s += kSeparator;
    std::error_code ec;
    // The error-code overload keeps a missing folder from throwing; the caller receives an empty
    // text instead.
    if (!fs::is_directory(s, ec)) return {};
    return s;
}

std::string NormaliseProgramFolder(const std::string& programFolderOption) {
    // An empty option stays empty and so stands for the working folder; "/opt/kx " becomes
    // "/opt/kx/".
    const std::string s = trimText(programFolderOption);
    if (s.empty() || s.back() == kSeparator) return s;
#ifdef _WIN32
    if (s.back() == ':') return s;
    if (s.size() == 1 && s[0] >= 'A' && s[0] <= 'Z') return s + ":\\";
#endif
    return s + kSeparator;
}

bool MaskMatches(const std::string& name, const std::string& mask) {
    // This guard also means that when the mask filter is on with an empty mask, every entry is
    // refused.
    if (mask.empty() || mask.size() > name.size()) return false;
    // Tries every start position. Example: "ab?" in "xabc" fails at 0 and matches at 1, where '?'
    // takes "c".
    for (std::size_t start = 0; start + mask.size() <= name.size(); ++start) {
        std::size_t i = 0;
        while (i < mask.size() && (mask[i] == '?' || mask[i] == name[start + i])) ++i;
        if (i == mask.size()) return true;
    }
    return false;
}

std::vector<FileRow> ListFolder(const std::string& currentFolder, const ListFilter& filter) {
    std::vector<FileRow> rows;
    // The mask applies to folder names too, including "..", so a mask can hide the parent row.
    const auto maskRefuses = [&](const std::string& name) {
        return filter.maskOn && !MaskMatches(name, filter.mask);
    };

    // Folder pass. A POSIX listing has no "..": it stands where a Windows
    // listing puts it, first, whenever the folder is not a root.
    std::vector<std::string> names = entryNames(currentFolder);
    // Inserted after sorting, so ".." always comes first.
    if (hasParent(currentFolder)) names.insert(names.begin(), "..");
    for (const std::string& name : names) {
        if (name == "." || maskRefuses(name)) continue;
        // Relies on the trailing separator of currentFolder; folder rows therefore carry no
        // trailing separator.
        const std::string path = currentFolder + name;
        if (name == "..") {
            // The parent row's path may be empty when ParentFolder finds no existing folder.
            rows.push_back({name, kParentRow, ParentFolder(currentFolder), 0, 0});
            continue;
        }
        // listingPath keeps an empty current folder working. Hidden, read-only and linked folders
        // are left out.
        if (attributesOf(listingPath(currentFolder) / name, name).onlyDirectory())
            rows.push_back({name, kFolderRow, path, 0, 0});
    }

    // File passes, one per kind of the item.
    static const char* const kKinds[] = {".spc", ".sl3", ".fr3"};
    std::vector<std::string> extensions;
    // kKinds is indexed by the FileKindItem value, so its order must follow that enum;
    // AllProgramFiles or any out-of-range item lists all three kinds.
    if (filter.kindItem >= ProjectFiles && filter.kindItem <= PrintFiles) extensions.push_back(kKinds[filter.kindItem]);
    else extensions.assign(std::begin(kKinds), std::end(kKinds));
    // One pass per extension groups the rows by kind (all ".spc", then ".sl3", then ".fr3"), each
    // in name order.
    for (const std::string& ext : extensions) {
        for (const std::string& name : names) {
            if (name == "." || name == ".." || extensionOf(name) != ext) continue;
            const fs::path full = listingPath(currentFolder) / name;
            std::error_code ec;
            const std::time_t modified = toTimeT(fs::last_write_time(full, ec));
            // A file whose time cannot be read is skipped rather than shown with a false date.
            if (ec) continue;
            // A file is kept when from <= modified <= until, both ends included.
            if (filter.dateOn && (modified < filter.from || modified > filter.until)) continue;
            if (maskRefuses(name)) continue;
            // Only regular, non-hidden files with the owner's write bit set are listed.
            if (!attributesOf(full, name).onlyArchive()) continue;
            const std::uintmax_t size = fs::file_size(full, ec);
            if (ec) continue;
            // The row keeps the folder text as given, so with an empty folder its path is the bare
            // name.
            rows.push_back({name, kFileRow, currentFolder + name, size, modified});
        }
    }
    return rows;
}

// The extension is taken from the whole path; ".fr3" and any other kind have no companion.
std::string CompanionOf(const std::string& path) {
    const std::string ext = extensionOf(path);
    if (ext == ".spc") return specCompanionName(path);
    if (ext == ".sl3") return LayoutKerfFileName(path);
    return {};
}

void FillClipboard(FileClipboard& clipboard, const std::vector<std::string>& filePaths, char mode) {
    // Every slot is cleared first, so paths from an earlier fill never survive a shorter one.
    for (std::string& slot : clipboard.paths) slot.clear();
    // Example: 600 paths fill the 501 slots with the first 501 and drop the rest.
    const std::size_t n = std::min<std::size_t>(filePaths.size(), clipboard.paths.size());
    for (std::size_t i = 0; i < n; ++i) clipboard.paths[i] = filePaths[i];
    // The mode is stored as given; PasteClipboard treats only 'Z' as a move.
    clipboard.mode = mode;
}

bool copyFileSafely(const std::string& from, const std::string& to) {
    std::error_code ec;
    // is_regular_file follows links, so a link to a regular file is copied as that file.
    if (!fs::is_regular_file(from, ec)) return false;
    // equivalent also catches hard links and other spellings of one file; a paste into the source
    // folder fails here, before anything is deleted.
    if (fs::exists(to, ec) && fs::equivalent(from, to, ec)) return false;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // fstat supplies the source's permission bits for the new file.
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        ::close(in);
        return false;
    }
    std::random_device rd;
    // A short temporary name: the target's own name may already be as long as
    // a name can be.
    const std::string tmp = (fs::path(to).parent_path() / (".kx" + std::to_string(rd() % 1000000) + ".tmp")).string();
    // O_EXCL makes a name collision fail the copy instead of opening an existing file; there is no
    // retry with another name.
    const int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        // A read interrupted by a signal is retried; zero bytes is the end of the file and counts
        // as success.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // write may accept fewer bytes than asked, so the loop resumes from where it stopped until
        // the whole chunk is written.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    ::close(in);
    // The data is flushed to disk before the rename, so the target is never replaced by a file
    // whose contents are still unwritten.
    if (::fsync(out) != 0) ok = false;
    if (::close(out) != 0) ok = false;
    // The temporary file sits in the target's folder, so rename replaces an existing target in one
    // step.
    if (ok && std::rename(tmp.c_str(), to.c_str()) != 0) ok = false;
    // On any failure only the temporary file is removed; an existing target is left as it was.
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool removeFile(const std::string& path) {
    std::error_code ec;
    // A link to a folder is removed as a link; a real folder is refused.
    const auto st = fs::symlink_status(path, ec);
    if (ec || fs::is_directory(st)) return false;
    // fs::remove returns false when there was nothing to remove, so a missing file counts as a
    // failure.
    return fs::remove(path, ec) && !ec;
}

FileOperations realFileOperations() { return {&copyFileSafely, &removeFile}; }

PasteResult PasteClipboard(const FileClipboard& clipboard, const std::string& currentFolder,
                           const FileOperations& ops) {
    PasteResult result;
    const auto target = [&](const std::string& path) {
        // Only the file name is kept, so every copy lands directly in currentFolder.
        return currentFolder + fs::path(path).filename().string();
    };
    for (const std::string& path : clipboard.paths) {
        if (path.empty()) continue;
        // Set even when the copy later fails; it records only that the clipboard held something.
        result.anySlotUsed = true;
        const std::string companion = CompanionOf(path);
        std::error_code ec;
        // A companion that does not exist is simply not copied and is not a failure.
        const bool hasCompanion = !companion.empty() && fs::exists(companion, ec);
        bool ok = true;
        // The companion is copied first; if the main copy then fails, the companion's copy stays
        // in the target folder.
        if (hasCompanion) ok = ops.copy(companion, target(companion));
        if (ok) ok = ops.copy(path, target(path));
        // Deletion starts only once both copies succeeded, so a failed move never loses the
        // source.
        if (ok && clipboard.mode == 'Z') {
            if (hasCompanion) ok = ops.remove(companion);
            if (ok) ok = ops.remove(path);
        }
        // The source path, not the target, is reported for the error message.
        if (!ok) result.failedPaths.push_back(path);
    }
    return result;
}

namespace {

// Removes a folder's content without following links out of it.
void removeTree(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> entries;
    // Entries are gathered before anything is removed, so removal does not disturb the iteration.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    for (const fs::path& entry : entries) {
        // Errors are ignored throughout; whatever cannot be removed simply stays, and then the
        // folder's own removal fails too.
        const auto st = fs::symlink_status(entry, ec);
        if (ec) continue;
        if (fs::is_directory(st)) {
            // Adding owner read, write and execute lets a protected subfolder be listed and
            // emptied.
            fs::permissions(entry, fs::perms::owner_all, fs::perm_options::add, ec);
            removeTree(entry);
        } else {
            if (fs::is_regular_file(st)) fs::permissions(entry, fs::perms::owner_write, fs::perm_options::add, ec);
            fs::remove(entry, ec);
        }
    }
    // Removes the folder itself once it is empty; the recursion depth equals the depth of the
    // tree.
    fs::remove(folder, ec);
}

}  // namespace

void DeleteRows(const std::vector<FileRow>& rows) {
    // Works from the last row to the first, and one failing row never stops the others.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (it->kind == kFolderRow) {
            std::error_code ec;
            const fs::path folder = listingPath(it->path);
            // Only a real folder is descended into; symlink_status keeps a link to a folder from
            // being followed.
            if (fs::is_directory(fs::symlink_status(folder, ec))) removeTree(folder);
            else fs::remove(folder, ec);  // a link is removed, never entered
            continue;
        }
        if (it->kind == kParentRow) continue;  // its deletion would fail: never removed
        // The companion goes first; each removeFile result is ignored.
        const std::string companion = CompanionOf(it->path);
        if (!companion.empty()) removeFile(companion);
        removeFile(it->path);
    }
}

bool CreateFolder(const std::string& currentFolder, const std::string& name) {
    // Without this check currentFolder itself would be created.
    if (name.empty()) return false;
    std::error_code ec;
    // create_directory reports false for an existing folder and does not create missing parents.
    return fs::create_directory(currentFolder + name, ec) && !ec;
}

std::string fmText(FmText text, int language) {
    struct Texts {
        const char* ru;
        const char* en;
        const char* pl;
    };
    static const Texts kTexts[] = {
        {"Имя файла/каталога (Родительский каталог: ", "Name file/folder (Parent catalog: ",
         "Nazwa pliku / folderu (katalog nadrzędny: "},
        {"Ошибка копирования файла", "Copy File Error", "Blad kopiowania pliku"},
        {"Удалить выделенные файлы/каталоги ?", "Delete selected files / folders ?", "Usun wybrane pliki / foldery ?"},
        {"Новая папка", "New Folder", "Nowy folder"},
        {"Введите имя папки", "Input folder name", "Wprowadz nazwe katalogu"},
        {"Папка с таким именем уже существует", "Folder with such name already exists", "Taki folder juz istnieje"},
    };
    // The rows of kTexts must stay in the order of FmText, and text must be a valid enumerator.
    const Texts& t = kTexts[static_cast<int>(text)];
    // Language 1 and 3 choose the first and third column; any other value falls back to the
    // English column.
    return language == 1 ? t.ru : language == 3 ? t.pl : t.en;
}

}  // namespace kalvex::fm
