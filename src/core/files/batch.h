#pragma once
// Whole-file reads into fresh tables, for the batch tool: each returns the
// rows, the outlines and the message the program would show.

#include <string>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/common/shape_record.h"
#include "core/common/status.h"
#include "core/files/read_support.h"
#include "core/files/spec_file.h"
#include "core/job/catalogue.h"
#include "core/job/rows.h"
#include "core/job/tables.h"

namespace kalvex {

enum class JobFileKind { Unknown, Specification, TextSpecification, PreviousGeneration };

// By the file name's extension (".spc", ".tc3", ".kvx2"; letter case ignored).
JobFileKind jobFileKind(const std::string& fileName);

struct LoadedJob {
    JobTables tables;
    ShapeStore shapes;
    StatusMessage status;   // the message the program shows (may be empty on success)
    bool ok = false;        // false when the file was missing or damaged
    // Job state only: the second file's message.
    StatusMessage shapesStatus;
    bool shapesDamaged = false;  // the second file is there but damaged
    std::string problem;    // what was wrong with a damaged file, when known
    // Specification rows whose material number is not in the catalogue: the
    // window gives them the first material, the batch tool refuses the job.
    std::vector<RemappedRow> remapped;
};

struct JobReadSetup {
    Catalogue catalogue;
    Options options = processStartOptions();  // Decimals, SawWidth, OrderColumn
    PickerSelection pickers;                  // new rows of the imports take these materials
    JobEditState editState;                   // default rotation and order number of new details
    ShapeIdSource newShapeId;                 // empty: the program's own random source
};

LoadedJob readSpecificationFile(const std::string& fileName, const JobReadSetup& setup,
                                const MessageTable& table = messages());
LoadedJob readTextSpecificationFile(const std::string& fileName, const JobReadSetup& setup,
                                    const MessageTable& table = messages());
LoadedJob readPreviousGenerationFile(const std::string& fileName, const JobReadSetup& setup,
                                     const MessageTable& table = messages());
// "Kalvex3.dat" and "Kalvex3.dac" of a folder; ok when the tables file was read.
LoadedJob readJobStateFiles(const std::string& folder, const JobReadSetup& setup,
                            const MessageTable& table = messages());
// Chooses the reader by jobFileKind; an unknown kind gives the damaged-file message.
LoadedJob readJobFile(const std::string& fileName, const JobReadSetup& setup, const MessageTable& table = messages());

struct ConvertResult {
    bool ok = false;
    StatusMessage status;   // the reading failure, or the save message
    std::string error;      // write failure
};

// Reads any job file and saves it as a specification under `outputName`
// (".spc" appended by the save rule). An existing file is overwritten.
ConvertResult convertToSpecification(const std::string& inputName, const std::string& outputName,
                                     const JobReadSetup& setup, const MessageTable& table = messages());

}  // namespace kalvex
