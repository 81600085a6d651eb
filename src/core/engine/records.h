#pragma once
// The layout records: one List per physical sheet, one Detail per physical
// detail, RestM for a rest the user marked, CutSegment for one straight cut.
// Field types are the ones layouts depend on (32-bit floats, 16-bit NC, ...).

#include <cstdint>
#include <string>
#include <vector>

namespace kalvex {

struct CutSegment {
    float x = 0, y = 0;  // start corner, sheet coordinates (trims included)
    float w = 0, h = 0;  // extent along x and y; one of them is 0
    std::uint8_t CutLeft = 0;    // cut along the line x
    std::uint8_t CutTop = 0;     // cut along the line y
    std::uint8_t CutRight = 0;   // cut along the line x + w
    std::uint8_t CutBottom = 0;  // cut along the line y + h

    bool operator==(const CutSegment&) const = default;
};

struct List {
    float X = 0, Y = 0;
    float UX = 0, UY = 0;  // usable extent; exchanged while the sheet is turned
    std::int32_t SheetId = 0;
    std::uint16_t NC = 0;
    std::int32_t Num = 0;
    std::int32_t PRT = 0;
    std::int32_t MatIndex = 0;
    float TL = 0, TT = 0, TR = 0, TB = 0;
    std::uint16_t DetailCount = 0;
    std::uint8_t Used = 0;
    std::string Note;
    float Area = 0;
    float RestArea = 0;
    float WasteArea = 0;
    float CutLength = 0;
    std::int32_t Copies = 0;
    std::int32_t RepeatOf = -1;
    char Pr = 0;
    char FirstCut = 0;
    std::uint8_t Turned = 0;
    std::vector<CutSegment> Cuts;

    bool operator==(const List&) const = default;
};

struct Detail {
    float X = 0, Y = 0;  // working size (gap included)
    std::int32_t Id = 0;
    std::int32_t Num = 0;
    std::int32_t MatIndex = 0;
    float PosX = -1, PosY = -1;
    std::uint16_t NC = 0;
    std::int32_t SheetIndex = -1;
    std::uint8_t Rotation = 0;  // 0 never, 1 may rotate, 2 joint rotation
    std::uint8_t Rotated = 0;
    std::uint8_t Placed = 0;
    float Area = 0;  // nominal, without the gap
    std::string NameE;
    std::uint8_t EL = 0, ET = 0, ER = 0, EB = 0;
    std::string NameEL, NameET, NameER, NameEB;
    char PD = 0;
    std::int32_t Aux1 = 0;
    std::string Note;
    std::string NoteG;
    std::int32_t Fold = 0;
    std::uint8_t SetZ = 0;
    std::string Zakaz;
    std::string Aux2;
    std::int32_t Aux3 = -1;
    std::uint8_t ReportMark = 0;
    std::string Dist1;
    std::string Aux4;

    bool operator==(const Detail&) const = default;
};

struct RestM {
    float Area = 0;
    float X = 0, Y = 0;
    float W = 0, H = 0;
    std::int32_t Pieces = 0;
    std::int32_t Number = 0;
    std::int32_t SheetIndex = 0;
    std::int32_t Num = 0;
    std::int32_t MatIndex = 0;
    std::string Name;
    // The stock row storing the rest created; 0 while it is not in stock.
    std::int64_t StockId = 0;

    bool operator==(const RestM&) const = default;
};

struct Edge {
    std::string Name;
    float Length = 0;
};

}  // namespace kalvex
