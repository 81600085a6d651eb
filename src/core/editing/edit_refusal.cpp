/*
 * Turns an edit refusal into its status-line message. Each refusal maps to a message row read with
 * Text, the two copy refusals add their counts, and the message carries the error icon.
 */
#include "core/editing/edit_refusal.h"

#include "core/app/messages.h"

namespace kalvex {

namespace {

constexpr int kMsgOtherMaterial = 390;
constexpr int kMsgWithinTrims = 391;
constexpr int kMsgEdgeBand = 392;
constexpr int kMsgTooSmall = 393;
constexpr int kMsgOverlap = 394;
constexpr int kMsgCopiesDiffer = 395;
constexpr int kMsgTooFewCopies = 396;
constexpr int kMsgNotTurnable = 397;
constexpr int kMsgTurnOverlap = 398;
constexpr int kMsgNoRestArea = 399;
constexpr int kMsgRestOverlap = 400;
constexpr int kMsgGone = 401;

constexpr int kRefusalSeconds = 10;

// None maps to 0, which EditRefusalMessage treats as no message.
int rowOf(EditRefusal refusal) {
    switch (refusal) {
        case EditRefusal::None: return 0;
        case EditRefusal::Gone: return kMsgGone;
        case EditRefusal::OtherMaterial: return kMsgOtherMaterial;
        case EditRefusal::WithinTrims: return kMsgWithinTrims;
        case EditRefusal::EdgeBand: return kMsgEdgeBand;
        case EditRefusal::TooSmall: return kMsgTooSmall;
        case EditRefusal::Overlap: return kMsgOverlap;
        case EditRefusal::CopiesDiffer: return kMsgCopiesDiffer;
        case EditRefusal::TooFewCopies: return kMsgTooFewCopies;
        case EditRefusal::NotTurnable: return kMsgNotTurnable;
        case EditRefusal::TurnOverlap: return kMsgTurnOverlap;
        case EditRefusal::NoRestArea: return kMsgNoRestArea;
        case EditRefusal::RestOverlap: return kMsgRestOverlap;
    }
    // A value outside the enumerators falls back to the Gone text.
    return kMsgGone;
}

}  // namespace

StatusMessage EditRefusalMessage(const EditAnswer& answer) {
    const int row = rowOf(answer.refusal);
    if (row == 0) return {};
    std::string text = Text(row);
    // CopiesDiffer appends the sheet's copies, a separator and then the drag count. TooFewCopies
    // appends the drag count, " < " and then the sheet's copies, as in 2 < 3.
    if (answer.refusal == EditRefusal::CopiesDiffer)
        text += std::to_string(answer.sheetCopies) + " \xE2\x89\xA0 " + std::to_string(answer.dragCount);
    else if (answer.refusal == EditRefusal::TooFewCopies)
        text += std::to_string(answer.dragCount) + " < " + std::to_string(answer.sheetCopies);
    return {text, IconError, kRefusalSeconds};
}

// Wraps a bare reason with zero counts, which only the two copy refusals would print.
StatusMessage EditRefusalMessage(EditRefusal refusal) { return EditRefusalMessage(EditAnswer{refusal}); }

}  // namespace kalvex
