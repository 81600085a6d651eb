// Layout quality on the 500 two-dimensional bin packing instances: sheets
// used per class against the best known numbers, at each calculation level,
// with rotation rule 0 and rule 1.
//
//   quality_2bp [dataset folder] [levels, default 0,1,2,3] [every k-th instance, default 1]
//               [rotation rules, default 0,1] [first instance of the k, default 0]
//
// The folder defaults to bench/data/2bp in the source tree.
// Every layout goes through the layout checker, and every sheet's cut
// sequence through the independent replay; the time is the average
// wall time per instance.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine/calculate.h"
#include "reference/layout_checker.h"
#include "reference/slot_cut_replay.h"

namespace {

using namespace kalvex;

// cls is the class number taken from path, binX and binY are the bin size, and items holds each
// item's width and height.
struct Instance {
    std::string path;  // e.g. berkey1987/Class_01.2bp_20_1
    int cls = 0;
    double binX = 0, binY = 0;
    std::vector<std::pair<double, double>> items;
};

// The first line is dropped as a header, a trailing carriage return is stripped so files with
// Windows line ends read the same, and empty lines are skipped. Cells are split on every comma
// with no quoting, and a missing file yields no rows.
std::vector<std::vector<std::string>> readCsv(const std::string& file) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(file);
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (header) {
            header = false;
            continue;
        }
        if (line.empty()) continue;
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ',')) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// The first cell is the instance path and the second its best known sheet count. Rows with fewer
// than two cells are ignored, and a repeated path keeps its last value.
std::map<std::string, int> readBest(const std::string& file) {
    std::map<std::string, int> best;
    for (const auto& row : readCsv(file))
        if (row.size() >= 2) best[row[0]] = std::atoi(row[1].c_str());
    return best;
}

// Reads PATH_bins.csv and PATH_items.csv. The bin size comes from cells 1 and 2 of the first data
// row, and each item from cells 1 and 2 of its row.
bool loadInstance(const std::string& root, const std::string& path, Instance& out) {
    const auto bins = readCsv(root + "/" + path + "_bins.csv");
    const auto items = readCsv(root + "/" + path + "_items.csv");
    if (bins.empty() || bins[0].size() < 3 || items.empty()) return false;
    out.path = path;
    const std::size_t at = path.find("Class_");
    // "Class_" is six characters long, so atoi starts at the number after it. For example,
    // "Class_01.2bp_20_1" yields 1. A path without "Class_" gets class 0.
    out.cls = at == std::string::npos ? 0 : std::atoi(path.c_str() + at + 6);
    out.binX = std::atof(bins[0][1].c_str());
    out.binY = std::atof(bins[0][2].c_str());
    for (const auto& row : items)
        if (row.size() >= 3) out.items.emplace_back(std::atof(row[1].c_str()), std::atof(row[2].c_str()));
    return true;
}

// The count is shared by every run in the program, and main exits with 2 when it is nonzero.
int checkFaults = 0;

// Sheets used by the layout of one instance.
int sheetsUsed(const Instance& instance, int level, int rule) {
    Catalogue catalogue{{1, "Board", 0.0}};
    JobTables tables;
    SheetRow sheet;
    sheet.Name = "Board";
    sheet.Num = 1;
    sheet.X = instance.binX;
    sheet.Y = instance.binY;
    // The stock holds as many sheets as there are items, so even one item per sheet cannot run
    // out.
    sheet.Q = static_cast<std::int32_t>(instance.items.size());
    tables.rxM.append(sheet);
    for (const auto& [x, y] : instance.items) {
        DetailRow d;
        d.Name = "Board";
        d.Num = 1;
        d.X = x;
        d.Y = y;
        d.Q = 1;
        d.Rotation = rule;
        tables.rxD.append(d);
    }
    Options options;
    options.CalcLevel = level;
    // Both are set to zero rather than left at their defaults.
    options.InitialCuts = 0;
    options.MinRest = 0;
    LayoutStore store;
    // The fixed seed 2024 makes every run of an instance reproducible.
    const CalculationResult result = CalculateJob(tables, catalogue, options, store, 2024);
    // A refused job returns -1, which main counts as a failure at that level.
    if (!result.prepared.ok) return -1;
    const checker::Report check = checker::checkSlot(store, result.slot);
    if (!check.ok()) {
        ++checkFaults;
        std::fprintf(stderr, "%s level %d rule %d:\n%s", instance.path.c_str(), level, rule, check.text().c_str());
    }
    const replay::Result cuts = replay::replaySlot(store, result.slot);
    if (!cuts.ok()) {
        ++checkFaults;
        std::fprintf(stderr, "%s level %d rule %d, cut sequence:\n%s", instance.path.c_str(), level, rule,
                     cuts.text().c_str());
    }
    // A sheet is used when details lie on it (its own layout or a repeat);
    // sheets left over are marked Used as repeats of an empty layout.
    std::vector<char> holds(store.slot(result.slot).Sheets[0].size(), 0);
    // A sheet counts once however many details lie on it. Any unplaced detail makes the whole
    // instance a failure, returned as -1.
    int unplaced = 0;
    for (const Detail& d : store.slot(result.slot).Details[0]) {
        if (d.Placed) holds[static_cast<std::size_t>(d.SheetIndex)] = 1;
        else ++unplaced;
    }
    int used = 0;
    for (char h : holds) used += h;
    // For example, 20 placed details spread over sheet indexes 0, 1 and 2 give 3.
    return unplaced ? -1 : used;
}

}  // namespace

