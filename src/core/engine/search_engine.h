#pragma once
// The search engine's working state and steps. Only search.cpp and the
// engine's tests include this header.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/common/rounding.h"
#include "core/engine/draws.h"
#include "core/engine/search.h"

namespace kalvex::engine {

// The fields the search reads, kept close together; `src` is the record's
// index in the store's array when the material was loaded.
struct Hot {
    float X, Y, Area;
    std::int32_t Id;
    std::int32_t SheetIndex;
    std::int32_t src;
    std::int32_t type;  // index into the material's detail types
    // Ranks of X and Y (one scale for both, as turning exchanges them) and
    // of Area: the fixed sorts compare these integers instead of the sizes.
    std::uint32_t rankX, rankY, rankArea;
    std::uint16_t NC;
    std::uint8_t Rotation;
    std::uint8_t Placed;
};

// Details of one size, area and rotation rule answer every fit test alike,
// so the best-fit search looks at each such type once instead of at every
// instance; among equal answers the lowest array position still wins.
struct DetailType {
    float X, Y, Area;
    std::uint8_t Rotation;
};

struct Entry {
    std::int32_t Id;
    float x, y;
    std::uint8_t rotated;
};

struct Piece {
    float x, y, w, h;
};

struct Fit {
    bool found = false;
    float w = 0, h = 0;
    bool rotated = false;
    int pos = -1;
};

class Engine {
public:  // internal to the engine; open so that tests can drive single steps
    Engine(LayoutStore& store, int slot, const SearchSettings& settings, SearchControl& control)
        : store_(store), slot_(slot), settings_(settings), control_(control) {}

    SearchOutcome run();
    // Sizes the lists for the slot's job; run() starts with it.
    void init();

    // -- material set-up ---------------------------------------------------
    void loadMaterial(int m);
    void storeOrder(int m);
    void finishDraws();

    // -- search driver -----------------------------------------------------
    bool stopRequested() const { return control_.stop && control_.stop->load(std::memory_order_relaxed); }
    void reorder(int pass);
    void turnSheet(List& sheet);
    void unturnSheet(List& sheet);
    void startAttempt(const List& sheet);
    void writeBest(int m);
    void assignRepeats(int m, int a);
    // One more sheet dealt with, `placed` details laid on it.
    void reportProgress(int placed) {
        ++outcome_.progress;
        outcome_.placed += placed;
        if (control_.progress) control_.progress(outcome_.progress);
        if (control_.placedProgress) control_.placedProgress(outcome_.placed);
    }

    // -- one layout attempt ------------------------------------------------
    bool available(int i) const { return !hot_[i].Placed && inWork_[i] != stamp_; }
    // The next available position after i in array order (n_ at the end).
    // The list is built only for attempts that walk position by position.
    int nextAvailable(int i) {
        if (!listBuilt_) buildList();
        int j = next_[i];
        while (j != n_ && inWork_[j] == stamp_) j = next_[j];
        return j;
    }
    int firstAvailable() { return nextAvailable(n_); }
    void buildList();
    // The lowest available position of type t, or -1.
    int firstOfType(int t) const {
        const std::int32_t p = lFirst_[static_cast<std::size_t>(liveIndex_[t])];
        return p == kNone ? -1 : p;
    }
    // The per-type scans over the live types' arrays, four lanes at a time;
    // only while sizes are numbers (NaN compares differently in the rules).
    bool laneScans(float W, float H) const { return allFinite_ && W == W && H == H; }
    void refreshModes();
    int nextFittingLanes(float W, float H);
    Fit findBestFitLanes(float W, float H);
    bool anyFitsLanes(int excludedType, float W, float H);
    // 0 no fit, 1 unrotated, 2 rotated, for a type whose answer does not
    // depend on an undecided joint orientation.
    int fitOf(const DetailType& t, float W, float H) const;
    // True while a joint-rotation detail could still decide the joint
    // orientation: the scans must then go position by position.
    bool jointOpen() const { return joint_ == 0 && jointLive_; }
    // No available detail has a side short enough for W x H.
    bool nothingCanFit(float W, float H) const { return W < minSide_ || H < minSide_; }
    void rebuildPass();
    int walkStart(float W, float H);
    int walkNext(int i, float W, float H);
    int nextFitting(float W, float H);
    Fit findBestFitAll(float W, float H);
    Fit findBestFitOne(int i, float W, float H);
    bool bad(float leftover) const { return !(leftover >= minRest_) && roundTo(leftover, 3) != 0; }
    Fit findBestFit(int first, int last, float W, float H);
    float chooseExtent(int excluded, int dir, float w, float h, float W, float H);
    void recordPlacement(int pos, bool rotated, float x, float y);
    void keepIfBetter(int sheet, bool turned);
    // Ends the attempt once it cannot be kept: what it can still place lies
    // in `reachable`, so its final remaining area is at least the current one
    // less that.
    void endIfLosing(double reachable) {
        if (cutSafe_ && static_cast<double>(remaining_) - reachable > static_cast<double>(bestRemaining_) + cutMargin_)
            ended_ = abandoned_ = true;
    }
    void layoutBandsAlongX(const List& sheet, int s, int variant);
    void layoutBandsAlongY(const List& sheet, int s, int variant);
    int fillRows(float W, float H, float x0, float y0);
    int fillColumns(float W, float H, float x0, float y0);
    void fillRuns(int n, int dir);
    // True when the attempt cannot change any more: the work list is full,
    // or a stop was asked.
    bool ended() const { return ended_; }

