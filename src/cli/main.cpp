// kalvex3-cli: the batch tool. Commands live in their own files and register
// themselves (see cli.h).

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "cli/cli.h"

namespace {

// The folder of the running executable, where the program keeps its files.
std::string executableFolder(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) exe = fs::absolute(argv0 ? argv0 : "", ec);
    std::string folder = exe.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kalvex::cli;
    if (argc < 2) {
        std::cerr << usageText();
        return kExitError;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        std::cout << usageText();
        return kExitOk;
    }
    Context ctx{{argv + 2, argv + argc}, executableFolder(argv[0]), std::cout, std::cerr, {}};
    const Command* command = findCommand(name);
    if (!command) return fail(ctx, "unknown command '" + name + "' (try kalvex3-cli --help)");
    int code = kExitError;
    try {
        code = command->run(ctx);
    } catch (const std::exception& e) {
        code = fail(ctx, std::string("internal error: ") + e.what());
    }
    // Output that did not reach its file (a full disk, /dev/full, a closed
    // pipe) is a failure, whatever the command thought.
    errno = 0;
    std::cout.flush();
    if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int saved = errno;
        std::cerr << "kalvex3-cli: cannot write the standard output"
                  << (saved != 0 ? std::string(": ") + std::strerror(saved) : std::string()) << '\n';
        // A command that has said what it changed keeps its own status.
        return code == kExitOk ? kExitError : code;
    }
    return code;
}