int main(int argc, char** argv) {
    // Without an argument, the folder is built from KALVEX_SOURCE_DIR, fixed when the program is
    // compiled.
    std::string root = argc > 1 ? argv[1] : std::string(KALVEX_SOURCE_DIR) + "/bench/data/2bp";
    std::vector<int> levels;
    {
        std::stringstream list(argc > 2 ? argv[2] : "0,1,2,3");
        std::string item;
        while (std::getline(list, item, ',')) levels.push_back(std::atoi(item.c_str()));
    }
    // The stride is at least 1. The offset is taken modulo the stride, so offset 5 with stride 3
    // picks the instances whose position k gives k % 3 == 2.
    const int stride = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    const std::string rules = argc > 4 ? argv[4] : "0,1";
    const int offset = argc > 5 ? std::atoi(argv[5]) : 0;
    // Both tables must load. Rule 0 is scored against the oriented one and rule 1 against the
    // rotation one.
    const auto oriented = readBest(root + "/data_bin_packing_oriented.csv");
    const auto rotation = readBest(root + "/data_bin_packing_rotation.csv");
    if (oriented.empty() || rotation.empty()) {
        std::fprintf(stderr, "no best-known tables under %s\n", root.c_str());
        return 1;
    }
    std::vector<Instance> instances;
    int k = 0;
    // Instances come from the oriented table's paths in the map's sorted order. Those whose files
    // fail to load are dropped without a message.
    for (const auto& [path, best] : oriented) {
        Instance instance;
        if (k++ % stride == offset % stride && loadInstance(root, path, instance)) instances.push_back(std::move(instance));
    }
    std::printf("%zu instances from %s\n\n", instances.size(), root.c_str());
    const std::size_t L = levels.size();

    for (int rule = 0; rule <= 1; ++rule) {
        // A rule runs when its digit appears anywhere in the rules text, so "0,1" runs both.
        if (rules.find(static_cast<char>('0' + rule)) == std::string::npos) continue;
        const auto& best = rule == 0 ? oriented : rotation;
        std::printf("Rotation rule %d (best known: %s)\n", rule, rule == 0 ? "without rotation" : "with rotation");
        std::printf("%-6s %6s", "class", "best");
        for (int level : levels) std::printf("   level %d  ratio  wall/i   cpu/i", level);
        std::printf("\n");
        std::map<int, int> bestPerClass, countPerClass;
        std::map<int, std::vector<int>> usedPerClass;
        std::map<int, std::vector<double>> secondsPerClass, cpuPerClass;
        std::map<int, int> failed;
        for (const Instance& instance : instances) {
            // at() throws when the rotation table lacks a path listed in the oriented table.
            bestPerClass[instance.cls] += best.at(instance.path);
            ++countPerClass[instance.cls];
            auto& used = usedPerClass[instance.cls];
            auto& seconds = secondsPerClass[instance.cls];
            auto& cpu = cpuPerClass[instance.cls];
            // The resizes only take effect on the first instance of a class, filling that class's
            // sums with zeros.
            used.resize(L, 0);
            seconds.resize(L, 0.0);
            cpu.resize(L, 0.0);
            for (std::size_t l = 0; l < L; ++l) {
                const auto t0 = std::chrono::steady_clock::now();
                const std::clock_t c0 = std::clock();
                const int n = sheetsUsed(instance, levels[l], rule);
                seconds[l] += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                cpu[l] += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
                // A failed instance adds nothing to used, but its best count and instance count
                // still go into the class totals, which lowers the ratio.
                if (n < 0) ++failed[levels[l]];
                else used[l] += n;
            }
        }
        int totalBest = 0, totalCount = 0;
        std::vector<int> total(L, 0);
        std::vector<double> totalSeconds(L, 0.0), totalCpu(L, 0.0);
        for (const auto& [cls, b] : bestPerClass) {
            totalBest += b;
            totalCount += countPerClass[cls];
            std::printf("%-6d %6d", cls, b);
            for (std::size_t l = 0; l < L; ++l) {
                const int u = usedPerClass[cls][l];
                total[l] += u;
                totalSeconds[l] += secondsPerClass[cls][l];
                totalCpu[l] += cpuPerClass[cls][l];
                // The ratio is sheets used over best known, so 1.000 matches the best. Wall and
                // processor times are averaged per instance of the class.
                std::printf("   %7d  %5.3f  %6.3f  %6.3f", u, static_cast<double>(u) / b,
                            secondsPerClass[cls][l] / countPerClass[cls], cpuPerClass[cls][l] / countPerClass[cls]);
            }
            std::printf("\n");
        }
        std::printf("%-6s %6d", "all", totalBest);
        // The all row sums every class, and its times are averaged over all instances.
        for (std::size_t l = 0; l < L; ++l)
            std::printf("   %7d  %5.3f  %6.3f  %6.3f", total[l], static_cast<double>(total[l]) / totalBest,
                        totalSeconds[l] / totalCount, totalCpu[l] / totalCount);
        std::printf("\n");
        for (const auto& [level, n] : failed) std::printf("level %d: %d instances with details left unplaced\n", level, n);
        std::printf("\n");
        std::fflush(stdout);
    }
    if (checkFaults) std::printf("%d layouts failed the layout checker\n", checkFaults);
    // The exit code is 2 when any layout failed the checker or the replay, and 0 otherwise.
    return checkFaults ? 2 : 0;
}
