// What a background save of the session costs for a job of 10,000 detail
// rows laid out as 10,000 placed details: the part on the window's thread
// (encoding into memory, and the layout check of every autosave tick) and
// the part on the worker (writing and flushing five files).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "core/editing/layout_editor.h"
#include "core/state/session_state.h"

using namespace kalvex;

namespace {

constexpr int kRows = 10000;

Catalogue catalogue() { return {{1, "Chipboard 16 mm white", 4.4}}; }

JobTables bigJob() {
    JobTables t;
    SheetRow s;
    s.NC = 1;
    s.Num = 1;
    s.Name = "Chipboard 16 mm white";
    s.X = 2800;
    s.Y = 2070;
    s.Q = 400;
    t.rxM.append(s);
    for (int i = 0; i < kRows; ++i) {
        DetailRow d;
        d.NC = i + 1;
        d.Num = 1;
        d.Name = s.Name;
        d.X = 300 + i % 500;
        d.Y = 405;
        d.Q = 1;
        d.Note = "Cabinet " + std::to_string(i % 40);
        d.NameEL = d.NameET = d.NameER = d.NameEB = "-";
        t.rxD.append(d);
    }
    return t;
}

LayoutStore bigLayout() {
    LayoutStore store;
    store.SheetCount = {400};
    store.DetailCount = {kRows};
    store.MaterialKerf = {4.4f};
    store.MaterialNum = {1};
    auto& s = store.slot(0);
    s.Computed = {1};
    List sheet;
    sheet.X = 2800;
    sheet.Y = 2070;
    sheet.Used = 1;
    sheet.Copies = 1;
    sheet.RepeatOf = -1;
    sheet.DetailCount = 25;
    s.Sheets = {std::vector<List>(400, sheet)};
    s.Details.resize(1);
    for (int i = 0; i < kRows; ++i) {
        Detail d;
        d.Id = i;
        d.NC = std::uint16_t(1 + i);
        d.X = 550;
        d.Y = 405;
        d.Placed = 1;
        d.SheetIndex = i / 25;
        d.PosX = float((i % 5) * 550);
        d.PosY = float((i / 5 % 5) * 405);
        d.NameEL = d.NameET = d.NameER = d.NameEB = "-";
        s.Details[0].push_back(d);
    }
    return store;
}

// Encoding (on the worker, after the copy; at close on the window's thread).
void BM_SessionSnapshot(benchmark::State& state) {
    const JobTables job = bigJob();
    const LayoutStore store = bigLayout();
    const Catalogue cat = catalogue();
    for (auto _ : state) {
        SessionSnapshot snapshot;
        takeSessionSnapshot(job, {}, 1, ShownLayout{&store, 0, "Header", "12:00:00"}, cat, snapshot);
        benchmark::DoNotOptimize(snapshot.tables.data());
        state.counters["MB"] = double(snapshot.tables.size() + snapshot.layout.size()) / 1e6;
    }
}
BENCHMARK(BM_SessionSnapshot)->Unit(benchmark::kMillisecond);

// What the window's thread does for a background save: a copy.
void BM_SessionCopy(benchmark::State& state) {
    const JobTables job = bigJob();
    const LayoutStore store = bigLayout();
    const Catalogue cat = catalogue();
    for (auto _ : state) {
        auto copy = copySession(job, {}, 1, ShownLayout{&store, 0, "Header", "12:00:00"}, cat);
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_SessionCopy)->Unit(benchmark::kMillisecond);

// The layout check each autosave tick makes while a layout is shown.
void BM_LayoutFingerprint(benchmark::State& state) {
    const LayoutStore store = bigLayout();
    for (auto _ : state) benchmark::DoNotOptimize(SlotFingerprint(store.slot(0)));
}
BENCHMARK(BM_LayoutFingerprint)->Unit(benchmark::kMillisecond);

// Writing on the worker: five files through the pair writer, flushed.
void BM_SessionWrite(benchmark::State& state) {
    const LayoutStore store = bigLayout();
    SessionSnapshot snapshot;
    takeSessionSnapshot(bigJob(), {}, 1, ShownLayout{&store, 0, "Header", "12:00:00"}, catalogue(), snapshot);
    std::random_device rd;
    const auto folder = std::filesystem::temp_directory_path() / ("kalvex_state_bench_" + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    const SessionFiles files = sessionFilesIn(folder.string());
    for (auto _ : state) {
        std::string error;
        if (!writeSessionSnapshot(files, snapshot, &error)) state.SkipWithError(error.c_str());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SessionWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
