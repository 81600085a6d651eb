// Labels of 10,000 placed details (278 pages): built, and written to PDF,
// with and without barcodes. Prints the times, the file size and the peak
// memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "core/app/options.h"
#include "core/reports/labels_report.h"
#include "platform/reports/report_render.h"
#include "platform/reports/zint_barcode.h"

using namespace kalvex;
using namespace kalvex::report;

namespace {

// 400 identical sheets of 2800 × 2070 hold 25 details each. SheetIndex = i / 25 spreads the 10,000
// details over sheets 0 to 399, and NC repeats from 1 to 300.
LayoutStore manyDetails() {
    LayoutStore store;
    auto& s = store.slot(0);
    s.Computed = {1};
    List sheet;
    sheet.X = 2800;
    sheet.Y = 2070;
    sheet.Used = 1;
    sheet.DetailCount = 25;
    s.Sheets = {std::vector<List>(400, sheet)};
    s.Details.resize(1);
    for (int i = 0; i < 10000; ++i) {
        Detail d;
        d.Id = i;
        d.NC = std::uint16_t(1 + i % 300);
        d.X = 550;
        d.Y = 405;
        d.Placed = 1;
        d.SheetIndex = i / 25;
        d.Zakaz = "K-2026-014";
        d.Note = "Door " + std::to_string(d.NC);
        s.Details[0].push_back(d);
    }
    return store;
}

// The function-static store is built on the first call, which falls inside the first timed
// iteration. Every later call reuses it.
const LayoutStore& layout() {
    static const LayoutStore store = manyDetails();
    return store;
}

// The encoder is a single static shared by all builds. Barcodes are attached only when asked for;
// otherwise in.barcodes keeps its default.
Report build(bool barcodes) {
    static const ZintBarcodeEncoder zint;
    Options o = defaultOptions("");
    MessageTable table;
    LabelsInput in;
    in.store = &layout();
    in.options = &o;
    in.materialNames = {"Chipboard 16 mm white"};
    if (barcodes) in.barcodes = &zint;
    const QtTextMeasurer m;
    return BuildLabels(in, table, m, PrintSettings{});
}

void BM_BuildLabels(benchmark::State& state) {
    std::size_t pages = 0;
    for (auto _ : state) {
        const Report r = build(state.range(0) != 0);
        pages = r.pages.size();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = double(pages);
}

void BM_LabelsToPdf(benchmark::State& state) {
    // A fixed file name in the temporary folder is overwritten on each iteration. Its size is read
    // after the loop, then the file is removed.
    const QString path = QDir::temp().filePath(QStringLiteral("kx3_labels_bench.pdf"));
    for (auto _ : state) {
        const Report r = build(state.range(0) != 0);
        if (!WritePdf(r, path)) state.SkipWithError("PDF not written");
    }
    state.counters["pdf_MB"] = double(QFileInfo(path).size()) / 1e6;
    QFile::remove(path);
}

}  // namespace

BENCHMARK(BM_BuildLabels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelsToPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    // The offscreen platform is chosen only when none is set, so the benchmarks run without a
    // display. The QGuiApplication is created before any benchmark starts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // ru_maxrss is the peak for the whole process across all benchmarks, in kilobytes on Linux;
    // dividing by 1024 prints megabytes.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
