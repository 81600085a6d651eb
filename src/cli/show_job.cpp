// show handlers for job files: specifications, text and previous-generation
// imports, and the job state file (with its outline file beside it).

#include <filesystem>

#include "cli/cli.h"
#include "cli/file_args.h"
#include "cli/job_setup.h"
#include "core/common/json.h"

namespace kalvex::cli {
namespace {

// One reader for all four job kinds. A Kalvex3.dat is read together with the outline file in its
// folder, and any other extension goes through readJobFile. The JSON is always closed before the
// checks that follow, so show writes it even when this returns kExitError.
int showJob(const std::string& path, JsonWriter& j, Context& ctx) {
    JobReadSetup setup;
    std::string error;
    if (!readJobSetup(ctx.options, ctx.programFolder, setup, error)) return fail(ctx, "show: " + error);

    MessageTable table;
    table.setLanguage(LangEnglish);
    LoadedJob job;
    const std::filesystem::path p(path);
    // Both spellings of the extension lead here, but the name itself must be exactly Kalvex3.dat.
    if (p.extension() == ".dat" || p.extension() == ".DAT") {
        if (p.filename() != "Kalvex3.dat")
            return fail(ctx, "show: a job state file is named Kalvex3.dat (its outlines are in Kalvex3.dac)");
        std::string folder = p.parent_path().string();
        // A bare name such as "Kalvex3.dat" has an empty parent; "." turns the folder passed on
        // into "./".
        if (folder.empty()) folder = ".";
        job = readJobStateFiles(folder + "/", setup, table);
    } else {
        job = readJobFile(path, setup, table);
    }

    j.beginObject();
    writeJobRows(j, job.tables, job.shapes);
    std::string status = job.status.text;
    // The outline status follows the job status on a new line, or stands alone when the job status
    // is empty.
    if (!job.shapesStatus.empty()) status += (status.empty() ? "" : "\n") + job.shapesStatus.text;
    j.key("status").string(status);
    j.endObject();
    if (!job.ok) {
        ctx.err << "kalvex3-cli: " << withProblem(job.status.text, job.problem) << "\n";
        return kExitError;
    }
    // Remapped rows only warn, so the exit stays kExitOk if nothing else goes wrong.
    if (!job.remapped.empty())
        ctx.err << "kalvex3-cli: show: warning: " << kRemappedWords << RemappedRowsText(job.remapped) << "\n";
    // A damaged outline file fails like a damaged ".spca" does.
    if (job.shapesDamaged) {
        ctx.err << "kalvex3-cli: " << job.shapesStatus.text << "\n";
        return kExitError;
    }
    return kExitOk;
}

// All four registrations share showJob and the job setup options.
const RegisterShowHandler regSpc{{".spc", "specification file (with its .spca)", &showJob, kJobSetupOptions}};
const RegisterShowHandler regTc3{{".tc3", "text specification", &showJob, kJobSetupOptions}};
const RegisterShowHandler regKvx2{{".kvx2", "previous-generation specification", &showJob, kJobSetupOptions}};
const RegisterShowHandler regDat{{".dat", "job state file Kalvex3.dat (with Kalvex3.dac)", &showJob, kJobSetupOptions}};

}  // namespace
}  // namespace kalvex::cli
