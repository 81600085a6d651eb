#include "core/engine/calculate.h"

#include <sstream>

#include "core/common/json.h"

#include "core/engine/cut_lines.h"
#include "core/engine/random.h"

namespace kalvex {

void CompleteCalculation(LayoutStore& store, bool placeBottomUp, const ShapeStore& jobShapes) {
    store.ShownSlot = store.NextSlot;
    store.Shapes(store.ShownSlot) = jobShapes;
    if (placeBottomUp) MirrorBottomUp(store, store.ShownSlot);
    if (store.NextSlot < LayoutStore::kLastSlot) ++store.NextSlot;
}

CalculationResult CalculateJob(JobTables& tables, const Catalogue& catalogue, const Options& options,
                               LayoutStore& store, std::uint32_t seed, const std::atomic<bool>* stop,
                               const ShapeStore& jobShapes) {
    CalculationResult result;
    LcgRandom random(seed);
    result.prepared = PrepareJob(tables, catalogue, options, store, random);
    if (!result.prepared.ok) return result;
    SearchControl control;
    control.stop = stop;
    control.random = &random;
    result.outcome = RunSearch(store, result.prepared.slot, result.prepared.settings, control);
    CompleteCalculation(store, options.PlaceBottomUp != 0, jobShapes);
    result.slot = store.ShownSlot;
    DeriveCutLines(store, store.ShownSlot, options.PlaceBottomUp != 0);
    return result;
}

std::string LayoutToJson(const LayoutStore& store, int slotIndex) {
    const LayoutStore::Slot& slot = store.slot(slotIndex);
    std::ostringstream text;
    JsonWriter w(text, 0);
    w.beginObject().key("LayoutSawWidth").number32(store.LayoutSawWidth).key("materials").beginArray();
    for (std::size_t m = 0; m < slot.Sheets.size(); ++m) {
        if (m >= slot.Computed.size() || !slot.Computed[m]) continue;
        w.beginObject();
        w.key("MatIndex").integer(static_cast<std::int64_t>(m));
        w.key("Num").integer(m < store.MaterialNum.size() ? store.MaterialNum[m] : 0);
        w.key("Computed").boolean(true);
        w.key("MaterialKerf").number32(m < store.MaterialKerf.size() ? store.MaterialKerf[m] : 0.0f);
        w.key("sheets").beginArray();
        for (std::size_t i = 0; i < slot.Sheets[m].size(); ++i) {
            const List& s = slot.Sheets[m][i];
            w.beginObject();
            w.key("index").integer(static_cast<std::int64_t>(i));
            w.key("SheetId").integer(s.SheetId);
            w.key("NC").integer(s.NC);
            w.key("X").number32(s.X).key("Y").number32(s.Y);
            w.key("UX").number32(s.UX).key("UY").number32(s.UY);
            w.key("TL").number32(s.TL).key("TT").number32(s.TT).key("TR").number32(s.TR).key("TB").number32(s.TB);
            w.key("Used").integer(s.Used);
            w.key("DetailCount").integer(s.DetailCount);
            w.key("Copies").integer(s.Copies);
            w.key("RepeatOf").integer(s.RepeatOf);
            w.key("Area").number32(s.Area);
            w.key("WasteArea").number32(s.WasteArea);
            w.key("RestArea").number32(s.RestArea);
            w.key("CutLength").number32(s.CutLength);
            w.key("Cuts").beginArray();
            for (const CutSegment& g : s.Cuts) {
                w.beginObject();
                w.key("x").number32(g.x).key("y").number32(g.y).key("w").number32(g.w).key("h").number32(g.h);
                w.key("CutLeft").integer(g.CutLeft).key("CutTop").integer(g.CutTop);
                w.key("CutRight").integer(g.CutRight).key("CutBottom").integer(g.CutBottom);
                w.endObject();
            }
            w.endArray().endObject();
        }
        w.endArray().key("details").beginArray();
        if (m < slot.Details.size())
            for (const Detail& d : slot.Details[m]) {
                w.beginObject();
                w.key("Id").integer(d.Id).key("NC").integer(d.NC);
                w.key("X").number32(d.X).key("Y").number32(d.Y).key("Area").number32(d.Area);
                w.key("PosX").number32(d.PosX).key("PosY").number32(d.PosY);
                w.key("SheetIndex").integer(d.SheetIndex);
                w.key("Rotation").integer(d.Rotation).key("Rotated").integer(d.Rotated).key("Placed").integer(d.Placed);
                w.endObject();
            }
        w.endArray().endObject();
    }
    w.endArray().endObject();
    return text.str();
}

}  // namespace kalvex
