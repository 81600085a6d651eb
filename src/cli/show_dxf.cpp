// show handler for DXF drawings: the outline records the import reads, the
// detail row "Добавить" would append to an empty job, and the shape store
// after it.

#include "cli/cli.h"
#include "cli/job_setup.h"
#include "core/common/json.h"
#include "core/files/dxf_import.h"

namespace kalvex::cli {
namespace {


// Reads the job setup from the options, imports the drawing, then runs the add step into fresh,
// empty job tables and a fresh shape store, so "details" and "shapes" show what one add would
// produce. The JSON is closed before the failure check, so show still writes it and then exits
// with kExitRefused when the import failed.
int showDxf(const std::string& path, JsonWriter& j, Context& ctx) {
    JobReadSetup setup;
    std::string error;
    if (!readJobSetup(ctx.options, ctx.programFolder, setup, error)) return fail(ctx, "show: " + error);

    MessageTable table;
    table.setLanguage(LangEnglish);
    // A setup without its own id source falls back to the default one.
    const ShapeIdSource ids = setup.newShapeId ? setup.newShapeId : defaultShapeIdSource();
    const DxfImportResult imported = ImportDxfDetail(path, ids, table);

    JobTables tables;
    ShapeStore shapes;
    AddDxfDetail(imported.preview, tables, shapes, setup.catalogue, setup.pickers.detailPicker, setup.options,
                 setup.editState);

    j.beginObject();
    j.key("preview").beginArray();
    for (const ShapeRecord& r : imported.preview.records) writeShapeRecord(j, r);
    j.endArray();
    j.key("details").beginArray();
    for (const DetailRow& r : tables.rxD.rows) writeDetailRow(j, r);
    j.endArray();
    j.key("shapes").beginArray();
    for (const ShapeRecord& r : shapes) writeShapeRecord(j, r);
    j.endArray();
    j.key("status").string(imported.status.text);
    j.endObject();
    // The status text goes to the error stream as well as into the JSON.
    if (imported.preview.failed) {
        ctx.err << "kalvex3-cli: " << imported.status.text << "\n";
        return kExitRefused;
    }
    return kExitOk;
}

const RegisterShowHandler reg{
    {".dxf", "DXF drawing of a shaped detail (one closed polyline)", &showDxf, {"db", "decimals", "detail-material"}}};

}  // namespace
}  // namespace kalvex::cli
