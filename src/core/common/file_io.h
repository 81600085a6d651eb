#pragma once
// File access shared by every reader and writer.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kalvex {

// A file's new content, piece by piece, so that a big file is never held
// whole: appends the next piece to `piece` and returns false once there is
// nothing left (an appended piece is still written).
using ByteProducer = std::function<bool(std::vector<std::uint8_t>& piece)>;
ByteProducer wholeBytes(std::span<const std::uint8_t> bytes);

struct FileReplacement {
    std::string path;
    ByteProducer content;
};

// What stands at a path, symbolic links followed. Every reader and writer
// asks before it opens anything: opening a FIFO to read waits for a writer
// for ever, and a rename over a device node replaces the device.
enum class PathKind {
    Missing,  // nothing there, or a link to nothing
    Regular,  // a regular file, or a link to one
    Folder,
    Special,  // a FIFO, socket or device node, or a loop of links
};
PathKind pathKind(const std::string& path);
// Something is there, but nothing a reader may open or a writer replace.
inline bool isNotRegular(PathKind kind) { return kind == PathKind::Folder || kind == PathKind::Special; }

// Why `path` can be neither read nor replaced: "<path> is a folder, not a
// file" or "<path> is not a regular file (...)". Empty for a regular file and
// for a missing one (a reader and a writer each have their own word for that).
std::string notRegularFileProblem(const std::string& path);

// Replaces the files together or not at all. A target that exists and is not
// a regular file is refused before anything is written, and stays as it was. Every new file is written
// completely beside its target first; then the old files are kept under a
// second name until every rename has succeeded. Any failure puts the old
// files back; a replacement cut short by the end of the process is undone by
// the next replacement of the same files or by recoverFileGroup. A symbolic
// link is written through to its target, and a replaced file keeps its mode.
bool replaceFiles(const std::vector<FileReplacement>& files, std::string* error = nullptr);

// Puts back the old files of a replacement of `paths` that was cut short and
// removes the temporaries it left. Readers of file pairs call it first.
void recoverFileGroup(const std::vector<std::string>& paths);

// One file through a temporary file and a rename, so a failure never leaves
// a half-written file or destroys the old one.
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);
bool writeFileAtomically(const std::string& path, const std::string& text,
                         std::string* error = nullptr);

// Test hook: consulted before each step of a replacement for each file.
enum class ReplaceStep { WriteTemporary, KeepOld, Rename, Commit };
enum class ReplaceHookAction { Proceed, Fail, FailNoSpace, Die };
using ReplaceHook = std::function<ReplaceHookAction(ReplaceStep step, const std::string& path)>;
// Fail makes the step fail (FailNoSpace as a full disk would); Die stops at
// once without cleaning up, as a killed process would. Empty: no hook.
void setReplaceHookForTests(ReplaceHook hook);

bool fileExists(const std::string& path);

// `path`, or when no file has exactly that name, the file of its folder whose
// name differs only in the case of ASCII letters (files copied from Windows
// keep whatever case they had there); `path` when there is neither.
std::string existingNameIgnoringCase(const std::string& path);

// Whole file, or nothing when it cannot be read, is not a regular file or is
// larger than maxBytes (a hostile file must not make us allocate gigabytes).
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path,
                                                       std::uint64_t maxBytes);

// A file mapped read-only into memory; empty when it cannot be mapped, is not
// a regular file or is larger than maxBytes. Big files are read without
// copying them.
class MappedFile {
public:
    MappedFile(const std::string& path, std::uint64_t maxBytes);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    bool ok() const { return ok_; }
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    bool ok_ = false;
};

}  // namespace kalvex
