/*
 * Turns the file arguments of each command into a readable reason for refusal before anything is
 * read or written, and returns nothing when the name can be tried. outputFileProblem adds the
 * existing-file check to outputNameProblem, while inputFileProblem leaves a missing file to the
 * reader.
 */
#include "cli/file_args.h"

#include "core/common/file_io.h"

namespace kalvex::cli {

std::optional<std::string> inputFileProblem(const std::string& path, const std::string& what) {
    if (const std::string problem = notRegularFileProblem(path); !problem.empty()) return what + " " + problem;
    return std::nullopt;
}

std::optional<std::string> outputNameProblem(const std::string& name, const std::string& option) {
    if (name.empty()) return "--" + option + " needs a file name (an empty name is refused)";
    // Only a trailing slash is caught here, as in "out/"; an existing folder named without one is
    // left to the notRegularFileProblem check in outputFileProblem.
    if (name.back() == '/') return "--" + option + " names a folder: " + name;
    return std::nullopt;
}

std::optional<std::string> outputFileProblem(const std::string& name, const std::string& option) {
    if (auto bad = outputNameProblem(name, option)) return bad;
    if (const std::string problem = notRegularFileProblem(name); !problem.empty())
        return "--" + option + " " + problem + "; it is left as it is";
    return std::nullopt;
}

std::string withProblem(const std::string& status, const std::string& problem) {
    if (problem.empty()) return status;
    if (status.empty()) return problem;
    // For example, a status "cannot read" with the problem "row 4" gives "cannot read (row 4)";
    // either part alone is returned unchanged.
    return status + " (" + problem + ")";
}

}  // namespace kalvex::cli
