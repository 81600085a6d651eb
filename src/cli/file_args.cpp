#include "cli/file_args.h"

#include <filesystem>

namespace kalvex::cli {

std::optional<std::string> inputFileProblem(const std::string& path, const std::string& what) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(status)) return what + " " + path + " is a folder, not a file";
    return std::nullopt;
}

std::optional<std::string> outputNameProblem(const std::string& name, const std::string& option) {
    if (name.empty()) return "--" + option + " needs a file name (an empty name is refused)";
    if (name.back() == '/') return "--" + option + " names a folder: " + name;
    return std::nullopt;
}

std::string withProblem(const std::string& status, const std::string& problem) {
    if (problem.empty()) return status;
    if (status.empty()) return problem;
    return status + " (" + problem + ")";
}

}  // namespace kalvex::cli
