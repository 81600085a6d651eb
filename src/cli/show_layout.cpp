// show handler for saved layout files (".sl3" with its ".kw3").

#include "cli/catalogue_db.h"
#include "cli/cli.h"
#include "cli/layout_json.h"
#include "core/diagrams/layout_file.h"
#include "core/engine/cut_lines.h"

namespace kalvex::cli {
namespace {

// Requires --db for the catalogue, restores the layout into a fresh store, derives its cut lines,
// and writes the materials, extras, header and status. When the restore fails, the store's shown
// slot is written instead and no cut lines are derived. The JSON is still closed in that case, so
// show prints it and exits with kExitError.
int showLayout(const std::string& path, JsonWriter& j, Context& ctx) {
    const auto db = ctx.options.find("db");
    if (db == ctx.options.end()) return fail(ctx, "show: --db DATABASE is required for layout files");
    std::string error;
    const auto catalogue = readCatalogue(db->second, error);
    if (!catalogue) return fail(ctx, "show: " + error);

    MessageTable table;
    table.setLanguage(LangEnglish);
    LayoutStore store;
    const RestoreLayoutResult r = RestoreLayoutFile(store, *catalogue, path, table);
    const int slot = r.ok ? r.slot : store.ShownSlot;
    // Cut lines are not saved: the program derives them before every use.
    const auto bottomUp = ctx.options.find("bottom-up");
    // Checked only after the restore has run. Any value other than "0" or "1" is refused, and an
    // absent option means the details are placed from the top.
    if (bottomUp != ctx.options.end() && bottomUp->second != "0" && bottomUp->second != "1")
        return fail(ctx, "show: --bottom-up takes 0 or 1");
    if (r.ok) DeriveCutLines(store, slot, bottomUp != ctx.options.end() && bottomUp->second == "1");

    j.beginObject();
    writeLayoutMaterials(j, store, slot, *catalogue);
    writeLayoutExtras(j, store, slot);
    // An absent header is written as an empty string, not as null.
    j.key("RHeader").string(r.header.value_or(""));
    j.key("status").string(r.status.text);
    j.endObject();
    if (!r.ok) {
        ctx.err << "kalvex3-cli: " << r.status.text << "\n";
        return kExitError;
    }
    return kExitOk;
}

// Both db and bottom-up are allowed, but db is required by showLayout itself.
const RegisterShowHandler reg{{".sl3", "saved layout (with its .kw3)", &showLayout, {"db", "bottom-up"}}};

}  // namespace
}  // namespace kalvex::cli
