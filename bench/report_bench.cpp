// The cut report of a large layout: 200 sheets holding 5,000 details, built
// in the three styles and written to PDF. Prints the times, the file size
// and the peak memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "core/app/options.h"
#include "core/reports/cut_report.h"
#include "platform/reports/report_render.h"

using namespace kalvex;
using namespace kalvex::report;

namespace {

// 200 sheets of 2800 x 2070, each with 25 details in a 5 x 5 grid.
LayoutStore bigLayout() {
    LayoutStore store;
    // One material group: all 200 sheets go into Sheets[0] and all 5,000 details into Details[0].
    auto& s = store.slot(0);
    s.Sheets.resize(1);
    s.Details.resize(1);
    s.Computed = {1};
    store.MaterialKerf = {4};
    int id = 0;
    for (int i = 0; i < 200; ++i) {
        List l;
        l.X = 2800;
        l.Y = 2070;
        l.NC = 1;
        l.Used = 1;
        l.DetailCount = 25;
        l.Copies = 1;
        l.TL = l.TT = l.TR = l.TB = 10;
        // 2800 × 2070 = 5,796,000; the waste is a twentieth of that, 289,800.
        l.Area = l.X * l.Y;
        l.WasteArea = l.Area / 20;
        // Four cuts at x = 10, 564, 1118 and 1672: the 554 step is a detail's 550 plus the kerf of
        // 4.
        for (int k = 0; k < 4; ++k) l.Cuts.push_back({float(10 + k * 554), 10, 0, 2050, 1, 0, 0, 0});
        s.Sheets[0].push_back(l);
        for (int k = 0; k < 25; ++k) {
            Detail d;
            d.Id = id++;
            // NC cycles through 1..300, so the 5,000 details share 300 numbers; sheet 12, detail 0
            // gives (300 % 300) + 1 = 1.
            d.NC = std::uint16_t(1 + (i * 25 + k) % 300);
            d.X = 550;
            d.Y = 405;
            // Column k % 5 and row k / 5, at a pitch of 554 across and 409 (405 + 4) down; k = 7
            // sits at (1118, 419).
            d.PosX = float(10 + (k % 5) * 554);
            d.PosY = float(10 + (k / 5) * 409);
            d.SheetIndex = i;
            d.Placed = 1;
            d.Note = "Door " + std::to_string(d.NC);
            d.EL = d.ET = 1;
            d.NameEL = "PVC 2 mm";
            d.NameET = "PVC 0.4 mm";
            s.Details[0].push_back(d);
        }
    }
    return store;
}

const LayoutStore& layout() {
    // Built on the first call only, so later iterations and benchmarks reuse it without paying for
    // the build.
    static const LayoutStore store = bigLayout();
    return store;
}

Report build(int style) {
    Options o = defaultOptions("");
    o.PrintStyle = style;
    MessageTable table;
    CutReportInput in;
    in.store = &layout();
    in.options = &o;
    in.materialNames = {"Chipboard 16 mm white"};
    in.legend = BuildTapeLegend(layout(), 0);
    in.showCutLines = true;
    const QtTextMeasurer m;
    return BuildCutReport(in, table, m, PrintSettings{});
}

void BM_BuildCutReport(benchmark::State& state) {
    const int style = int(state.range(0));
    std::size_t pages = 0;
    for (auto _ : state) {
        const Report r = build(style);
        // Keeps the last iteration's page count for the counter below.
        pages = r.pages.size();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = double(pages);
}

void BM_CutReportToPdf(benchmark::State& state) {
    const int style = int(state.range(0));
    const QString path = QDir::temp().filePath(QStringLiteral("kx3_report_bench.pdf"));
    for (auto _ : state) {
        const Report r = build(style);
        if (!WritePdf(r, path)) state.SkipWithError("PDF not written");
    }
    // The size is that of the file left by the last iteration, read before the file is removed.
    state.counters["pdf_MB"] = double(QFileInfo(path).size()) / 1e6;
    QFile::remove(path);
}

}  // namespace

BENCHMARK(BM_BuildCutReport)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
// PDF runs are fixed at two iterations.
BENCHMARK(BM_CutReportToPdf)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    // Chooses the offscreen platform only when none is set, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MB; it is the peak over the
    // whole process, across every benchmark run.
    std::printf("peak resident memory: %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
