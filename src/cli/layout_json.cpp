/*
 * Writes one slot of a LayoutStore as JSON keys into an object the caller has already opened, and
 * neither function opens or closes that object. writeLayoutMaterials walks every catalogue
 * material. For each material it writes the sheets with their cut segments, then a cut sequence
 * built from the store for each sheet, then the details. writeLayoutExtras adds the slot's rests
 * and shape records.
 */
#include "cli/layout_json.h"

#include "cli/job_setup.h"
#include "core/app/messages.h"
#include "core/cutting/cut_sequence.h"

namespace kalvex::cli {

namespace {

// The saw operator's sequence of a sheet; a sheet that cannot be cut so has
// null and the reason instead.
void writeCutSequence(JsonWriter& j, const SheetCutSequence& seq) {
    // When the sequence cannot be built, the writer puts null and the fault text in the current
    // message language in place of the cut list.
    if (!seq.ok()) {
        j.key("CutSequence").null();
        j.key("CutSequenceProblem").string(CutSequenceFaultText(seq, messages().language()));
    } else {
        j.key("CutSequence").beginArray();
        for (const SequenceCut& c : seq.cuts) {
            j.beginObject();
            j.key("N").integer(c.number);
            j.key("Stage").integer(c.stage);
            j.key("Dir").string(c.direction == CutDirection::Vertical ? "V" : "H");
            // Positions and lengths are narrowed to float so they are written the same way as the
            // other number32 fields.
            j.key("Pos").number32(float(c.pos));
            j.key("From").number32(float(c.from));
            j.key("To").number32(float(c.to));
            j.key("Length").number32(float(c.length()));
            j.key("Kerf").number32(float(c.kerf));
            j.endObject();
        }
        j.endArray();
    }
    // The count and total length are written in both branches, so a reader finds them whether or
    // not the sequence was built.
    j.key("CutCount").integer(seq.count());
    j.key("CutSequenceLength").number32(float(seq.totalLength));
}

}  // namespace

void writeLayoutMaterials(JsonWriter& j, const LayoutStore& store, int slotIndex, const Catalogue& catalogue) {
    const LayoutStore::Slot& slot = store.slot(slotIndex);
    j.key("LayoutSawWidth").number32(store.LayoutSawWidth);
    j.key("materials").beginArray();
    // The loop runs over the catalogue, not the slot, so every material gets an entry. A material
    // the slot has no arrays for gets Computed false, kerf 0, and empty sheets and details.
    for (std::size_t m = 0; m < catalogue.size(); ++m) {
        // The bounds checks here and below allow slot and store arrays shorter than the catalogue.
        const bool computed = m < slot.Computed.size() && slot.Computed[m] != 0;
        j.beginObject();
        j.key("MatIndex").integer(std::int64_t(m));
        j.key("Num").integer(catalogue[m].Num);
        j.key("Computed").boolean(computed);
        j.key("MaterialKerf").number32(m < store.MaterialKerf.size() ? store.MaterialKerf[m] : 0.0f);
        j.key("sheets").beginArray();
        if (m < slot.Sheets.size()) {
            for (std::size_t i = 0; i < slot.Sheets[m].size(); ++i) {
                const List& s = slot.Sheets[m][i];
                j.beginObject();
                // index is the sheet's position in its material's array, the same value that
                // SheetCutInputOf receives below.
                j.key("index").integer(std::int64_t(i));
                j.key("SheetId").integer(s.SheetId);
                j.key("NC").integer(s.NC);
                j.key("X").number32(s.X);
                j.key("Y").number32(s.Y);
                j.key("UX").number32(s.UX);
                j.key("UY").number32(s.UY);
                j.key("TL").number32(s.TL);
                j.key("TT").number32(s.TT);
                j.key("TR").number32(s.TR);
                j.key("TB").number32(s.TB);
                j.key("Used").integer(s.Used);
                j.key("DetailCount").integer(s.DetailCount);
                j.key("Copies").integer(s.Copies);
                j.key("RepeatOf").integer(s.RepeatOf);
                j.key("Area").number32(s.Area);
                j.key("WasteArea").number32(s.WasteArea);
                j.key("RestArea").number32(s.RestArea);
                j.key("CutLength").number32(s.CutLength);
                j.key("Cuts").beginArray();
                for (const CutSegment& c : s.Cuts) {
                    j.beginObject();
                    j.key("x").number32(c.x);
                    j.key("y").number32(c.y);
                    j.key("w").number32(c.w);
                    j.key("h").number32(c.h);
                    j.key("CutLeft").integer(c.CutLeft);
                    j.key("CutTop").integer(c.CutTop);
                    j.key("CutRight").integer(c.CutRight);
                    j.key("CutBottom").integer(c.CutBottom);
                    j.endObject();
                }
                j.endArray();
                // The sequence is built here for each sheet from the store, the slot, the material
                // and the sheet position.
                writeCutSequence(j, BuildCutSequence(SheetCutInputOf(store, slotIndex, int(m), int(i))));
                j.endObject();
            }
        }
        j.endArray();
        j.key("details").beginArray();
        if (m < slot.Details.size()) {
            for (const Detail& d : slot.Details[m]) {
                j.beginObject();
                j.key("Id").integer(d.Id);
                j.key("NC").integer(d.NC);
                j.key("X").number32(d.X);
                j.key("Y").number32(d.Y);
                j.key("Area").number32(d.Area);
                j.key("PosX").number32(d.PosX);
                j.key("PosY").number32(d.PosY);
                j.key("SheetIndex").integer(d.SheetIndex);
                j.key("Rotation").integer(d.Rotation);
                j.key("Rotated").integer(d.Rotated);
                j.key("Placed").integer(d.Placed);
                j.endObject();
            }
        }
        j.endArray();
        j.endObject();
    }
    j.endArray();
}

void writeLayoutExtras(JsonWriter& j, const LayoutStore& store, int slotIndex) {
    const LayoutStore::Slot& slot = store.slot(slotIndex);
    j.key("rests").beginArray();
    // Rests and shapes come straight from the slot, and a slot without any gives two empty arrays.
    for (const RestM& r : slot.Rests) {
        j.beginObject();
        j.key("Area").number32(r.Area);
        j.key("X").number32(r.X);
        j.key("Y").number32(r.Y);
        j.key("W").number32(r.W);
        j.key("H").number32(r.H);
        j.key("Pieces").integer(r.Pieces);
        j.key("Number").integer(r.Number);
        j.key("SheetIndex").integer(r.SheetIndex);
        j.key("Num").integer(r.Num);
        j.key("MatIndex").integer(r.MatIndex);
        j.key("Name").string(r.Name);
        j.key("StockId").integer(r.StockId);
        j.endObject();
    }
    j.endArray();
    j.key("shapes").beginArray();
    for (const ShapeRecord& r : slot.Shapes) writeShapeRecord(j, r);
    j.endArray();
}

}  // namespace kalvex::cli