    LayoutStore& store_;
    int slot_;
    SearchSettings settings_;
    SearchControl& control_;
    SearchOutcome outcome_;

    // Below this many details a permutation costs less than handing it over.
    static constexpr int kDrawAheadFrom = 100;
    std::unique_ptr<DrawAhead> ahead_;
    std::vector<std::int32_t> perm_;
    struct Keyed {
        double key;
        std::int32_t index;
    };
    std::vector<Keyed> keyed_;
    std::vector<std::uint64_t> packed_;  // rank << 32 | position
    bool ranked_ = false;                 // no size is NaN: ranks order as the sizes do
    void rankSizes();
    // Sorts packed_ by rank; the last sort of each fixed pass is kept.
    void sortPacked(int pass);
    struct SortMemo {
        std::vector<std::uint32_t> keys;   // the ranks in the order sorted
        std::vector<std::int32_t> order;   // the positions the sort left them in
    };
    std::array<SortMemo, 14> sortMemo_;  // per fixed pass, unturned and turned
    std::vector<Hot> hot_, scratch_;
    std::vector<std::uint8_t> taken_;
    std::vector<std::uint32_t> inWork_;
    std::uint32_t stamp_ = 0;
    int n_ = 0;
    float kerf_ = 0;
    float minRest_ = 0;
    int joint_ = 0;
    bool turnedPass_ = false;
    bool abandoned_ = false;  // ended by a stop or as losing: not kept
    // Whether endIfLosing may end attempts: the details' footprints hold
    // their areas, nothing overlaps (no negative kerf or rest), and no
    // undecided joint orientation could still be decided by the attempt.
    bool cutSafe_ = false;
    // Room for the rounding of the float sums the comparison stands on.
    double cutMargin_ = 0;
    bool ended_ = false;

    // Types, and per pass the unplaced positions of each type in array order.
    static constexpr std::int32_t kNone = 0x7fffffff;
    std::vector<DetailType> types_;
    std::vector<std::int32_t> typeBegin_, typeEnd_, typeCursor_;
    // The live types side by side, padded to whole lanes of four: sizes,
    // areas, the lowest available position (kNone when none is left), the
    // number available, and which orientations the rotation rule allows
    // (all bits set or none) for the current joint orientation.
    std::vector<std::int32_t> liveIndex_;  // type -> index in the arrays below
    std::vector<float> lX_, lY_, lA_;
    std::vector<std::int32_t> lFirst_, lAvail_, lModeU_, lModeR_;
    int lanes_ = 0;
    int modesJoint_ = -1;
    bool modesTurned_ = false;
    bool listBuilt_ = false;
    std::vector<std::int32_t> typePositions_;
    std::vector<std::int32_t> liveTypes_;  // types with unplaced details
    std::vector<std::int32_t> unplaced_;   // unplaced positions in array order
    std::vector<std::int32_t> next_, prev_;  // available positions as a list; n_ is its head
    bool passDirty_ = true;
    bool liveDirty_ = true;  // details placed or sizes turned since the types were counted
    bool jointLive_ = false;
    float minSide_ = 0;
    float minArea_ = 0;
    bool allFinite_ = true;
    bool areasHeld_ = true;  // every live type's area fits in its sides
    bool typeWalk_ = false;

    std::vector<Entry> work_;
    int workCount_ = 0;
    float remaining_ = 0;
    std::vector<Entry> best_;
    int bestCount_ = 0;
    float bestRemaining_ = 0;
    int bestSheet_ = 0;
    bool bestTurned_ = false;
    std::vector<Piece> pieces_;

    std::vector<std::int32_t> entryOfId_;
    std::vector<std::int32_t> kindOnSheet_, kindFree_;
    std::vector<std::vector<int>> kindPositions_;
};


}  // namespace kalvex::engine
