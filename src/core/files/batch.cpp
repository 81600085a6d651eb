/*
 * Reads one job file, chosen by its extension, into fresh tables and outlines, returning the
 * result as a LoadedJob with the message the program would show. readJobFile dispatches to the
 * three readers and gives the damaged-file message for any other name. Each reader works on a
 * local copy of setup.editState, so a read never changes the caller's setup.
 * convertToSpecification chains readJobFile and SaveSpecification, writing nothing when the read
 * fails.
 */
#include "core/files/batch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/files/imports.h"
#include "core/files/job_state.h"
#include "core/files/spec_file.h"

namespace kalvex {

JobFileKind jobFileKind(const std::string& fileName) {
    // Only the last extension counts: "x.tar.kvx2" gives ".kvx2", and a name without one gives an
    // empty text, which is Unknown.
    std::string ext = std::filesystem::path(fileName).extension().string();
    // The unsigned char parameter keeps tolower defined for bytes above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".spc") return JobFileKind::Specification;
    if (ext == ".tc3") return JobFileKind::TextSpecification;
    if (ext == ".kvx2") return JobFileKind::PreviousGeneration;
    return JobFileKind::Unknown;
}

LoadedJob readSpecificationFile(const std::string& fileName, const JobReadSetup& setup, const MessageTable& table) {
    LoadedJob job;
    // An empty source in the setup falls back to the program's default source.
    const ShapeIdSource ids = setup.newShapeId ? setup.newShapeId : defaultShapeIdSource();
    // The read may advance this state, but the copy is discarded on return.
    JobEditState state = setup.editState;
    const SpecAddResult r =
        AddSpecification(fileName, job.tables, job.shapes, setup.catalogue, setup.options, state, ids, table);
    job.status = r.status;
    job.problem = r.problem;
    // Remapped rows do not make the read fail; they are passed on so that the batch tool can
    // refuse the job.
    job.ok = r.added;
    job.remapped = r.remapped;
    return job;
}

LoadedJob readTextSpecificationFile(const std::string& fileName, const JobReadSetup& setup,
                                    const MessageTable& table) {
    LoadedJob job;
    JobEditState state = setup.editState;
    const ImportResult r = ImportTextSpecification(fileName, job.tables, setup.catalogue, setup.options,
                                                   setup.pickers, state, table);
    job.status = r.status;
    job.problem = r.problem;
    job.ok = !r.failed;
    return job;
}

LoadedJob readPreviousGenerationFile(const std::string& fileName, const JobReadSetup& setup,
                                     const MessageTable& table) {
    LoadedJob job;
    JobEditState state = setup.editState;
    const ImportResult r = ImportPreviousGeneration(fileName, job.tables, setup.catalogue, setup.options,
                                                    setup.pickers, state, table);
    job.status = r.status;
    job.problem = r.problem;
    job.ok = !r.failed;
    return job;
}

LoadedJob readJobStateFiles(const std::string& folder, const JobReadSetup& setup, const MessageTable& table) {
    LoadedJob job;
    const JobStateLoadResult r = LoadJobState(folder, job.tables, job.shapes, setup.catalogue, setup.options, table);
    job.status = r.tablesStatus;
    job.shapesStatus = r.shapesStatus;
    job.shapesDamaged = r.shapesDamaged;
    job.problem = r.problem;
    // Only the tables file decides success; a missing or damaged outlines file shows up in
    // shapesStatus and shapesDamaged alone.
    job.ok = r.tablesStatus.empty();
    return job;
}

LoadedJob readJobFile(const std::string& fileName, const JobReadSetup& setup, const MessageTable& table) {
    switch (jobFileKind(fileName)) {
        case JobFileKind::Specification:
            return readSpecificationFile(fileName, setup, table);
        case JobFileKind::TextSpecification:
            return readTextSpecificationFile(fileName, setup, table);
        case JobFileKind::PreviousGeneration:
            return readPreviousGenerationFile(fileName, setup, table);
        case JobFileKind::Unknown:
            break;
    }
    // An unknown kind reaches here with ok false, empty tables and the damaged-file message.
    LoadedJob job;
    job.status = damagedFileMessage(fileName, table);
    return job;
}

ConvertResult convertToSpecification(const std::string& inputName, const std::string& outputName,
                                     const JobReadSetup& setup, const MessageTable& table) {
    ConvertResult result;
    const LoadedJob job = readJobFile(inputName, setup, table);
    // A failed read returns its message and problem, and no output file is written.
    if (!job.ok) {
        result.status = job.status;
        result.error = job.problem;
        return result;
    }
    const SpecSaveResult saved =
        SaveSpecification(specFileNamesForSave(outputName), job.tables, job.shapes, setup.options.Decimals, table);
    result.ok = saved.saved;
    result.status = saved.status;
    result.error = saved.error;
    // A refused save that reports no error is given this text, so the caller always has a reason
    // to show.
    if (!saved.saved && result.error.empty()) result.error = "the job has no rows";
    return result;
}

}  // namespace kalvex
