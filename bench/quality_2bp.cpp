// Layout quality on the 500 two-dimensional bin packing instances: sheets
// used per class against the best known numbers, at each calculation level,
// with rotation rule 0 and rule 1.
//
//   quality_2bp [dataset folder] [highest level, default 2]
//
// The folder defaults to ../shared/datasets/2bp beside the source tree.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine/calculate.h"

namespace {

using namespace kalvex;

struct Instance {
    std::string path;  // e.g. berkey1987/Class_01.2bp_20_1
    int cls = 0;
    double binX = 0, binY = 0;
    std::vector<std::pair<double, double>> items;
};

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

std::map<std::string, int> readBest(const std::string& file) {
    std::map<std::string, int> best;
    for (const auto& row : readCsv(file))
        if (row.size() >= 2) best[row[0]] = std::atoi(row[1].c_str());
    return best;
}

bool loadInstance(const std::string& root, const std::string& path, Instance& out) {
    const auto bins = readCsv(root + "/" + path + "_bins.csv");
    const auto items = readCsv(root + "/" + path + "_items.csv");
    if (bins.empty() || bins[0].size() < 3 || items.empty()) return false;
    out.path = path;
    const std::size_t at = path.find("Class_");
    out.cls = at == std::string::npos ? 0 : std::atoi(path.c_str() + at + 6);
    out.binX = std::atof(bins[0][1].c_str());
    out.binY = std::atof(bins[0][2].c_str());
    for (const auto& row : items)
        if (row.size() >= 3) out.items.emplace_back(std::atof(row[1].c_str()), std::atof(row[2].c_str()));
    return true;
}

// Sheets used by the layout of one instance.
int sheetsUsed(const Instance& instance, int level, int rule) {
    Catalogue catalogue{{1, "Board", 0.0}};
    JobTables tables;
    SheetRow sheet;
    sheet.Name = "Board";
    sheet.Num = 1;
    sheet.X = instance.binX;
    sheet.Y = instance.binY;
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
    options.InitialCuts = 0;
    options.MinRest = 0;
    LayoutStore store;
    const CalculationResult result = CalculateJob(tables, catalogue, options, store, 2024);
    if (!result.prepared.ok) return -1;
    // A sheet is used when details lie on it (its own layout or a repeat);
    // sheets left over are marked Used as repeats of an empty layout.
    std::vector<char> holds(store.slot(result.slot).Sheets[0].size(), 0);
    int unplaced = 0;
    for (const Detail& d : store.slot(result.slot).Details[0]) {
        if (d.Placed) holds[static_cast<std::size_t>(d.SheetIndex)] = 1;
        else ++unplaced;
    }
    int used = 0;
    for (char h : holds) used += h;
    return unplaced ? -1 : used;
}

}  // namespace

int main(int argc, char** argv) {
    std::string root = argc > 1 ? argv[1] : std::string(KALVEX_SOURCE_DIR) + "/../shared/datasets/2bp";
    const int maxLevel = argc > 2 ? std::atoi(argv[2]) : 2;
    const auto oriented = readBest(root + "/data_bin_packing_oriented.csv");
    const auto rotation = readBest(root + "/data_bin_packing_rotation.csv");
    if (oriented.empty() || rotation.empty()) {
        std::fprintf(stderr, "no best-known tables under %s\n", root.c_str());
        return 1;
    }
    std::vector<Instance> instances;
    for (const auto& [path, best] : oriented) {
        Instance instance;
        if (loadInstance(root, path, instance)) instances.push_back(std::move(instance));
    }
    std::printf("%zu instances from %s\n\n", instances.size(), root.c_str());

    for (int rule = 0; rule <= 1; ++rule) {
        const auto& best = rule == 0 ? oriented : rotation;
        std::printf("Rotation rule %d (best known: %s)\n", rule, rule == 0 ? "without rotation" : "with rotation");
        std::printf("%-6s %6s", "class", "best");
        for (int level = 0; level <= maxLevel; ++level) std::printf("   level %d  ratio", level);
        std::printf("\n");
        std::map<int, int> bestPerClass;
        std::map<int, std::vector<int>> usedPerClass;
        std::map<int, int> failed;
        for (const Instance& instance : instances) {
            bestPerClass[instance.cls] += best.at(instance.path);
            auto& used = usedPerClass[instance.cls];
            used.resize(static_cast<std::size_t>(maxLevel + 1), 0);
            for (int level = 0; level <= maxLevel; ++level) {
                const int n = sheetsUsed(instance, level, rule);
                if (n < 0) ++failed[level];
                else used[static_cast<std::size_t>(level)] += n;
            }
        }
        int totalBest = 0;
        std::vector<int> total(static_cast<std::size_t>(maxLevel + 1), 0);
        for (const auto& [cls, b] : bestPerClass) {
            totalBest += b;
            std::printf("%-6d %6d", cls, b);
            for (int level = 0; level <= maxLevel; ++level) {
                const int u = usedPerClass[cls][static_cast<std::size_t>(level)];
                total[static_cast<std::size_t>(level)] += u;
                std::printf("   %7d  %5.3f", u, static_cast<double>(u) / b);
            }
            std::printf("\n");
        }
        std::printf("%-6s %6d", "all", totalBest);
        for (int level = 0; level <= maxLevel; ++level)
            std::printf("   %7d  %5.3f", total[static_cast<std::size_t>(level)],
                        static_cast<double>(total[static_cast<std::size_t>(level)]) / totalBest);
        std::printf("\n");
        for (const auto& [level, n] : failed) std::printf("level %d: %d instances with details left unplaced\n", level, n);
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
