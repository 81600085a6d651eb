#pragma once
// A small catalogue and helpers shared by the job table tests.

#include <string>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/job/catalogue.h"
#include "core/job/tables.h"

namespace kalvex::test {

inline Catalogue sampleCatalogue() {
    return {{10, "Board white", 4.4}, {20, "Board beech", 3.2}, {30, "Стекло", 0}};
}

// Options as a fresh install has them for the table rules.
inline Options tableOptions() {
    Options o;
    o.SawWidth = 0;
    o.Gap = 0;
    o.OrderColumn = 0;
    o.SheetAreaScale = 1000000;
    o.DetailAreaScale = 1000000;
    return o;
}

inline SheetRow sheet(const std::string& name, int ind, std::optional<double> x, std::optional<double> y,
                      int q = 1) {
    SheetRow r;
    r.Name = name;
    r.Ind = ind;
    r.Num = sampleCatalogue()[static_cast<std::size_t>(ind)].Num;
    r.X = x;
    r.Y = y;
    r.Q = q;
    return r;
}

inline DetailRow detail(const std::string& name, int ind, std::optional<double> x, std::optional<double> y,
                        int q = 1) {
    DetailRow r;
    r.Name = name;
    r.Ind = ind;
    r.Num = sampleCatalogue()[static_cast<std::size_t>(ind)].Num;
    r.X = x;
    r.Y = y;
    r.Q = q;
    return r;
}

// Switches the process-wide message table to a language for one test.
class LanguageScope {
public:
    explicit LanguageScope(int language) : saved_(messages().language()) { messages().setLanguage(language); }
    ~LanguageScope() { messages().setLanguage(saved_); }

private:
    int saved_;
};

}  // namespace kalvex::test
