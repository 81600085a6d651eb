/*
 * Converts job table rows and outline records into the fixed-size byte records of a specification
 * and its companion, and decodes them back. sheetRecord and detailRecord first turn a row into a
 * SpecRecord, rounding sizes to the given decimals and narrowing them to float. encodeSpecRecord
 * then lays that record out at fixed offsets in 844 zeroed bytes. Whole files are built either at
 * once (encodeJobRecords, encodeShapeRecords) or piece by piece by the producers, which keep a
 * cursor between calls and report whether more remains.
 */
#include "core/files/spec_records.h"

#include <algorithm>

#include "core/common/cp1251.h"
#include "core/common/rounding.h"

namespace kalvex {
namespace {

// Offsets of the 844-byte record.
enum : std::size_t {
    // Text slots are 51 bytes apart, a length byte plus kSpecTextCapacity: kName 36 to kNote 87,
    // for example. Bytes between fields that nothing writes stay zero.
    kTag = 0, kPD = 1, kX = 4, kY = 8, kQ = 12, kNum = 16, kRotation = 20, kFold = 24, kInd = 28,
    kEL = 32, kET = 33, kER = 34, kEB = 35, kName = 36, kNote = 87, kNameE = 138, kNF = 189,
    kSetZ = 240, kPT = 244, kPRT = 248, kTL = 284, kTT = 288, kTR = 292, kTB = 296, kZakaz = 324,
    kNoteG = 426, kDist1 = 477, kNameEL = 630, kNameET = 681, kNameER = 732, kNameEB = 783,
};

// Offsets of the 44-byte outline record.
enum : std::size_t {
    kWidth = 0, kHeight = 4, kX1 = 8, kY1 = 12, kX2 = 16, kY2 = 20, kCx = 24, kCy = 28, kRadius = 32,
    kKind = 36, kId = 40,
};

// Every text slot has the same capacity, so all text goes through these two helpers.
void putText(Bytes b, std::size_t off, const std::string& s) { putShortString(b, off, kSpecTextCapacity, s); }
std::string getText(ConstBytes b, std::size_t off) { return getShortString(b, off, kSpecTextCapacity); }

// Rounds in double before converting to float, so 12.3456 with 2 decimals is stored as the float
// nearest 12.35.
float narrow(double v, int decimals) { return float(roundTo(v, decimals)); }

// cp1251 is one byte per character, so a non-ASCII kind letter still fits the single PD byte; an
// empty string gives 0.
std::uint8_t firstCharacter(const std::string& utf8) {
    const std::string raw = utf8ToCp1251(utf8);
    return raw.empty() ? 0 : std::uint8_t(raw[0]);
}

}  // namespace

void encodeSpecRecord(const SpecRecord& r, Bytes b) {
    // Zeroing first keeps the places this tag does not use, and the gaps between fields, at zero,
    // so equal records always give equal bytes.
    std::fill(b.begin(), b.end(), std::uint8_t(0));
    putU8(b, kTag, r.Tag);
    putF32(b, kX, r.X);
    putF32(b, kY, r.Y);
    putI32(b, kQ, r.Q);
    putI32(b, kNum, r.Num);
    putI32(b, kInd, r.Ind);
    putText(b, kName, r.Name);
    putText(b, kNote, r.Note);
    // A sheet record carries the trims and PT/PRT and stops here, leaving every detail-only place
    // zero.
    if (r.Tag == 'M') {
        putI32(b, kPT, r.PT);
        putI32(b, kPRT, r.PRT);
        putF32(b, kTL, r.TL);
        putF32(b, kTT, r.TT);
        putF32(b, kTR, r.TR);
        putF32(b, kTB, r.TB);
        return;
    }
    putU8(b, kPD, r.PD);
    putI32(b, kRotation, r.Rotation);
    putI32(b, kFold, r.Fold);
    putU8(b, kEL, r.EL);
    putU8(b, kET, r.ET);
    putU8(b, kER, r.ER);
    putU8(b, kEB, r.EB);
    putText(b, kNameE, r.NameE);
    putText(b, kNF, r.NF);
    putU8(b, kSetZ, r.SetZ);
    putText(b, kZakaz, r.Zakaz);
    putText(b, kNoteG, r.NoteG);
    putText(b, kDist1, r.Dist1);
    putText(b, kNameEL, r.NameEL);
    putText(b, kNameET, r.NameET);
    putText(b, kNameER, r.NameER);
    putText(b, kNameEB, r.NameEB);
}

// Decoding ignores the tag, so decode(encode(r)) equals r only when the fields r's tag does not
// use are at their defaults.
SpecRecord decodeSpecRecord(ConstBytes b) {
    SpecRecord r;
    r.Tag = getU8(b, kTag);
    r.PD = getU8(b, kPD);
    r.X = getF32(b, kX);
    r.Y = getF32(b, kY);
    r.Q = getI32(b, kQ);
    r.Num = getI32(b, kNum);
    r.Rotation = getI32(b, kRotation);
    r.Fold = getI32(b, kFold);
    r.Ind = getI32(b, kInd);
    // Any non-zero byte reads as true, not just the 1 that putU8 of a bool writes.
    r.EL = getU8(b, kEL) != 0;
    r.ET = getU8(b, kET) != 0;
    r.ER = getU8(b, kER) != 0;
    r.EB = getU8(b, kEB) != 0;
    r.Name = getText(b, kName);
    r.Note = getText(b, kNote);
    r.NameE = getText(b, kNameE);
    r.NF = getText(b, kNF);
    r.SetZ = getU8(b, kSetZ) != 0;
    r.PT = getI32(b, kPT);
    r.PRT = getI32(b, kPRT);
    r.TL = getF32(b, kTL);
    r.TT = getF32(b, kTT);
    r.TR = getF32(b, kTR);
    r.TB = getF32(b, kTB);
    r.Zakaz = getText(b, kZakaz);
    r.NoteG = getText(b, kNoteG);
    r.Dist1 = getText(b, kDist1);
    r.NameEL = getText(b, kNameEL);
    r.NameET = getText(b, kNameET);
    r.NameER = getText(b, kNameER);
    r.NameEB = getText(b, kNameEB);
    return r;
}

// The kind is one byte at 36, and bytes 37 to 39 stay zero from the fill.
void encodeShapeRecord(const ShapeRecord& s, Bytes b) {
    std::fill(b.begin(), b.end(), std::uint8_t(0));
    putF32(b, kWidth, s.width);
    putF32(b, kHeight, s.height);
    putF32(b, kX1, s.x1);
    putF32(b, kY1, s.y1);
    putF32(b, kX2, s.x2);
    putF32(b, kY2, s.y2);
    putF32(b, kCx, s.cx);
    putF32(b, kCy, s.cy);
    putF32(b, kRadius, s.radius);
    putU8(b, kKind, std::uint8_t(s.kind));
    putI32(b, kId, s.id);
}

ShapeRecord decodeShapeRecord(ConstBytes b) {
    ShapeRecord s;
    s.width = getF32(b, kWidth);
    s.height = getF32(b, kHeight);
    s.x1 = getF32(b, kX1);
    s.y1 = getF32(b, kY1);
    s.x2 = getF32(b, kX2);
    s.y2 = getF32(b, kY2);
    s.cx = getF32(b, kCx);
    s.cy = getF32(b, kCy);
    s.radius = getF32(b, kRadius);
    s.kind = char(getU8(b, kKind));
    s.id = getI32(b, kId);
    return s;
}

// An empty X or Y is saved as 0.
SpecRecord sheetRecord(const SheetRow& row, int decimals) {
    SpecRecord r;
    r.Tag = 'M';
    r.X = narrow(row.X.value_or(0), decimals);
    r.Y = narrow(row.Y.value_or(0), decimals);
    r.TL = narrow(row.TL, decimals);
    r.TT = narrow(row.TT, decimals);
    r.TR = narrow(row.TR, decimals);
    r.TB = narrow(row.TB, decimals);
    r.Q = row.Q;
    r.PT = row.PT;
    r.PRT = row.PRT;
    r.Num = row.Num;
    r.Ind = row.Ind;
    r.Name = row.Name;
    r.Note = row.Note;
    return r;
}

SpecRecord detailRecord(const DetailRow& row, int decimals) {
    SpecRecord r;
    r.Tag = 'D';
    // Only the first character of the kind text is kept.
    r.PD = firstCharacter(row.PD);
    r.X = narrow(row.X.value_or(0), decimals);
    r.Y = narrow(row.Y.value_or(0), decimals);
    r.Q = row.Q;
    r.Num = row.Num;
    r.Ind = row.Ind;
    r.Rotation = row.Rotation;
    r.Fold = row.Fold;
    r.EL = row.EL;
    r.ET = row.ET;
    r.ER = row.ER;
    r.EB = row.EB;
    r.SetZ = row.SetZ;
    r.Name = row.Name;
    r.Note = row.Note;
    r.NameE = row.NameE;
    r.NF = row.NF;
    r.Zakaz = row.Zakaz;
    r.NoteG = row.NoteG;
    r.Dist1 = row.Dist1;
    r.NameEL = row.NameEL;
    r.NameET = row.NameET;
    r.NameER = row.NameER;
    r.NameEB = row.NameEB;
    return r;
}

std::vector<std::uint8_t> encodeJobRecords(const JobTables& tables, int decimals) {
    // The buffer is sized up front: 3 sheets and 5 details give 8 × 844 = 6752 bytes. Sheets are
    // written first, then details.
    std::vector<std::uint8_t> out((tables.rxM.size() + tables.rxD.size()) * kSpecRecordSize);
    std::size_t at = 0;
    auto put = [&](const SpecRecord& r) {
        encodeSpecRecord(r, Bytes(out.data() + at, kSpecRecordSize));
        at += kSpecRecordSize;
    };
    for (const SheetRow& row : tables.rxM.rows) put(sheetRecord(row, decimals));
    for (const DetailRow& row : tables.rxD.rows) put(detailRecord(row, decimals));
    return out;
}

std::vector<std::uint8_t> encodeShapeRecords(const ShapeStore& shapes) {
    std::vector<std::uint8_t> out(shapes.size() * kShapeFileRecordSize);
    for (std::size_t i = 0; i < shapes.size(); ++i)
        encodeShapeRecord(shapes[i], Bytes(out.data() + i * kShapeFileRecordSize, kShapeFileRecordSize));
    return out;
}

namespace {
// A full piece is 4096 × 844 = 3,457,024 bytes of job records, or 4096 × 44 = 180,224 bytes of
// outlines.
constexpr std::size_t kRecordsPerPiece = 4096;
}  // namespace

// The lambda holds the tables by reference and its cursor `next` by value, and is mutable, so each
// call resumes where the last stopped. With 10000 records the calls cover 0–4095, 4096–8191 and
// 8192–9999 and return true, true, false. With no rows the first call yields an empty piece and
// returns false.
ByteProducer jobRecordProducer(const JobTables& tables, int decimals) {
    std::size_t next = 0;
    return [&tables, decimals, next](std::vector<std::uint8_t>& piece) mutable {
        const std::size_t sheets = tables.rxM.size(), total = sheets + tables.rxD.size();
        const std::size_t end = std::min(total, next + kRecordsPerPiece);
        piece.resize((end - next) * kSpecRecordSize);
        for (std::size_t i = next, at = 0; i < end; ++i, at += kSpecRecordSize) {
            // Indices below the sheet count are sheet rows, and the rest are detail rows at i −
            // sheets, so the order matches encodeJobRecords.
            const SpecRecord r = i < sheets ? sheetRecord(tables.rxM.rows[i], decimals)
                                            : detailRecord(tables.rxD.rows[i - sheets], decimals);
            encodeSpecRecord(r, Bytes(piece.data() + at, kSpecRecordSize));
        }
        next = end;
        return next < total;
    };
}

// Uses the same cursor scheme as jobRecordProducer, over the store in its own order.
ByteProducer shapeRecordProducer(const ShapeStore& shapes) {
    std::size_t next = 0;
    return [&shapes, next](std::vector<std::uint8_t>& piece) mutable {
        const std::size_t end = std::min(shapes.size(), next + kRecordsPerPiece);
        piece.resize((end - next) * kShapeFileRecordSize);
        for (std::size_t i = next, at = 0; i < end; ++i, at += kShapeFileRecordSize)
            encodeShapeRecord(shapes[i], Bytes(piece.data() + at, kShapeFileRecordSize));
        next = end;
        return next < shapes.size();
    };
}

}  // namespace kalvex
