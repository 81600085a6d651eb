// Readers and writers never open or replace what is not a regular file: a
// FIFO would hang a reader for ever, and a rename over a device node (as root)
// replaces the device. The writers leave such a target exactly as it was.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <random>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/common/file_io.h"

namespace kalvex {
namespace {

namespace fs = std::filesystem;

// Turns text into a byte vector so that reads can be compared with EXPECT_EQ.
std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Each test gets a fresh folder under the temp directory, and TearDown removes it together with
// any socket or hook the test left behind.
class FileTargets : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random numbers make the folder name, so concurrent runs do not collide.
        dir_ = fs::temp_directory_path() / ("kalvex_targets_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The replace hook is global state in the file code, so it is reset here or it would fail
        // writes in later tests.
        setReplaceHookForTests({});
        if (socket_ >= 0) ::close(socket_);
        std::error_code ec;
        // The error_code form keeps cleanup from throwing when removal fails, for instance while a
        // FIFO or a device node is still in use.
        fs::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void writeText(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }

    // Makes `name` as the kind of thing `kind` names; false when this machine
    // cannot (a device node needs root).
    bool make(const std::string& kind, const std::string& name) {
        const std::string p = path(name);
        if (kind == "fifo") return ::mkfifo(p.c_str(), 0644) == 0;
        // mknod of a character device needs privilege, so without root this returns false and
        // callers treat the device as optional.
        if (kind == "device") return ::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
        if (kind == "folder") return fs::create_directory(p);
        // The link points to its own name, relative to the folder, so following it loops.
        if (kind == "link loop") return ::symlink(name.c_str(), p.c_str()) == 0;
        if (kind == "link to a fifo")
            return make("fifo", name + ".fifo") && ::symlink((name + ".fifo").c_str(), p.c_str()) == 0;
        if (kind == "socket") {
            socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // sun_path has a fixed size, and a path that does not fit would be cut; the socket
            // kind is then reported as not made.
            if (p.size() >= sizeof addr.sun_path) return false;
            std::copy(p.begin(), p.end(), addr.sun_path);
            // Binding a Unix socket to a path creates the socket file there. The descriptor is
            // kept in socket_ so TearDown closes it.
            return socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        }
        return false;
    }

    // Type, inode and device numbers of what stands at `name`, not followed.
    std::string identity(const std::string& name) const {
        struct stat st {};
        if (::lstat(path(name).c_str(), &st) != 0) return "missing";
        // The size is included as well, so a writer that truncated or filled the thing in place
        // would change the identity.
        return std::to_string(st.st_mode) + "/" + std::to_string(st.st_ino) + "/" + std::to_string(st.st_rdev) +
               "/" + std::to_string(st.st_size);
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        // Sorted, so two listings compare equal regardless of directory order.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Runs `read` and fails, instead of hanging, when it does not come back:
    // a reader stuck in the open of a FIFO is set free by opening its other end.
    void expectReturnsAtOnce(const std::string& fifo, const std::function<void()>& read) {
        // The read runs on its own thread, so a hang can be caught after five seconds.
        auto done = std::async(std::launch::async, read);
        if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return;
        ADD_FAILURE() << "the reader waits on the FIFO " << fifo;
        // A non-blocking open for writing succeeds only while a reader has the FIFO open. That is
        // the case when the reader is stuck in its open, and this open releases it.
        const int fd = ::open(path(fifo).c_str(), O_WRONLY | O_NONBLOCK);
        // Waiting here lets the reader finish before its captured references go out of scope.
        done.wait();
        if (fd >= 0) ::close(fd);
    }

    fs::path dir_;
    int socket_ = -1;
};

// One kind of path the fixture can make, and what pathKind must report for it.
struct Kind {
    const char* kind;
    PathKind expected;
};

// All kinds that are not regular files. Only the folder is reported apart, as Folder; links that
// loop or lead to a FIFO count as Special like the FIFO itself.
const Kind kKinds[] = {
    {"fifo", PathKind::Special},     {"device", PathKind::Special},         {"socket", PathKind::Special},
    {"link loop", PathKind::Special}, {"link to a fifo", PathKind::Special}, {"folder", PathKind::Folder},
};

// pathKind follows links. A link to a regular file is Regular, while a dangling link, an absent
// name and a name under an absent folder are Missing. notRegularFileProblem has nothing to say
// about either case.
TEST_F(FileTargets, EveryKindOfPathIsTold) {
    writeText("plain", "x");
    ASSERT_EQ(::symlink("plain", path("link to plain").c_str()), 0);
    ASSERT_EQ(::symlink("gone", path("dangling").c_str()), 0);
    EXPECT_EQ(pathKind(path("plain")), PathKind::Regular);
    EXPECT_EQ(pathKind(path("link to plain")), PathKind::Regular);
    EXPECT_EQ(pathKind(path("absent")), PathKind::Missing);
    EXPECT_EQ(pathKind(path("dangling")), PathKind::Missing);
    EXPECT_EQ(pathKind(path("absent/inside")), PathKind::Missing);
    EXPECT_EQ(notRegularFileProblem(path("plain")), "");
    EXPECT_EQ(notRegularFileProblem(path("absent")), "");
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.kind);
        // Only the device node is allowed to fail, since mknod needs root.
        if (!make(k.kind, k.kind)) {
            EXPECT_STREQ(k.kind, "device") << "cannot make it";
            continue;
        }
        EXPECT_EQ(pathKind(path(k.kind)), k.expected);
        const std::string problem = notRegularFileProblem(path(k.kind));
        // rfind at position 0 matches only at the start, so the problem text must begin with the
        // path.
        EXPECT_EQ(problem.rfind(path(k.kind), 0), 0u) << problem;  // names it first
        EXPECT_NE(problem.find(k.expected == PathKind::Folder ? "is a folder" : "not a regular file"),
                  std::string::npos)
            << problem;
    }
}

TEST_F(FileTargets, WritersRefuseWhatIsNotARegularFileAndLeaveItAsItWas) {
    struct Writer {
        const char* name;
        std::function<bool(const std::string& target, std::string* error)> write;
    };
    const std::vector<std::uint8_t> content = bytesOf("new");
    // replaceFiles is tried with the target in first and in second place, so the refusal must come
    // before any file of the pair is touched.
    const Writer writers[] = {
        {"one file", [&](const std::string& t, std::string* e) { return writeFileAtomically(t, content, e); }},
        {"pair, target first",
         [&](const std::string& t, std::string* e) {
             return replaceFiles({{t, wholeBytes(content)}, {path("partner"), wholeBytes(content)}}, e);
         }},
        {"pair, target second",
         [&](const std::string& t, std::string* e) {
             return replaceFiles({{path("partner"), wholeBytes(content)}, {t, wholeBytes(content)}}, e);
         }},
    };
    bool madeDevice = false;
    for (const Kind& k : kKinds) {
        if (!make(k.kind, k.kind)) continue;
        madeDevice = madeDevice || std::string(k.kind) == "device";
        // The partner is written again for each kind, so its content shows whether any writer
        // replaced it.
        writeText("partner", "old partner");
        const std::vector<std::string> before = names();
        for (const Writer& w : writers) {
            SCOPED_TRACE(std::string(k.kind) + ", " + w.name);
            const std::string was = identity(k.kind);
            std::string error;
            // Each writer must return false and name the target in its error.
            EXPECT_FALSE(w.write(path(k.kind), &error));
            EXPECT_NE(error.find(path(k.kind)), std::string::npos) << error;
            EXPECT_EQ(identity(k.kind), was);
            EXPECT_EQ(names(), before);  // no temporary, no kept copy
            std::ifstream partner(path("partner"));
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(partner), {}), "old partner");
        }
    }
    // The skip comes after all the checks, so failures found for the other kinds are still
    // reported.
    if (!madeDevice) GTEST_SKIP() << "device nodes need root; the other kinds were checked";
}

