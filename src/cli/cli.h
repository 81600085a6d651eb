#pragma once
// The batch tool's two registries.
//
// A command is a function registered under a name; main() looks the first
// argument up and runs it. `show` picks a handler by the file's extension.
// To add either, write one .cpp file with a static registrar:
//
//   static const RegisterCommand reg{{"stats", "stats FILE.spc", "sums of a job", &runStats}};
//   static const RegisterShowHandler reg{{".spc", "specification file", &showSpc}};
//
// Every .cpp in src/cli is linked into the executable, so the registrars run.

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kalvex {
class JsonWriter;
}

namespace kalvex::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;  // the job or the change asked for is refused
inline constexpr int kExitError = 2;    // usage, or a file that cannot be used

struct Context {
    std::vector<std::string> args;  // the arguments after the command name
    std::string programFolder;      // the program's own files: the executable's folder or an
                                    // install's share folder, with a trailing '/'
    std::ostream& out;
    std::ostream& err;
    // For show handlers: the "--name value" options given besides the file
    // and --json, by name without the dashes.
    std::map<std::string, std::string> options;
};

// Prints "kalvex3-cli: <message>" on the error stream; returns kExitError.
int fail(Context& ctx, const std::string& message);

// One option of a command, for its --help.
struct Flag {
    std::string name;  // as typed, with its value: "--db CATALOGUE.db"
    std::string text;  // what it does
};

struct Command {
    std::string name;
    std::string usage;    // without the program name; '\n' between forms
    std::string summary;  // one sentence, for the list of commands
    int (*run)(Context&);
    std::vector<Flag> flags = {};
    std::string notes = {};  // what the flags leave unsaid; '\n' between paragraphs
};

void registerCommand(Command command);
const Command* findCommand(std::string_view name);
// Sorted by name.
std::vector<Command> allCommands();

struct RegisterCommand {
    explicit RegisterCommand(Command command) { registerCommand(std::move(command)); }
};

struct ShowHandler {
    std::string extension;  // lower case, with the dot: ".opt"
    std::string what;       // what such a file holds, for --help
    // Writes the file's contents as one JSON value and returns the exit code.
    // A handler that reports a problem in its JSON and on the error stream
    // still writes its JSON.
    int (*show)(const std::string& path, JsonWriter& json, Context& ctx);
    // The "--name value" options the handler takes (names without dashes).
    std::vector<std::string> options = {};
};

void registerShowHandler(ShowHandler handler);
// `extension` is compared without regard to ASCII case.
const ShowHandler* findShowHandler(std::string_view extension);
std::vector<ShowHandler> allShowHandlers();

struct RegisterShowHandler {
    explicit RegisterShowHandler(ShowHandler handler) { registerShowHandler(std::move(handler)); }
};

// The usage text of the whole tool, and of one command (`COMMAND --help`).
// Lines are at most kHelpWidth characters.
inline constexpr std::size_t kHelpWidth = 80;
std::string usageText();
std::string commandHelp(const Command& command);
// "kalvex3-cli 3.0.0"
std::string versionText();

}  // namespace kalvex::cli
