/*
 * Keeps the tool's commands and the file kinds 'show' knows, each in a map sorted by name, and
 * builds the help texts from them. Other files register during static initialisation. Lookups
 * return pointers into the maps, and the list functions return copies in name order. usageText
 * gives the general help; commandHelp gives one command's usage forms, summary, options and notes,
 * each wrapped to kHelpWidth. fail is the common way a command reports an error.
 */
#include <algorithm>
#include <map>
#include <sstream>

#include "cli/cli.h"
#include "core/common/text.h"

namespace kalvex::cli {
namespace {

// Function-local maps: registrars in other files run during static
// initialisation, in an order we do not control.
std::map<std::string, Command, std::less<>>& commandMap() {
    static std::map<std::string, Command, std::less<>> m;
    return m;
}

std::map<std::string, ShowHandler, std::less<>>& showMap() {
    static std::map<std::string, ShowHandler, std::less<>> m;
    return m;
}

}  // namespace

// Every message gets the tool's prefix and a newline, and the error exit code is returned, so
// commands can write return fail(ctx, ...).
int fail(Context& ctx, const std::string& message) {
    ctx.err << "kalvex3-cli: " << message << '\n';
    return kExitError;
}

void registerCommand(Command command) {
    const std::string name = command.name;
    // A second command with the same name replaces the first. The name is copied first because the
    // command itself is moved into the map.
    commandMap().insert_or_assign(name, std::move(command));
}

const Command* findCommand(std::string_view name) {
    const auto it = commandMap().find(name);
    // The pointer stays valid while the map lives, since std::map does not move entries on
    // insertion. std::less<> lets a string_view be looked up without building a string.
    return it == commandMap().end() ? nullptr : &it->second;
}

std::vector<Command> allCommands() {
    std::vector<Command> v;
    for (const auto& [name, c] : commandMap()) v.push_back(c);
    return v;
}

void registerShowHandler(ShowHandler handler) {
    // Extensions are lower-cased both here and in findShowHandler, so "SL3" and "sl3" find the
    // same handler.
    handler.extension = lowerAscii(handler.extension);
    const std::string ext = handler.extension;
    showMap().insert_or_assign(ext, std::move(handler));
}

const ShowHandler* findShowHandler(std::string_view extension) {
    const auto it = showMap().find(lowerAscii(extension));
    return it == showMap().end() ? nullptr : &it->second;
}

std::vector<ShowHandler> allShowHandlers() {
    std::vector<ShowHandler> v;
    for (const auto& [ext, h] : showMap()) v.push_back(h);
    return v;
}

namespace {

// A usage line wraps between its [...] and (...) groups, never inside one
// nor between an option and its value.
std::string wrapUsage(const std::string& usage, std::size_t column, std::size_t indent) {
    // Each space that must not break is replaced by kKeep before wrapping and restored afterwards,
    // so wrapText cannot break there.
    constexpr char kKeep = '\x01';
    std::string kept = usage;
    int depth = 0;
    std::size_t wordStart = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        char& c = kept[i];
        // A closing bracket with nothing open is ignored, so depth never goes below zero.
        if (c == '[' || c == '(') ++depth;
        else if ((c == ']' || c == ')') && depth > 0) --depth;
        if (c != ' ') continue;
        // On "--db CATALOGUE.db --report", the space after --db is kept because its word starts
        // with -- and a value follows, while the space after CATALOGUE.db may break. In
        // "--cut-lines [--barcodes]" a '[' follows, so the flag stays free to break.
        const bool optionBefore = kept.compare(wordStart, 2, "--") == 0;
        const bool valueAfter = i + 1 < kept.size() && std::string_view("-[(|").find(kept[i + 1]) == std::string_view::npos;
        if (depth > 0 || (optionBefore && valueAfter)) c = kKeep;
        // wordStart moves past every space, kept ones included, so the test above always looks at
        // the word just before the space.
        wordStart = i + 1;
    }
    std::string wrapped = wrapText(kept, kHelpWidth, column, indent);
    std::replace(wrapped.begin(), wrapped.end(), kKeep, ' ');
    return wrapped;
}

// "Usage: kalvex3-cli FORM" for each form of a command's usage.
std::string usageLines(const std::string& usage) {
    const std::string lead = "Usage: kalvex3-cli ";
    const std::string other = "       kalvex3-cli ";
    std::string out;
    std::size_t start = 0;
    // The test is <=, so an empty usage still gives one line, and a trailing newline gives a final
    // empty form.
    for (bool first = true; start <= usage.size(); first = false) {
        std::size_t end = usage.find('\n', start);
        if (end == std::string::npos) end = usage.size();
        std::string form = usage.substr(start, end - start);
        // Older texts repeat the program name on later forms.
        if (form.rfind("       kalvex3-cli ", 0) == 0) form.erase(0, other.size());
        out += (first ? lead : other) + wrapUsage(form, lead.size(), 10) + "\n";
        start = end + 1;
    }
    return out;
}

const char* const kExitStatus =
    "Exit status: 0 success; 1 refused: the job cannot be laid out, there is "
    "nothing to print, a parts list or a stock change is refused, a drawing "
    "holds no usable outline; 2 a usage error or a file that cannot be read or "
    "written; 3 'stock add' or 'stock take' changed the stock but could not "
    "write its rows out. 'show' still shows a file that is missing or damaged as the "
    "program would take it, with the status message it would show.";

}  // namespace

