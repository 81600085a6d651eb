#pragma once
// Checks of the file names the commands are given, so that a folder or an
// empty name gets a message that says so.

#include <optional>
#include <string>

namespace kalvex::cli {

// "<what> <path> is a folder, not a file" when it is one, "... is not a
// regular file ..." for a pipe, socket, device or loop of links (checked
// before anything opens it: a FIFO would hang the reader); a missing file is
// left to the reader, which has its own message for it.
std::optional<std::string> inputFileProblem(const std::string& path, const std::string& what);

// Why `name`, given to `option`, cannot be written: an empty name would make
// hidden files such as ".spc". Nothing when it can be tried.
std::optional<std::string> outputNameProblem(const std::string& name, const std::string& option);

// Why the file `name`, given to `option`, must not be replaced: it stands and
// is not a regular file. Asked before the work, so that nothing is calculated
// for an output the writer would refuse anyway.
std::optional<std::string> outputFileProblem(const std::string& name, const std::string& option);

// The status text of a file that could not be used, with the detail that
// names the row or record when there is one.
std::string withProblem(const std::string& status, const std::string& problem);

}  // namespace kalvex::cli
