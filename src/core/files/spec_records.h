#pragma once
// The two record layouts of a specification: 844-byte sheet/detail records
// of the main file and 44-byte outline records of its companion. The job
// state files reuse both.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/common/binary.h"
#include "core/common/file_io.h"
#include "core/common/shape_record.h"
#include "core/job/tables.h"

namespace kalvex {

inline constexpr std::size_t kSpecRecordSize = 844;
inline constexpr std::size_t kShapeFileRecordSize = 44;
// Capacity of every text slot; the slot is one length byte more.
inline constexpr std::size_t kSpecTextCapacity = 50;

// One main-file record with every field as it is stored.
struct SpecRecord {
    std::uint8_t Tag = 0;  // 'M' sheet, 'D' detail
    std::uint8_t PD = 0;   // detail kind character ('D' or 'A'), cp1251
    float X = 0, Y = 0;
    std::int32_t Q = 0, Num = 0, Rotation = 0, Fold = 0, Ind = 0;
    bool EL = false, ET = false, ER = false, EB = false;
    std::string Name, Note, NameE, NF;
    bool SetZ = false;
    std::int32_t PT = 0, PRT = 0;
    float TL = 0, TT = 0, TR = 0, TB = 0;
    std::string Zakaz, NoteG, Dist1, NameEL, NameET, NameER, NameEB;

    bool operator==(const SpecRecord&) const = default;
};

// Writes the fields of `r` into a record of kSpecRecordSize bytes. Places the
// tag does not use are written as zero.
void encodeSpecRecord(const SpecRecord& r, Bytes record);
// Reads every field, whatever the tag; any non-zero boolean byte is true.
SpecRecord decodeSpecRecord(ConstBytes record);

void encodeShapeRecord(const ShapeRecord& s, Bytes record);
ShapeRecord decodeShapeRecord(ConstBytes record);

// A table row as it is saved: sizes rounded to `decimals` before narrowing.
SpecRecord sheetRecord(const SheetRow& row, int decimals);
SpecRecord detailRecord(const DetailRow& row, int decimals);

// The main file: every sheet record, then every detail record.
std::vector<std::uint8_t> encodeJobRecords(const JobTables& tables, int decimals);
// The companion: one record per outline record, in store order.
std::vector<std::uint8_t> encodeShapeRecords(const ShapeStore& shapes);

// The same bytes a few thousand records at a time, for the writers: a big
// job is never encoded whole in memory. The tables and the store must
// outlive the producer.
ByteProducer jobRecordProducer(const JobTables& tables, int decimals);
ByteProducer shapeRecordProducer(const ShapeStore& shapes);

}  // namespace kalvex