std::string usageText() {
    std::ostringstream s;
    s << "Usage: kalvex3-cli COMMAND [ARGS...]\n"
         "       kalvex3-cli COMMAND --help\n"
         "       kalvex3-cli --help | --version\n\n"
         "Kalvex 3 Net's batch tool: calculates, converts, shows and prints the\n"
         "program's jobs and layouts without the window.\n\n"
         "Commands:\n";
    // Command names up to 12 characters share the line with their summary; a longer name puts the
    // summary on the next line at column 16.
    constexpr std::size_t kColumn = 16;
    for (const Command& c : allCommands()) {
        std::string lead = "  " + c.name;
        if (lead.size() + 2 > kColumn) lead += "\n" + std::string(kColumn, ' ');
        else lead.append(kColumn - lead.size(), ' ');
        s << lead << wrapText(c.summary, kHelpWidth, kColumn, kColumn) << '\n';
    }
    s << "\nFiles that 'show' knows:\n";
    for (const ShowHandler& h : allShowHandlers()) {
        std::string lead = "  " + h.extension;
        // An extension never gets a line of its own: the min keeps at least one space and stops
        // the subtraction from wrapping. "  sl3" gets 11 spaces.
        lead.append(kColumn - std::min(kColumn - 1, lead.size()), ' ');
        s << lead << wrapText(h.what, kHelpWidth, kColumn, kColumn) << '\n';
    }
    s << "\n" << wrapText(kExitStatus, kHelpWidth, 0, 0) << '\n';
    return s.str();
}

std::string commandHelp(const Command& command) {
    std::ostringstream s;
    std::string summary = command.summary;
    // Only an ASCII lower-case first letter is raised, and a full stop is added, so "print a
    // report…" becomes "Print a report….".
    if (!summary.empty() && summary[0] >= 'a' && summary[0] <= 'z') summary[0] = char(summary[0] - 'a' + 'A');
    s << usageLines(command.usage) << '\n' << wrapText(summary + ".", kHelpWidth, 0, 0) << '\n';
    if (!command.flags.empty()) {
        // Flag names up to this width share the line with their text.
        constexpr std::size_t kColumn = 26;
        s << "\nOptions:\n";
        for (const Flag& f : command.flags) {
            std::string lead = "  " + f.name;
            // Names are measured with characterCount: "  --options Kalvex3.opt" counts 23, fits,
            // and is padded with 3 spaces; "  --orientation portrait|landscape" counts 34 and goes
            // on a line of its own.
            const std::size_t n = characterCount(lead);
            if (n + 2 > kColumn) lead += "\n" + std::string(kColumn, ' ');
            else lead.append(kColumn - n, ' ');
            s << lead << wrapText(f.text, kHelpWidth, kColumn, kColumn) << '\n';
        }
    }
    std::size_t start = 0;
    // Each line of the notes becomes its own wrapped paragraph after a blank line. A trailing
    // newline adds no empty paragraph.
    while (start < command.notes.size()) {
        std::size_t end = command.notes.find('\n', start);
        if (end == std::string::npos) end = command.notes.size();
        s << '\n' << wrapText(command.notes.substr(start, end - start), kHelpWidth, 0, 0) << '\n';
        start = end + 1;
    }
    s << '\n' << wrapText(kExitStatus, kHelpWidth, 0, 0) << '\n';
    return s.str();
}

std::string versionText() { return std::string("kalvex3-cli ") + KALVEX_VERSION; }

}  // namespace kalvex::cli
