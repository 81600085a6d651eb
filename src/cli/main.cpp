// kalvex3-cli: the batch tool. Commands live in their own files and register
// themselves (see cli.h).

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "cli/cli.h"
#include "core/app/program_folders.h"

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

// The folder the tool reads the program's own files from (the Polish texts):
// the executable's, or an install's share folder. The tool writes nothing
// there.
std::string programFilesFolder(const std::string& executable) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto holdsFiles = [&ec](const fs::path& folder) {
        return fs::exists(folder / "TermsP.txt", ec) || fs::is_directory(folder / "Skins", ec);
    };
    kalvex::ProgramFolderFacts facts;
    facts.executableFolder = executable;
    facts.installedFilesFolder = (fs::path(executable) / KALVEX_DATA_FROM_BIN).lexically_normal().string();
    facts.filesBesideExecutable = holdsFiles(executable);
    facts.installedFilesExist = holdsFiles(facts.installedFilesFolder);
    std::string folder = kalvex::ChooseProgramFolders(facts).files;
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// Output that did not reach its file (a full disk, /dev/full, a closed pipe)
// is a failure, whatever the command thought.
int checkedExit(int code) {
    errno = 0;
    std::cout.flush();
    if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int saved = errno;
        std::cerr << "kalvex3-cli: cannot write the standard output"
                  << (saved != 0 ? std::string(": ") + std::strerror(saved) : std::string()) << '\n';
        // A command that has said what it changed keeps its own status.
        return code == kalvex::cli::kExitOk ? kalvex::cli::kExitError : code;
    }
    return code;
}
}  // namespace

int main(int argc, char** argv) {
    using namespace kalvex::cli;
    if (argc < 2) {
        std::cerr << usageText();
        return kExitError;
    }
    const std::string name = argv[1];
    Context ctx{{argv + 2, argv + argc}, programFilesFolder(executableFolder(argv[0])), std::cout, std::cerr, {}};
    if (name == "--version") {
        std::cout << versionText() << '\n';
        return checkedExit(kExitOk);
    }
    const bool helpAsked = name == "--help" || name == "-h" || name == "help";
    if (helpAsked && ctx.args.empty()) {
        std::cout << usageText();
        return checkedExit(kExitOk);
    }
    // "help COMMAND" and "COMMAND --help" (first after the command, so a
    // value such as --header --help is still a value).
    const std::string commandName = helpAsked ? ctx.args[0] : name;
    const Command* command = findCommand(commandName);
    if (!command) return fail(ctx, "unknown command '" + commandName + "' (try kalvex3-cli --help)");
    if (helpAsked || (!ctx.args.empty() && (ctx.args[0] == "--help" || ctx.args[0] == "-h"))) {
        if (helpAsked && ctx.args.size() > 1) return fail(ctx, "help: one command at a time");
        std::cout << commandHelp(*command);
        return checkedExit(kExitOk);
    }
    int code = kExitError;
    try {
        code = command->run(ctx);
    } catch (const std::exception& e) {
        code = fail(ctx, std::string("internal error: ") + e.what());
    }
    return checkedExit(code);
}
