#include "core/engine/calculate.h"

#include <cmath>
#include <cstdio>

#include "core/engine/cut_lines.h"
#include "core/engine/random.h"

namespace kalvex {

void CompleteCalculation(LayoutStore& store, bool placeBottomUp) {
    store.ShownSlot = store.NextSlot;
    if (placeBottomUp) MirrorBottomUp(store, store.ShownSlot);
    if (store.NextSlot < LayoutStore::kLastSlot) ++store.NextSlot;
}

CalculationResult CalculateJob(JobTables& tables, const Catalogue& catalogue, const Options& options,
                               LayoutStore& store, std::uint32_t seed, const std::atomic<bool>* stop) {
    CalculationResult result;
    LcgRandom random(seed);
    result.prepared = PrepareJob(tables, catalogue, options, store, random);
    if (!result.prepared.ok) return result;
    SearchControl control;
    control.stop = stop;
    control.random = &random;
    result.outcome = RunSearch(store, result.prepared.slot, result.prepared.settings, control);
    CompleteCalculation(store, options.PlaceBottomUp != 0);
    result.slot = store.ShownSlot;
    DeriveCutLines(store, store.ShownSlot, options.PlaceBottomUp != 0);
    return result;
}

namespace {

void number(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[64];
    if (v == std::floor(v) && std::fabs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%.9g", v);
    out += buf;
}

void field(std::string& out, const char* name, double v, bool comma = true) {
    if (comma) out += ',';
    out += '"';
    out += name;
    out += "\":";
    number(out, v);
}

}  // namespace

std::string LayoutToJson(const LayoutStore& store, int slotIndex) {
    const LayoutStore::Slot& slot = store.slot(slotIndex);
    std::string out = "{";
    field(out, "LayoutSawWidth", store.LayoutSawWidth, false);
    out += ",\"materials\":[";
    bool firstMaterial = true;
    for (std::size_t m = 0; m < slot.Sheets.size(); ++m) {
        const bool computed = m < slot.Computed.size() && slot.Computed[m];
        if (!computed) continue;
        if (!firstMaterial) out += ',';
        firstMaterial = false;
        out += '{';
        field(out, "MatIndex", static_cast<double>(m), false);
        field(out, "Num", m < store.MaterialNum.size() ? store.MaterialNum[m] : 0);
        out += ",\"Computed\":true";
        field(out, "MaterialKerf", m < store.MaterialKerf.size() ? store.MaterialKerf[m] : 0);
        out += ",\"sheets\":[";
        for (std::size_t i = 0; i < slot.Sheets[m].size(); ++i) {
            const List& s = slot.Sheets[m][i];
            if (i) out += ',';
            out += '{';
            field(out, "index", static_cast<double>(i), false);
            field(out, "SheetId", s.SheetId);
            field(out, "NC", s.NC);
            field(out, "X", s.X);
            field(out, "Y", s.Y);
            field(out, "UX", s.UX);
            field(out, "UY", s.UY);
            field(out, "TL", s.TL);
            field(out, "TT", s.TT);
            field(out, "TR", s.TR);
            field(out, "TB", s.TB);
            field(out, "Used", s.Used);
            field(out, "DetailCount", s.DetailCount);
            field(out, "Copies", s.Copies);
            field(out, "RepeatOf", s.RepeatOf);
            field(out, "Area", s.Area);
            field(out, "WasteArea", s.WasteArea);
            field(out, "RestArea", s.RestArea);
            field(out, "CutLength", s.CutLength);
            out += ",\"Cuts\":[";
            for (std::size_t c = 0; c < s.Cuts.size(); ++c) {
                const CutSegment& g = s.Cuts[c];
                if (c) out += ',';
                out += '{';
                field(out, "x", g.x, false);
                field(out, "y", g.y);
                field(out, "w", g.w);
                field(out, "h", g.h);
                field(out, "CutLeft", g.CutLeft);
                field(out, "CutTop", g.CutTop);
                field(out, "CutRight", g.CutRight);
                field(out, "CutBottom", g.CutBottom);
                out += '}';
            }
            out += "]}";
        }
        out += "],\"details\":[";
        static const std::vector<Detail> none;
        const std::vector<Detail>& details = m < slot.Details.size() ? slot.Details[m] : none;
        for (std::size_t i = 0; i < details.size(); ++i) {
            const Detail& d = details[i];
            if (i) out += ',';
            out += '{';
            field(out, "Id", d.Id, false);
            field(out, "NC", d.NC);
            field(out, "X", d.X);
            field(out, "Y", d.Y);
            field(out, "Area", d.Area);
            field(out, "PosX", d.PosX);
            field(out, "PosY", d.PosY);
            field(out, "SheetIndex", d.SheetIndex);
            field(out, "Rotation", d.Rotation);
            field(out, "Rotated", d.Rotated);
            field(out, "Placed", d.Placed);
            out += '}';
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

}  // namespace kalvex
