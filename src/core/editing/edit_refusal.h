#pragma once
// Why an edit of the shown layout (a drop, a turn, a rest mark) was refused,
// returned by the edit functions so the window can say it on the status line.

#include <cstdint>
#include <optional>

#include "core/common/status.h"
#include "core/engine/records.h"

namespace kalvex {

enum class EditRefusal {
    None,           // accepted
    Gone,           // the sheet or the detail is no longer in the shown layout
    OtherMaterial,  // a detail dropped on a sheet of another material
    WithinTrims,    // the point lies on the sheet's trims
    EdgeBand,       // the point lies on or within 2 mm (plus kerf) of an edge of a detail or rest
    TooSmall,       // the free rectangle there is smaller than the detail
    Overlap,        // the detail would overlap another detail, a rest or the trims
    CopiesDiffer,   // a sheet tile dropped on a diagram of another number of identical sheets
    TooFewCopies,   // a strip tile with fewer unplaced copies than the diagram's sheets
    NotTurnable,    // the detail's rotation rule forbids turning it by a click
    TurnOverlap,    // turned at its corner, the detail would overlap something
    NoRestArea,     // no free rectangle for a rest at the point
    RestOverlap,    // the rest found would overlap a detail or another rest
};

// The answer of an edit: accepted, or refused with its reason.
struct EditAnswer {
    EditRefusal refusal = EditRefusal::None;
    // For CopiesDiffer and TooFewCopies: the diagram's sheets and the drag's count.
    std::int32_t sheetCopies = 0, dragCount = 0;

    explicit operator bool() const { return refusal == EditRefusal::None; }
    bool operator==(const EditAnswer&) const = default;
};

// The answer of a rest mark: the new rest, or the reason there is none.
struct RestMarkAnswer {
    std::optional<RestM> rest;
    EditRefusal refusal = EditRefusal::None;

    explicit operator bool() const { return rest.has_value(); }
    const RestM* operator->() const { return &*rest; }
    const RestM& operator*() const { return *rest; }
};

// The status-line text of a refusal (error icon); empty for an accepted edit.
StatusMessage EditRefusalMessage(const EditAnswer& answer);
StatusMessage EditRefusalMessage(EditRefusal refusal);

}  // namespace kalvex
