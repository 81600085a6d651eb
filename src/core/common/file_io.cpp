#include "core/common/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/common/text.h"

namespace kalvex {
namespace fs = std::filesystem;

namespace {

ReplaceHook& replaceHook() {
    static ReplaceHook hook;
    return hook;
}

// Names beside the target. The first file's old copy (or its marker when it
// did not exist) is the sign that a replacement is under way: it is made
// first and removed first, so a replacement cut short is always recognised.
std::string temporaryName(const std::string& target) { return target + ".kxnew"; }
std::string keptName(const std::string& target) { return target + ".kxold"; }
std::string absentName(const std::string& target) { return target + ".kxnone"; }

// A symbolic link is followed, so the link still names the file we replace.
std::string resolveTarget(const std::string& path) {
    std::error_code ec;
    fs::path p(path);
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
        const fs::path link = fs::read_symlink(p, ec);
        if (ec) break;
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    return p.string();
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void syncFolderOf(const std::string& path) {
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// The hook's verdict; errno is set for a failure.
ReplaceHookAction consult(ReplaceStep step, const std::string& path) {
    if (!replaceHook()) return ReplaceHookAction::Proceed;
    const ReplaceHookAction a = replaceHook()(step, path);
    if (a == ReplaceHookAction::Fail) errno = EIO;
    if (a == ReplaceHookAction::FailNoSpace) errno = ENOSPC;
    return a;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// Writes and flushes the temporary of one target; errno says why it failed.
bool writeTemporary(const std::string& target, const ByteProducer& content) {
    const std::string tmp = temporaryName(target);
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    auto failed = [&] {
        const int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
        return false;
    };
    // The replaced file's permissions stay as the user set them.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && ::fchmod(fd, st.st_mode & 07777) != 0) return failed();
    std::vector<std::uint8_t> piece;
    bool more = true;
    while (more) {
        piece.clear();
        more = content ? content(piece) : false;
        if (!writeAll(fd, piece.data(), piece.size())) return failed();
    }
    if (::fsync(fd) != 0) return failed();
    if (::close(fd) != 0) {
        const int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return false;
    }
    return true;
}

void removeQuietly(const std::string& path) { ::unlink(path.c_str()); }

// A second name for the old file; a copy where the file system has no hard
// links. Anything but a regular file cannot be replaced.
bool keepOld(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    if (::link(target.c_str(), keptName(target).c_str()) == 0) return true;
    std::error_code ec;
    return fs::copy_file(target, keptName(target), fs::copy_options::overwrite_existing, ec) && !ec;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Puts the old files back: the first file last, so that its mark stays
// until everything else is restored.
void rollBack(const std::vector<std::string>& targets) {
    for (std::size_t i = targets.size(); i-- > 0;) {
        const std::string& t = targets[i];
        if (exists(keptName(t))) {
            // Still the same file (nothing was renamed over it): rename would
            // do nothing and leave the second name behind.
            if (sameFile(keptName(t), t)) removeQuietly(keptName(t));
            else (void)::rename(keptName(t).c_str(), t.c_str());
        } else if (exists(absentName(t))) {
            removeQuietly(t);
            removeQuietly(absentName(t));
        }
        removeQuietly(temporaryName(t));
    }
}

void recoverTargets(const std::vector<std::string>& targets) {
    if (targets.empty()) return;
    const std::string& first = targets.front();
    if (exists(keptName(first)) || exists(absentName(first))) {
        rollBack(targets);
        syncFolderOf(first);
        return;
    }
    // Finished, or never begun: only leftovers to remove.
    for (const std::string& t : targets) {
        removeQuietly(keptName(t));
        removeQuietly(absentName(t));
        removeQuietly(temporaryName(t));
    }
}

std::string describe(const std::string& what, const std::string& path) {
    std::string why = std::strerror(errno);
    if (errno == ENOSPC) why += " (the disk is full)";
    return what + " " + path + ": " + why;
}

// A regular file opened to read, or -1. Without blocking, so that a FIFO put
// in the file's place after the check still cannot make the open wait.
int openRegularFile(const std::string& path, struct stat& st) {
    if (pathKind(path) != PathKind::Regular) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

ByteProducer wholeBytes(std::span<const std::uint8_t> bytes) {
    return [bytes](std::vector<std::uint8_t>& piece) {
        piece.insert(piece.end(), bytes.begin(), bytes.end());
        return false;
    };
}

void setReplaceHookForTests(ReplaceHook hook) { replaceHook() = std::move(hook); }

PathKind pathKind(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ELOOP ? PathKind::Special : PathKind::Missing;
    if (S_ISREG(st.st_mode)) return PathKind::Regular;
    if (S_ISDIR(st.st_mode)) return PathKind::Folder;
    return PathKind::Special;
}

std::string notRegularFileProblem(const std::string& path) {
    switch (pathKind(path)) {
        case PathKind::Folder:
            return path + " is a folder, not a file";
        case PathKind::Special:
            return path + " is not a regular file (a pipe, socket, device or a loop of links)";
        case PathKind::Missing:
        case PathKind::Regular:
            break;
    }
    return {};
}

void recoverFileGroup(const std::vector<std::string>& paths) {
    std::vector<std::string> targets;
    for (const std::string& p : paths) targets.push_back(resolveTarget(p));
    recoverTargets(targets);
}

bool replaceFiles(const std::vector<FileReplacement>& files, std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    // Before anything is touched: a device or a FIFO must stay what it is.
    for (const FileReplacement& f : files)
        if (std::string problem = notRegularFileProblem(f.path); !problem.empty()) return fail(problem);
    std::vector<std::string> targets;
    for (const FileReplacement& f : files) targets.push_back(resolveTarget(f.path));
    recoverTargets(targets);

    for (std::size_t i = 0; i < files.size(); ++i) {
        const ReplaceHookAction a = consult(ReplaceStep::WriteTemporary, targets[i]);
        if (a == ReplaceHookAction::Die) return fail("stopped");
        if (a != ReplaceHookAction::Proceed || !writeTemporary(targets[i], files[i].content)) {
            const std::string message = describe("cannot write", targets[i]);
            for (const std::string& t : targets) removeQuietly(temporaryName(t));
            return fail(message);
        }
    }

    // A single file is replaced by one rename and needs no way back.
    const bool group = files.size() > 1;
    if (group) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::string& t = targets[i];
            const ReplaceHookAction a = consult(ReplaceStep::KeepOld, t);
            if (a == ReplaceHookAction::Die) return fail("stopped");
            bool kept = a == ReplaceHookAction::Proceed;
            if (kept) {
                removeQuietly(keptName(t));
                removeQuietly(absentName(t));
                if (exists(t)) {
                    kept = keepOld(t);
                } else {
                    const int fd = ::open(absentName(t).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                    kept = fd >= 0 && ::close(fd) == 0;
                }
            }
            if (!kept) {
                const std::string message = describe("cannot keep the old", t);
                rollBack(targets);
                return fail(message);
            }
        }
        syncFolderOf(targets.front());
    }

    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& t = targets[i];
        const ReplaceHookAction a = consult(ReplaceStep::Rename, t);
        if (a == ReplaceHookAction::Die) return fail("stopped");
        if (a != ReplaceHookAction::Proceed || ::rename(temporaryName(t).c_str(), t.c_str()) != 0) {
            const std::string message = describe("cannot replace", t);
            if (group) rollBack(targets);
            else removeQuietly(temporaryName(t));
            return fail(message);
        }
    }
    syncFolderOf(targets.front());

    if (group) {
        if (consult(ReplaceStep::Commit, targets.front()) == ReplaceHookAction::Die) return fail("stopped");
        // The first file's mark goes first: from then on the new files stand.
        for (const std::string& t : targets) {
            removeQuietly(keptName(t));
            removeQuietly(absentName(t));
        }
    }
    return true;
}

bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
    return replaceFiles({{path, wholeBytes(bytes)}}, error);
}

bool writeFileAtomically(const std::string& path, const std::string& text, std::string* error) {
    return writeFileAtomically(
        path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
        error);
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string existingNameIgnoringCase(const std::string& path) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) return path;
    const fs::path wanted(path);
    const fs::path folder = wanted.has_parent_path() ? wanted.parent_path() : fs::path(".");
    const std::string name = lowerAscii(wanted.filename().string());
    // The first in name order, so that the choice does not depend on the
    // order the file system lists them in.
    std::string found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (lowerAscii(candidate) == name && (found.empty() || candidate < found)) found = candidate;
    }
    if (found.empty()) return path;
    return wanted.has_parent_path() ? (wanted.parent_path() / found).string() : found;
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path, std::uint64_t maxBytes) {
    struct stat st {};
    const int fd = openRegularFile(path, st);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> data;
    if (std::uint64_t(st.st_size) <= maxBytes) {
        data.emplace(std::size_t(st.st_size));
        std::size_t done = 0;
        while (done < data->size()) {
            const ssize_t n = ::read(fd, data->data() + done, data->size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += std::size_t(n);
        }
        // A file that shrank while it was read is not the file we sized.
        if (done != data->size()) data.reset();
    }
    ::close(fd);
    return data;
}

MappedFile::MappedFile(const std::string& path, std::uint64_t maxBytes) {
    struct stat st {};
    const int fd = openRegularFile(path, st);
    if (fd < 0) return;
    if (std::uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return;
    }
    size_ = std::size_t(st.st_size);
    if (size_ > 0) {
        void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            ::close(fd);
            size_ = 0;
            return;
        }
        data_ = static_cast<const std::uint8_t*>(p);
        mapped_ = true;
    }
    ::close(fd);
    ok_ = true;
}

MappedFile::~MappedFile() {
    if (mapped_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace kalvex
