// What a parts list of 100,000 detail rows costs: the CSV or XLSX read into
// cells, and the cells converted into table rows.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "core/files/parts_columns.h"
#include "core/files/parts_export.h"
#include "core/files/parts_grid.h"
#include "core/files/parts_import.h"

using namespace kalvex;

namespace {

// kRows is both the size of the written job and the item count reported per iteration.
constexpr int kRows = 100000;

Catalogue catalogue() { return {{1, "Chipboard 16 mm white", 4.4}, {3, "MDF 19 mm", 4}}; }

// Each row has its own NC from 1 to 100,000. X carries a half millimetre, so it runs from 100.5 to
// 2099.5. Rotation cycles through 0, 1 and 2, and Zakaz changes every 100 rows.
JobTables bigJob() {
    JobTables t;
    for (int i = 0; i < kRows; ++i) {
        DetailRow d;
        d.NC = i + 1;
        d.Num = 3;
        d.Name = "MDF 19 mm";
        d.X = 100 + i % 2000 + 0.5;
        d.Y = 50 + i % 700;
        d.Q = 1 + i % 5;
        d.Rotation = i % 3;
        d.NameEL = d.NameET = d.NameER = d.NameEB = "-";
        d.Zakaz = "K" + std::to_string(i / 100);
        d.Note = "Part " + std::to_string(i);
        t.rxD.append(d);
    }
    return t;
}

// The job written once as FILE.<ext> in the temporary folder.
std::string listFile(const char* ext) {
    // A random number in the name keeps two runs at once from sharing one file.
    static std::random_device rd;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kalvex_parts_bench_" + std::to_string(rd()) + ext)).string();
    MessageTable table;
    table.setLanguage(LangRussian);
    std::string error;
    // A failed write throws out of the benchmark function with the writer's error text.
    if (!writePartsFile(path, bigJob(), table, &error)) throw std::runtime_error(error);
    return path;
}

// The file is written once before the loop, so only reading, column recognition and conversion are
// timed.
void readAndConvert(benchmark::State& state, const char* ext) {
    const std::string path = listFile(ext);
    const Options options = processStartOptions();
    for (auto _ : state) {
        const PartsGridResult g = readPartsFile(path, {}, {});
        if (!g.ok) state.SkipWithError(g.problem.c_str());
        const PartsColumnsResult cols = recogniseColumns(g.grid);
        PartsImportSettings s;
        s.decimals = 1;
        const PartsConversion c =
            convertPartsList(g.grid, cols.columns, s, catalogue(), {}, options, {}, JobEditState{});
        benchmark::DoNotOptimize(c.details.size());
    }
    std::filesystem::remove(path);
    // Setting items processed makes the report show rows per second.
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The two benchmarks differ only in the file extension passed down.
void BM_PartsCsv100k(benchmark::State& state) { readAndConvert(state, ".csv"); }
void BM_PartsXlsx100k(benchmark::State& state) { readAndConvert(state, ".xlsx"); }

}  // namespace

BENCHMARK(BM_PartsCsv100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartsXlsx100k)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
