// Restoring a saved layout: the input is split into the ".kw3" companion and
// the ".sl3" file. A refused file must leave the store as it was; a restored
// one must be consistent with the catalogue and save and read back again.
#include <filesystem>

#include "core/diagrams/layout_file.h"
#include "fuzz_input.h"

using namespace kalvex;

namespace {

LayoutStore previousStore(const Catalogue& catalogue) {
    LayoutStore store;
    store.NextSlot = 1;
    auto& s = store.slot(1);
    s.Sheets.assign(catalogue.size(), {});
    s.Details.assign(catalogue.size(), {});
    s.Sheets[0].resize(2);
    s.Details[1].resize(3);
    s.Rests.resize(1);
    store.MaterialKerf = {1, 2, 3};
    store.LayoutSawWidth = 4;
    return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::TwoFiles f = fuzz::splitInput(data, size);
    const std::string main = fuzz::scratchFile("layout.sl3");
    const std::string companion = LayoutKerfFileName(main);
    std::filesystem::remove(companion);
    if (f.firstExists) fuzz::writeFile(companion, f.first, f.firstSize);
    fuzz::writeFile(main, f.second, f.secondSize);

    const Catalogue catalogue = fuzz::fuzzCatalogue();
    LayoutStore store = previousStore(catalogue);
    LayoutHistory history;
    const RestoreLayoutResult r = LoadLayoutFile(store, history, catalogue, main, "12:00:00");
    const auto& slot = store.slot(1);
    if (!r.ok) {
        if (store.NextSlot != 1 || store.ShownSlot != 0 || !history.items.empty() || slot.Sheets[0].size() != 2 ||
            slot.Details[1].size() != 3 || slot.Rests.size() != 1 || store.MaterialKerf.size() != 3)
            __builtin_trap();
        return 0;
    }
    if (store.ShownSlot != 1 || store.NextSlot != 2 || history.items.size() != 1) __builtin_trap();
    if (slot.Sheets.size() != catalogue.size() || slot.Details.size() != catalogue.size() ||
        slot.Computed.size() != catalogue.size() || store.MaterialKerf.size() < catalogue.size())
        __builtin_trap();
    for (const auto& sheets : slot.Sheets)
        for (const List& s : sheets)
            if (s.MatIndex < 0 || std::size_t(s.MatIndex) >= catalogue.size()) __builtin_trap();
    for (const auto& details : slot.Details)
        for (const Detail& d : details)
            if (d.MatIndex < 0 || std::size_t(d.MatIndex) >= catalogue.size()) __builtin_trap();

    // Whatever was restored must save and read back.
    const auto again = EncodeLayoutRecords(store, 1, catalogue, r.header.value_or(""));
    if (!DecodeLayoutFile(ConstBytes(again), catalogue, LayoutStore::Slot{})) __builtin_trap();
    return 0;
}
