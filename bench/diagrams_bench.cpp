// Rebuilding the diagram page of big layouts: 500 and 4,000 sheets of 22
// details each (the largest job measured had 4,508 sheets). Every rebuild
// (zoom, history switch, View All, end of a calculation) runs on the
// window's thread, so its time, painting included, is how long the window
// stays frozen. Also prints the longest block seen by a timer on that
// thread while the actions run.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "core/diagrams/history.h"
#include "ui/pages/diagrams_page.h"

using namespace kalvex;

namespace {

constexpr int kPerSheet = 22;

// `sheets` sheets of 2800 x 2070 in slots 0 and 1, each with 22 details of
// 250 x 1000 in two rows.
void fill(LayoutStore& store, int sheets) {
    for (int slotIndex : {0, 1}) {
        auto& s = store.slot(slotIndex);
        s = LayoutStore::Slot{};
        s.Sheets.resize(1);
        s.Details.resize(1);
        s.Computed = {1};
        s.Materials = {{7, "Board white", 4}};
        int id = 0;
        for (int i = 0; i < sheets; ++i) {
            List l;
            l.X = 2800;
            l.Y = 2070;
            l.UX = 2780;
            l.UY = 2050;
            l.SheetId = i;
            l.NC = std::uint16_t(1 + i % 40);
            l.Num = 7;
            l.Used = 1;
            l.DetailCount = kPerSheet;
            l.Copies = 1;
            l.RepeatOf = -1;
            l.TL = l.TT = l.TR = l.TB = 10;
            l.Area = l.X * l.Y;
            l.WasteArea = l.Area / 20;
            s.Sheets[0].push_back(l);
            for (int k = 0; k < kPerSheet; ++k) {
                Detail d;
                d.Id = id++;
                d.Num = 7;
                d.NC = std::uint16_t(1 + (i * kPerSheet + k) % 5000);
                d.X = 250;
                d.Y = 1000;
                d.PosX = float(10 + (k % 11) * 254);
                d.PosY = float(10 + (k / 11) * 1004);
                d.SheetIndex = i;
                d.Placed = 1;
                d.Area = d.X * d.Y;
                d.Note = "Cabinet side panel " + std::to_string(d.NC);
                d.Zakaz = "Order 2026-" + std::to_string(i % 97);
                s.Details[0].push_back(d);
            }
        }
    }
    store.SheetCount = {sheets};
    store.DetailCount = {sheets * kPerSheet};
    store.MaterialKerf = {4};
    store.MaterialNum = {7};
    store.NextSlot = 2;
    store.ShownSlot = 0;
}

struct Page {
    LayoutStore store;
    Catalogue catalogue{{7, "Board white", 4}};
    Options options;
    DiagramsPage page;

    explicit Page(int sheets) {
        fill(store, sheets);
        QPixmap texture(16, 16);
        texture.fill(QColor(230, 225, 210));
        page.setStore(&store);
        page.setCatalogue(&catalogue);
        page.setOptions(&options);
        page.setTextures({texture});
        page.setDetailRowCount([] { return 5000; });
        page.resize(1500, 900);
        page.show();
        QApplication::processEvents();
    }

    // What the window does for each action, painting included.
    void act(int action) {
        switch (action) {
            case 0: page.RebuildDiagrams(1.0f); break;                       // end of a calculation
            case 1: page.RebuildDiagrams(1.5f); page.RebuildDiagrams(1.0f); break;  // zoom in and out
            case 2:                                                           // history switch
                page.pickHistoryItem(1);
                page.pickHistoryItem(0);
                break;
            case 3:                                                           // View All
                page.showAllSheets();
                break;
        }
        QApplication::processEvents();
    }
};

void BM_Rebuild(benchmark::State& state) {
    Page p(int(state.range(0)));
    p.page.onCalculationCompleted(0);
    p.page.onCalculationCompleted(1);
    const int action = int(state.range(1));
    for (auto _ : state) p.act(action);
    state.counters["diagrams"] = double(p.page.diagrams().size());
}

// The longest time between two firings of a 10 ms timer on the window's
// thread while every action runs once: the longest freeze a user sees.
void BM_LongestBlock(benchmark::State& state) {
    Page p(int(state.range(0)));
    p.page.onCalculationCompleted(0);
    p.page.onCalculationCompleted(1);
    for (auto _ : state) {
        qint64 longest = 0;
        QElapsedTimer since;
        since.start();
        QTimer probe;
        probe.setInterval(10);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longest = std::max(longest, since.restart());
        });
        probe.start();
        for (int action = 0; action < 4; ++action) {
            p.act(action);
            QApplication::processEvents();
            longest = std::max(longest, since.restart());
        }
        // Scrolling a page at a time makes the diagrams coming into view.
        double longestScroll = 0;
        QScrollBar* bar = p.page.diagramBox()->verticalScrollBar();
        for (int step = 0; step < 40 && bar->value() < bar->maximum(); ++step) {
            QElapsedTimer clock;
            clock.start();
            bar->setValue(bar->value() + bar->pageStep());
            QApplication::processEvents();
            longestScroll = std::max(longestScroll, double(clock.nsecsElapsed()) / 1e6);
        }
        probe.stop();
        state.counters["longest_ms"] = double(longest);
        state.counters["longest_scroll_ms"] = double(longestScroll);
        state.counters["diagrams_after_scroll"] = double(p.page.diagrams().size());
    }
}

}  // namespace

BENCHMARK(BM_Rebuild)
    ->ArgsProduct({{500, 4000}, {0, 1, 2, 3}})
    ->ArgNames({"sheets", "action"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_LongestBlock)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