TEST_F(FileTargets, ALinkToARegularFileIsWrittenThroughAndADanglingLinkMakesItsFile) {
    writeText("real", "old");
    ASSERT_EQ(::symlink("real", path("link").c_str()), 0);
    ASSERT_EQ(::symlink("made", path("dangling").c_str()), 0);
    // Writing through a link replaces the file it points to and keeps the link. A dangling link
    // gets its target file created, here "made".
    ASSERT_TRUE(writeFileAtomically(path("link"), std::string("new")));
    ASSERT_TRUE(writeFileAtomically(path("dangling"), std::string("made")));
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_TRUE(fs::is_symlink(path("dangling")));
    EXPECT_EQ(readWholeFile(path("real"), 100), bytesOf("new"));
    EXPECT_EQ(readWholeFile(path("made"), 100), bytesOf("made"));
}

TEST_F(FileTargets, ReadersReturnAtOnceFromAFifo) {
    // One FIFO is reached directly and one through a link, so the readers must check what the path
    // leads to, not just the name.
    ASSERT_TRUE(make("fifo", "x.sl3"));
    ASSERT_TRUE(make("link to a fifo", "y.sl3"));
    for (const char* name : {"x.sl3", "y.sl3"}) {
        SCOPED_TRACE(name);
        expectReturnsAtOnce(name, [&] { EXPECT_FALSE(readWholeFile(path(name), 1000).has_value()); });
        expectReturnsAtOnce(name, [&] { EXPECT_FALSE(MappedFile(path(name), 1000).ok()); });
        // fileExists must say false for a FIFO as well, and without opening it.
        expectReturnsAtOnce(name, [&] { EXPECT_FALSE(fileExists(path(name))); });
    }
    // A regular file still reads whole, an empty one too.
    writeText("plain", "abc");
    writeText("empty", "");
    EXPECT_EQ(readWholeFile(path("plain"), 3), bytesOf("abc"));
    // The second argument is a byte limit: a 3-byte file read with a limit of 2 gives no value at
    // all, not the first two bytes.
    EXPECT_FALSE(readWholeFile(path("plain"), 2).has_value());
    // An empty file gives an empty vector rather than no value, even with a limit of 0.
    EXPECT_EQ(readWholeFile(path("empty"), 0), bytesOf(""));
    const MappedFile mapped(path("plain"), 10);
    ASSERT_TRUE(mapped.ok());
    EXPECT_EQ(std::vector<std::uint8_t>(mapped.bytes().begin(), mapped.bytes().end()), bytesOf("abc"));
}

TEST_F(FileTargets, AFullDiskIsSaidPlainlyAndNamesTheTarget) {
    writeText("out.png", "old");
    // The hook makes writing the temporary fail as if the disk were full; every other step
    // proceeds.
    setReplaceHookForTests([](ReplaceStep step, const std::string&) {
        return step == ReplaceStep::WriteTemporary ? ReplaceHookAction::FailNoSpace : ReplaceHookAction::Proceed;
    });
    std::string error;
    EXPECT_FALSE(writeFileAtomically(path("out.png"), std::string("new"), &error));
    EXPECT_NE(error.find("the disk is full"), std::string::npos) << error;
    // The message names the target followed by a colon, not the temporary name.
    EXPECT_NE(error.find(path("out.png") + ":"), std::string::npos) << error;  // the file, not its temporary
    EXPECT_EQ(readWholeFile(path("out.png"), 10), bytesOf("old"));
    // Only the old file is left: the failed write removed its temporary.
    EXPECT_EQ(names(), std::vector<std::string>{"out.png"});
}

}  // namespace
}  // namespace kalvex
