#pragma once
// What the layout-writing commands (nc, export) share: the options (their
// defaults, an options file, then the flags), and the layout itself, either
// a saved layout restored as `show` restores it or a specification
// calculated as `optimize` calculates it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "core/app/options.h"
#include "core/engine/store.h"
#include "core/job/catalogue.h"

namespace kalvex::cli {

// The calculation flags of `optimize`, applied onto `options` (a flag not
// given leaves its option as it is): --level, --initial-cuts, --saw-width,
// --gap, --min-rest, --decimals, --bottom-up; --seed into `seed`.
inline const std::vector<std::string> kCalculationFlags = {"level",    "initial-cuts", "saw-width", "gap",
                                                           "min-rest", "decimals",     "bottom-up", "seed"};
bool applyCalculationFlags(const std::map<std::string, std::string>& opts, Options& options, std::uint32_t& seed,
                           std::string& error);

// Their help lines, and those of a layout-writing command's source (a saved
// layout or --spec, --db, --options, --language) followed by them. Functions,
// since the commands register themselves while the program starts.
const std::vector<Flag>& calculationFlagHelp();
const std::vector<Flag>& layoutSourceFlagHelp();
// `first` followed by `then`, for a command's help.
std::vector<Flag> joinFlags(const std::vector<Flag>& first, std::vector<Flag> then);

struct LayoutSource {
    Catalogue catalogue;
    Options options;
    std::uint32_t seed = 1;  // --seed, for a calculated specification
    std::unique_ptr<LayoutStore> store = std::make_unique<LayoutStore>();
};

// Options every layout-writing command takes besides its own.
inline const std::vector<std::string> kLayoutSourceOptions = {"db", "spec", "options", "language"};

// Parses the command line of a layout-writing command: one layout file or
// --spec, the options named in `known` (flags in `flags`). Fills `options`
// (defaults, then --options FILE, then the flags and --language ru|en|pl)
// and `catalogue`. Returns kExitOk, or prints the problem and returns the
// exit code.
int readLayoutCommand(Context& ctx, const std::string& command, const std::string& usage,
                      const std::vector<std::string>& known, const std::vector<std::string>& flags,
                      std::map<std::string, std::string>& opts, std::string& layoutFile, LayoutSource& source);

// Restores the layout file, or calculates --spec; the layout is then the
// store's ShownSlot. Returns kExitOk, or prints the problem and returns the
// exit code (2 for files, 1 when the job is refused).
int loadLayout(Context& ctx, const std::string& command, const std::map<std::string, std::string>& opts,
               const std::string& layoutFile, LayoutSource& source);

// The folder an output name lies in must exist: "" when it does, else the
// message to print.
std::string missingOutputFolder(const std::string& outputName);

}  // namespace kalvex::cli
