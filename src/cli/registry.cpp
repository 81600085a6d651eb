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

int fail(Context& ctx, const std::string& message) {
    ctx.err << "kalvex3-cli: " << message << '\n';
    return kExitError;
}

void registerCommand(Command command) {
    const std::string name = command.name;
    commandMap().insert_or_assign(name, std::move(command));
}

const Command* findCommand(std::string_view name) {
    const auto it = commandMap().find(name);
    return it == commandMap().end() ? nullptr : &it->second;
}

std::vector<Command> allCommands() {
    std::vector<Command> v;
    for (const auto& [name, c] : commandMap()) v.push_back(c);
    return v;
}

void registerShowHandler(ShowHandler handler) {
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

std::string usageText() {
    std::ostringstream s;
    s << "Usage: kalvex3-cli COMMAND [ARGS...]\n"
         "       kalvex3-cli --help\n\n"
         "Commands:\n";
    std::size_t width = 0;
    for (const Command& c : allCommands()) width = std::max(width, c.usage.size());
    for (const Command& c : allCommands())
        s << "  " << c.usage << std::string(width - c.usage.size() + 2, ' ') << c.summary << '\n';
    s << "\nFiles that 'show' knows:\n";
    for (const ShowHandler& h : allShowHandlers()) s << "  " << h.extension << "  " << h.what << '\n';
    s << "\nExit status: 0 success, 2 usage error or a file that cannot be used\n"
         "(a file that is missing or damaged is still shown as the program would\n"
         "take it, with the status message it would show).\n";
    return s.str();
}

}  // namespace kalvex::cli
