#pragma once
// Generated jobs for the engine's differential test and benchmarks: a store
// slot filled the way job preparation fills it, from a seeded description.

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/engine/store.h"

namespace kalvex::testjobs {

struct JobShape {
    std::uint32_t seed = 1;
    int materials = 1;
    int detailInstances = 50;  // about this many instances per job
    int sheetRows = 2;         // per material
    int rotationRule = -1;     // -1 mixed, else 0, 1 or 2 for every detail
    float kerf = 4;
    float trim = 0;            // the same trim on every side when not 0
    float gap = 0;             // added twice to the working size of some details
    bool integerSizes = true;
    bool equalAreas = false;  // shapes of a few equal areas: ties everywhere
    int lastRowSheets = 0;    // when not 0, the last sheet row's quantity (large jobs on few sheets)
    int kindsPerMaterial = 0; // when not 0, about this many detail rows per material
};

// Fills slot 0 of `store` and returns the number of detail rows (kinds).
inline int MakeJob(LayoutStore& store, const JobShape& shape) {
    std::mt19937 rng(shape.seed);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto size = [&](float lo, float hi) {
        float v = uniform(lo, hi);
        return shape.integerSizes ? std::round(v) : std::round(v * 10) / 10;
    };

    const int M = shape.materials;
    LayoutStore::Slot& slot = store.slot(0);
    slot = LayoutStore::Slot{};
    slot.Sheets.assign(M, {});
    slot.Details.assign(M, {});
    slot.Computed.assign(M, 1);
    store.SheetCount.assign(M, 0);
    store.DetailCount.assign(M, 0);
    store.MaterialKerf.assign(M, shape.kerf);
    store.MaterialNum.assign(M, 0);

    std::int32_t sheetId = 0, detailId = 0;
    std::uint16_t sheetNC = 0, detailNC = 0;
    const int perMaterial = std::max(1, shape.detailInstances / M);
    for (int m = 0; m < M; ++m) {
        store.MaterialNum[m] = 100 + m;
        const float X = size(1200, 3000), Y = size(800, 2100);
        // Details first, so the sheet quantity can cover them.
        double detailArea = 0;
        int made = 0;
        while (made < perMaterial) {
            ++detailNC;
            const int most = shape.kindsPerMaterial > 0 ? std::max(1, 2 * perMaterial / shape.kindsPerMaterial - 1)
                                                        : std::max(1, perMaterial / 6);
            int q = std::min(perMaterial - made, pick(1, most));
            float dx = size(40, X * 0.6f), dy = size(40, Y * 0.6f);
            if (shape.equalAreas) {
                static const float shapes[][2] = {{400, 100}, {100, 400}, {200, 200}, {250, 160}, {160, 250},
                                                  {800, 50},  {300, 300}, {450, 200}, {200, 450}, {600, 150}};
                const int k = pick(0, 9);
                dx = shapes[k][0];
                dy = shapes[k][1];
            }
            const int rule = shape.rotationRule >= 0 ? shape.rotationRule : pick(0, 2);
            const bool setZ = shape.gap > 0 && pick(0, 1) == 1;
            for (int k = 0; k < q; ++k) {
                Detail d;
                d.X = setZ ? dx + 2 * shape.gap : dx;
                d.Y = setZ ? dy + 2 * shape.gap : dy;
                d.Area = dx * dy;
                d.Id = detailId++;
                d.Num = 100 + m;
                d.MatIndex = m;
                d.NC = detailNC;
                d.Rotation = static_cast<std::uint8_t>(rule);
                d.SetZ = setZ;
                slot.Details[m].push_back(d);
                detailArea += d.Area;
            }
            made += q;
        }
        const int sheetsNeeded = static_cast<int>(detailArea / (double(X) * Y) * 1.6) + 2;
        for (int r = 0; r < shape.sheetRows; ++r) {
            ++sheetNC;
            const int q = r + 1 == shape.sheetRows ? (shape.lastRowSheets > 0 ? shape.lastRowSheets : sheetsNeeded)
                                                   : pick(1, 2);
            const float sx = r == 0 ? X : size(1000, 3000), sy = r == 0 ? Y : size(700, 2100);
            for (int k = 0; k < q; ++k) {
                List s;
                s.X = sx;
                s.Y = sy;
                s.TL = s.TT = s.TR = s.TB = shape.trim;
                s.UX = sx - 2 * shape.trim;
                s.UY = sy - 2 * shape.trim;
                s.SheetId = sheetId++;
                s.NC = sheetNC;
                s.Num = 100 + m;
                s.MatIndex = m;
                s.Area = sx * sy;
                s.WasteArea = s.Area;
                s.Pr = 'L';
                slot.Sheets[m].push_back(s);
            }
        }
        store.SheetCount[m] = static_cast<std::int32_t>(slot.Sheets[m].size());
        store.DetailCount[m] = static_cast<std::int32_t>(slot.Details[m].size());
    }
    return detailNC;
}

}  // namespace kalvex::testjobs
