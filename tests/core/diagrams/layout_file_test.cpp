// The saved layout file: records against bytes laid out by hand, restoring
// of both record sizes, refusals of damaged files and the companion.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/common/file_io.h"
#include "core/diagrams/layout_file.h"
#include "core/diagrams/diagrams_fixture.h"

namespace kalvex {
namespace {

using namespace kalvex::test;

// Current record size; every offset below is a byte position within one record of this size.
constexpr std::size_t R = kLayoutRecordSize;

// English messages for the tests that compare status texts.
MessageTable english() {
    MessageTable t;
    t.setLanguage(LangEnglish);
    return t;
}

// One sheet, one detail, one rest and one outline element on material 0 of a
// two-material catalogue.
LayoutStore smallLayout() {
    // Fields get distinct values so that each offset check below can match only one field; y2 is
    // NaN to show how the encoder writes a value that is not a number.
    LayoutStore store = emptyStore(2);
    List s = sheet(3, 2800, 2070, 1, 1);
    s.UX = 2780;
    s.UY = 2050;
    s.TL = 10;
    s.TT = 11;
    s.TR = 12;
    s.TB = 13;
    s.PRT = 7;
    s.RestArea = 500;
    s.WasteArea = 1234.5f;
    s.CutLength = 9000.25f;
    s.Turned = 1;
    s.Note = "  sheet note  ";
    s.Pr = 'R';
    Detail d = placed(41, 5, 0, 600, 400, 15.5f, 20.25f);
    d.Rotation = 2;
    d.Rotated = 1;
    d.EL = 1;
    d.ET = 0;
    d.ER = 1;
    d.EB = 1;
    d.PD = 'A';
    d.Aux1 = -77;
    d.Fold = 123456;
    d.SetZ = 1;
    d.Area = 230000;
    d.Note = "door";
    d.NameE = "Left door";
    d.Zakaz = "Z-17";
    d.NoteG = "group";
    d.Aux2 = "aux";
    d.Aux3 = 99;
    d.NameEL = "PVC 2";
    d.NameET = "";
    d.NameER = "ABS";
    d.NameEB = "Tape";
    setMaterial(store, 0, {s}, {d});
    RestM r;
    r.X = 1000;
    r.Y = 1500;
    r.W = 800;
    r.H = 500;
    r.Area = 400000;
    r.Pieces = 2;
    r.Number = 70000;
    r.SheetIndex = 0;
    r.Num = 100;
    r.MatIndex = 0;
    r.Name = "R70000";
    store.Rests(0).push_back(r);
    ShapeRecord a;
    a.kind = '3';
    a.x1 = 1;
    a.y1 = 2;
    a.x2 = 3;
    a.y2 = std::numeric_limits<float>::quiet_NaN();
    a.cx = 5;
    a.cy = 6;
    a.radius = 7;
    a.width = -1;
    a.height = 8;
    a.id = 123456;
    store.Shapes(0).push_back(a);
    // The layout's saw width goes to bytes 0 to 3 of the first "1" record.
    store.LayoutSawWidth = 4.5f;
    return store;
}

// Cuts the index-th record out of a file image; the file must hold at least index + 1 whole
// records.
std::vector<std::uint8_t> record(const std::vector<std::uint8_t>& file, std::size_t index) {
    return {file.begin() + std::ptrdiff_t(index * R), file.begin() + std::ptrdiff_t((index + 1) * R)};
}

// Records come in this order: for each catalogue material a "1" record followed by that material's
// sheet records, then for each material a "2" record followed by its details, then the rests and
// the outline elements. Each record carries its tag at byte 109.
TEST(LayoutFileEncode, EveryKindAtItsOffsets) {
    const LayoutStore store = smallLayout();
    const auto file = EncodeLayoutRecords(store, 0, catalogueOf(2), "Cut of March");
    // "1" M "1" "2" D "2" R A
    ASSERT_EQ(file.size(), 8 * R);
    const std::string tags = "1M12D2RA";
    for (std::size_t i = 0; i < tags.size(); ++i) EXPECT_EQ(char(file[i * R + 109]), tags[i]) << i;

    const auto one = record(file, 0);
    // In a "1" record, bytes 0, 40, 44, 110 and 324 hold the saw width, the material's number, its
    // index, the header and the sheet count; the catalogue numbers material i as 100 + i.
    EXPECT_EQ(rawF32(one, 0), 4.5f);
    EXPECT_EQ(rawI32(one, 40), 100);
    EXPECT_EQ(rawI32(one, 44), 0);
    EXPECT_EQ(rawString(one, 110), "Cut of March");
    // Strings are a length byte followed by the text, so a zero at 161 means the second part of
    // the header is empty.
    EXPECT_EQ(one[161], 0);
    EXPECT_EQ(rawI32(one, 324), 1);

    const auto m = record(file, 1);
    EXPECT_EQ(rawF32(m, 0), 2800.0f);
    EXPECT_EQ(rawF32(m, 4), 2070.0f);
    EXPECT_EQ(rawF32(m, 8), 2780.0f);
    EXPECT_EQ(rawF32(m, 12), 2050.0f);
    EXPECT_EQ(rawU16(m, 28), 3);
    EXPECT_EQ(rawI32(m, 40), 100);
    EXPECT_EQ(rawI32(m, 44), 0);
    EXPECT_EQ(rawF32(m, 48), 10.0f);
    EXPECT_EQ(rawF32(m, 52), 11.0f);
    EXPECT_EQ(rawF32(m, 56), 12.0f);
    EXPECT_EQ(rawF32(m, 60), 13.0f);
    EXPECT_EQ(rawU16(m, 64), 1);
    EXPECT_EQ(m[66], 1);
    EXPECT_EQ(rawI32(m, 76), 7);
    // The area is written as X times Y, 2800 by 2070, not taken from a separate field.
    EXPECT_EQ(rawF32(m, 84), 2800.0f * 2070.0f);
    EXPECT_EQ(rawF32(m, 88), 500.0f);
    EXPECT_EQ(rawF32(m, 92), 1234.5f);
    EXPECT_EQ(rawF32(m, 96), 9000.25f);
    EXPECT_EQ(rawI32(m, 100), 1);
    // Copies and RepeatOf lie at 100 and 104.
    EXPECT_EQ(rawI32(m, 104), -1);
    EXPECT_EQ(m[108], 1);
    // Leading and trailing spaces of the note are dropped.
    EXPECT_EQ(rawString(m, 110), "sheet note");
    // Bytes 316 and 320 hold the material index and the sheet's position in its material's list,
    // both 0 here.
    EXPECT_EQ(rawI32(m, 316), 0);
    EXPECT_EQ(rawI32(m, 320), 0);
    EXPECT_EQ(char(m[356]), 'R');

    // Record 3 is the "2" record of material 0, and its count at 324 is its one detail.
    const auto two = record(file, 3);
    EXPECT_EQ(rawI32(two, 40), 100);
    EXPECT_EQ(rawI32(two, 44), 0);
    EXPECT_EQ(rawI32(two, 324), 1);

    // Strings in a detail record take 51 bytes each, a length byte and up to 50 characters. So the
    // text fields start at 110, 161, 212 and 263, and the edge-tape names at 357, 408, 459 and
    // 510.
    const auto d = record(file, 4);
    EXPECT_EQ(rawF32(d, 0), 600.0f);
    EXPECT_EQ(rawF32(d, 4), 400.0f);
    EXPECT_EQ(rawI32(d, 16), 41);
    EXPECT_EQ(rawF32(d, 20), 15.5f);
    EXPECT_EQ(rawF32(d, 24), 20.25f);
    EXPECT_EQ(rawU16(d, 28), 5);
    EXPECT_EQ(rawI32(d, 32), 0);
    EXPECT_EQ(d[36], 2);
    EXPECT_EQ(d[37], 1);
    EXPECT_EQ(rawI32(d, 40), 100);
    EXPECT_EQ(rawI32(d, 44), 0);
    EXPECT_EQ(d[66], 1);
    EXPECT_EQ(d[67], 1);
    EXPECT_EQ(d[68], 0);
    EXPECT_EQ(d[69], 1);
    EXPECT_EQ(d[70], 1);
    EXPECT_EQ(char(d[71]), 'A');
    EXPECT_EQ(rawI32(d, 72), -77);
    EXPECT_EQ(rawI32(d, 76), 123456);
    EXPECT_EQ(d[80], 1);
    EXPECT_EQ(rawF32(d, 84), 230000.0f);
    EXPECT_EQ(rawString(d, 110), "door");
    EXPECT_EQ(rawString(d, 161), "Left door");
    EXPECT_EQ(rawString(d, 212), "Z-17");
    EXPECT_EQ(rawString(d, 263), "group");
    EXPECT_EQ(rawI32(d, 316), 0);
    EXPECT_EQ(rawI32(d, 320), 0);
    EXPECT_EQ(rawString(d, 328), "aux");
    EXPECT_EQ(rawI32(d, 352), 99);
    EXPECT_EQ(rawString(d, 357), "PVC 2");
    EXPECT_EQ(rawString(d, 408), "");
    EXPECT_EQ(rawString(d, 459), "ABS");
    EXPECT_EQ(rawString(d, 510), "Tape");

    // A rest keeps its pieces at 100, the place where a sheet keeps Copies, and its number at 28
    // as 16 bits.
    const auto rest = record(file, 6);
    EXPECT_EQ(rawF32(rest, 0), 1000.0f);
    EXPECT_EQ(rawF32(rest, 4), 1500.0f);
    EXPECT_EQ(rawF32(rest, 8), 800.0f);
    EXPECT_EQ(rawF32(rest, 12), 500.0f);
    EXPECT_EQ(rawU16(rest, 28), 4464);  // 70000 keeps its low 16 bits
    EXPECT_EQ(rawI32(rest, 32), 0);
    EXPECT_EQ(rawI32(rest, 40), 100);
    EXPECT_EQ(rawI32(rest, 44), 0);
    EXPECT_EQ(rawF32(rest, 84), 400000.0f);
    EXPECT_EQ(rawI32(rest, 100), 2);
    EXPECT_EQ(rawString(rest, 110), "R70000");

    // An outline element stores width and height first, x1 and y1 at 8 and 12, radius at 20,
    // centre at 48 and 52, x2 and y2 at 56 and 60, its kind at 71 and its id at 76.
    const auto a = record(file, 7);
    EXPECT_EQ(rawF32(a, 0), -1.0f);
    EXPECT_EQ(rawF32(a, 4), 8.0f);
    EXPECT_EQ(rawF32(a, 8), 1.0f);
    EXPECT_EQ(rawF32(a, 12), 2.0f);
    EXPECT_EQ(rawF32(a, 20), 7.0f);
    EXPECT_EQ(rawF32(a, 48), 5.0f);
    EXPECT_EQ(rawF32(a, 52), 6.0f);
    EXPECT_EQ(rawF32(a, 56), 3.0f);
    EXPECT_EQ(rawF32(a, 60), -1.0f);  // not a number
    EXPECT_EQ(char(a[71]), '3');
    EXPECT_EQ(rawI32(a, 76), 123456);
}

// The encoder fills one buffer and rewrites only the fields each record kind owns. Bytes a record
// does not write still hold the previous record's values, and these checks fix that behaviour byte
// for byte.
TEST(LayoutFileEncode, OneBufferCarriesBytesFromRecordToRecord) {
    const auto file = EncodeLayoutRecords(smallLayout(), 0, catalogueOf(2), "");
    // The second "1" record writes no Y: it keeps the sheet's.
    EXPECT_EQ(rawF32(record(file, 2), 4), 2070.0f);
    // The "2" record after the detail keeps the detail's X and edge-tape name.
    const auto two = record(file, 5);
    EXPECT_EQ(rawF32(two, 0), 600.0f);
    EXPECT_EQ(rawString(two, 357), "PVC 2");
    // The "2" record of material 1 writes its index 1 at 44, but its X and first edge name are
    // left over from detail 41.
    EXPECT_EQ(rawI32(two, 44), 1);
    // A shorter note leaves the tail of the longer one behind its length byte.
    EXPECT_EQ(char(record(file, 4)[110 + 1 + 4]), 't');  // "door" over "sheet note"
}

// With 30 catalogue materials and only 4 and 17 in use, each material still gets a "1" and a "2"
// record. Each carries its index, its number 100 + index and its sheet or detail count, so the
// file is 30 + 3 sheets + 30 + 1 detail records long.
TEST(LayoutFileEncode, EveryCatalogueMaterialGetsItsRecordsEvenWhenUnused) {
    LayoutStore store = emptyStore(30);
    setMaterial(store, 4, {sheet(1, 2000, 1000, 1, 1)}, {placed(0, 1, 0, 100, 100, 0, 0)});
    setMaterial(store, 17, {sheet(2, 2000, 1000, 0, 0), sheet(2, 2000, 1000, 0, 0)}, {});
    const auto file = EncodeLayoutRecords(store, 0, catalogueOf(30), "");
    int ones = 0, twos = 0;
    for (std::size_t i = 0; i < file.size() / R; ++i) {
        const auto rec = record(file, i);
        if (rec[109] == '1') {
            EXPECT_EQ(rawI32(rec, 44), ones);
            EXPECT_EQ(rawI32(rec, 40), 100 + ones);
            EXPECT_EQ(rawI32(rec, 324), ones == 4 ? 1 : ones == 17 ? 2 : 0);
            ++ones;
        }
        if (rec[109] == '2') {
            EXPECT_EQ(rawI32(rec, 324), twos == 4 ? 1 : 0);
            ++twos;
        }
    }
    EXPECT_EQ(ones, 30);
    EXPECT_EQ(twos, 30);
    EXPECT_EQ(file.size(), (30 + 3 + 30 + 1) * R);
}

// The trimmed 120-character header is cut into parts of 50, 50 and 20 characters at 110, 161 and
// 212, each with its own length byte. It is written into both "1" records and read back whole on
// restore.
TEST(LayoutFileEncode, HeaderOfHundredTwentyCharactersIsCutIntoFifties) {
    std::string header;
    // Every third character is "Ж", a single byte in code page 1251, so the length bytes count
    // characters, not UTF-8 bytes.
    for (int i = 0; i < 120; ++i) header += i % 3 == 0 ? "Ж" : i % 3 == 1 ? " " : "b";
    LayoutStore store = emptyStore(2);
    const auto file = EncodeLayoutRecords(store, 0, catalogueOf(2), "  " + header + "  ");
    for (std::size_t i : {0u, 1u}) {
        const auto one = record(file, i);
        ASSERT_EQ(one[109], '1');
        EXPECT_EQ(one[110], 50);
        EXPECT_EQ(one[161], 50);
        EXPECT_EQ(one[212], 20);
        EXPECT_EQ(one[263], 0);
        EXPECT_EQ(one[111], 0xC6);  // "Ж" in code page 1251
        // Character 51 sits at index 50, and 50 % 3 is 2, which picks "b".
        EXPECT_EQ(one[162], 'b');  // character 51
    }

    ScratchFolder dir;
    writeBytes(dir.file("h.sl3"), file);
    LayoutStore target = emptyStore(2, 3);
    const auto r = RestoreLayoutFile(target, catalogueOf(2), dir.file("h.sl3"));
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.header.has_value());
    EXPECT_EQ(*r.header, header);
}

// Hand-made records: zero everywhere but the listed fields.
std::vector<std::uint8_t> blank(char tag, std::size_t size = R) {
    std::vector<std::uint8_t> r(size, 0);
    r[109] = std::uint8_t(tag);
    return r;
}
// A "1" or "2" record holds the saw width at 0, the material number at 40, the index at 44 and the
// count of following sheets or details at 324.
std::vector<std::uint8_t> materialRecord(char tag, std::int32_t num, std::int32_t index, std::int32_t count,
                                         std::size_t size = R, float saw = 0) {
    auto r = blank(tag, size);
    setF32(r, 0, saw);
    setI32(r, 40, num);
    setI32(r, 44, index);
    setI32(r, 324, count);
    return r;
}
// A sheet of 3000 x 2000, usable 2990 x 1980, filed by material and position at 316 and 320; the
// number at 40 is matched against the catalogue on restore.
std::vector<std::uint8_t> sheetRecord(std::int32_t material, std::int32_t position, std::int32_t num,
                                      std::size_t size = R) {
    auto r = blank('M', size);
    setF32(r, 0, 3000);
    setF32(r, 4, 2000);
    setF32(r, 8, 2990);
    setF32(r, 12, 1980);
    setU16(r, 28, 4);
    setI32(r, 40, num);
    setI32(r, 44, material);
    setF32(r, 48, 5);
    setU16(r, 64, 2);
    r[66] = 1;
    setI32(r, 76, 9);
    setF32(r, 84, 6e6f);
    setF32(r, 92, 5e6f);
    setF32(r, 96, 7777);
    setI32(r, 100, 1);
    setI32(r, 104, -1);
    setString(r, 110, "  note ");
    setI32(r, 316, material);
    setI32(r, 320, position);
    r[356] = 'L';
    return r;
}
std::vector<std::uint8_t> detailRecord(std::int32_t material, std::int32_t position, std::int32_t num,
                                       std::size_t size = R) {
    auto r = blank('D', size);
    setF32(r, 0, 500);
    setF32(r, 4, 300);
    setI32(r, 16, 12);
    setF32(r, 20, 10);
    setF32(r, 24, 20);
    setU16(r, 28, 2);
    setI32(r, 32, 0);
    r[36] = 1;
    setI32(r, 40, num);
    setI32(r, 44, material);
    r[66] = 1;
    r[71] = 'A';
    setI32(r, 76, 555);
    setF32(r, 84, 150000);
    setString(r, 110, " n ");
    setString(r, 161, "name");
    setString(r, 212, "\xC7\xE0\xEA\xE0\xE7");  // "Заказ"
    setString(r, 263, "g ");
    setI32(r, 316, material);
    setI32(r, 320, position);
    setString(r, 328, " a2 ");
    setI32(r, 352, 31);
    // Older records are too short for the edge-tape names from byte 357 on, so only full-size
    // records get them.
    if (size == R) {
        setString(r, 357, "PVC");
        setString(r, 408, "   ");
        setString(r, 459, "");
        setString(r, 510, "ABS");
    }
    return r;
}
// The rest number is written as 16 bits at 28 and the pieces at 100, where the restore reads them
// back.
std::vector<std::uint8_t> restRecord(std::int32_t number, std::int32_t num) {
    auto r = blank('R');
    setF32(r, 0, 10);
    setF32(r, 4, 20);
    setF32(r, 8, 30);
    setF32(r, 12, 40);
    setU16(r, 28, std::uint16_t(number));
    setI32(r, 32, 0);
    setI32(r, 40, num);
    setI32(r, 44, 0);
    setF32(r, 84, 1200);
    setI32(r, 100, 3);
    setString(r, 110, " R12 ");
    return r;
}
// Concatenates records into one file image.
std::vector<std::uint8_t> join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Besides the "1" record of each material, the file holds a stray record tagged "Q", a detail
// naming number 999 that no material has, and a rest naming 102. The restore still succeeds, fills
// the slot the store was about to fill, and takes the saw width from the last "1" record.
TEST(LayoutFileRestore, HandMadeRecordsFillTheNextSlot) {
    const auto catalogue = catalogueOf(3);
    // Sheet 0 names material 101 (index 1); the detail names a material the
    // catalogue lost; the rest names material 102.
    const auto file = join({materialRecord('1', 100, 0, 1, R, 1.5f), sheetRecord(0, 0, 101),
                            materialRecord('1', 101, 1, 0), blank('Q'), materialRecord('1', 102, 2, 0, R, 3.5f),
                            materialRecord('2', 100, 0, 1), detailRecord(0, 0, 999), materialRecord('2', 101, 1, 0),
                            materialRecord('2', 102, 2, 0), restRecord(4464, 102)});
    ScratchFolder dir;
    writeBytes(dir.file("a.sl3"), file);
    LayoutStore store = emptyStore(3, 5);
    const auto r = RestoreLayoutFile(store, catalogue, dir.file("a.sl3"), english());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.slot, 5);
    EXPECT_EQ(store.ShownSlot, 5);
    EXPECT_EQ(store.NextSlot, 6);
    EXPECT_EQ(r.status, (StatusMessage{"Open Layout \"" + dir.file("a.sl3") + "\"", IconInfo, 20}));
    EXPECT_EQ(store.LayoutSawWidth, 3.5f);
    EXPECT_EQ(store.SheetCount, (std::vector<std::int32_t>{1, 0, 0}));
    EXPECT_EQ(store.DetailCount, (std::vector<std::int32_t>{1, 0, 0}));
    EXPECT_EQ(store.Computed(5), (std::vector<std::uint8_t>{1, 0, 0}));
    ASSERT_TRUE(r.header.has_value());
    EXPECT_EQ(*r.header, "");

    // The sheet sits in material 0's list, following byte 316, while its MatIndex of 1 comes from
    // number 101 at byte 40.
    const List& s = store.Sheets(5)[0].at(0);
    EXPECT_EQ(s.X, 3000.0f);
    EXPECT_EQ(s.Y, 2000.0f);
    EXPECT_EQ(s.UX, 2990.0f);
    EXPECT_EQ(s.UY, 1980.0f);
    EXPECT_EQ(s.NC, 4);
    EXPECT_EQ(s.Num, 101);
    EXPECT_EQ(s.MatIndex, 1);
    EXPECT_EQ(s.TL, 5.0f);
    EXPECT_EQ(s.DetailCount, 2);
    EXPECT_EQ(s.Used, 1);
    EXPECT_EQ(s.PRT, 9);
    EXPECT_EQ(s.Area, 6e6f);
    EXPECT_EQ(s.WasteArea, 5e6f);
    EXPECT_EQ(s.CutLength, 7777.0f);
    EXPECT_EQ(s.Copies, 1);
    EXPECT_EQ(s.RepeatOf, -1);
    EXPECT_EQ(s.Note, "note");
    EXPECT_EQ(s.Pr, 'L');

    // The detail's number 999 matches no material, so it takes the first material's number and
    // index.
    const Detail& d = store.Details(5)[0].at(0);
    EXPECT_EQ(d.X, 500.0f);
    EXPECT_EQ(d.Y, 300.0f);
    EXPECT_EQ(d.Id, 12);
    EXPECT_EQ(d.PosX, 10.0f);
    EXPECT_EQ(d.PosY, 20.0f);
    EXPECT_EQ(d.NC, 2);
    EXPECT_EQ(d.SheetIndex, 0);
    EXPECT_EQ(d.Rotation, 1);
    EXPECT_EQ(d.Num, 100);  // unknown number: the first material of the list
    EXPECT_EQ(d.MatIndex, 0);
    EXPECT_EQ(d.Placed, 1);
    EXPECT_EQ(d.PD, 'A');
    EXPECT_EQ(d.Fold, 555);
    EXPECT_EQ(d.Area, 150000.0f);
    // Text fields lose their surrounding spaces, and the order text is converted from code page
    // 1251.
    EXPECT_EQ(d.Note, "n");
    EXPECT_EQ(d.NameE, "name");
    EXPECT_EQ(d.Zakaz, "Заказ");
    EXPECT_EQ(d.NoteG, "g");
    EXPECT_EQ(d.Aux2, "a2");
    EXPECT_EQ(d.Aux3, 31);
    EXPECT_EQ(d.NameEL, "PVC");
    EXPECT_EQ(d.NameET, "-");  // blank names become "-"
    EXPECT_EQ(d.NameER, "-");
    EXPECT_EQ(d.NameEB, "ABS");

    ASSERT_EQ(store.Rests(5).size(), 1u);
    const RestM& rest = store.Rests(5)[0];
    EXPECT_EQ(rest.X, 10.0f);
    EXPECT_EQ(rest.H, 40.0f);
    EXPECT_EQ(rest.Number, 4464);
    EXPECT_EQ(rest.Num, 102);
    EXPECT_EQ(rest.MatIndex, 2);
    EXPECT_EQ(rest.Area, 1200.0f);
    EXPECT_EQ(rest.Pieces, 3);
    EXPECT_EQ(rest.Name, "R12");
}

// Saving 70000 and restoring gives 4464, which is 70000 − 65536, while the name keeps its full
// text.
TEST(LayoutFileRestore, RestNumberKeepsItsLowSixteenBits) {
    ScratchFolder dir;
    LayoutStore store = smallLayout();
    // SaveLayoutFile adds ".sl3" to "n", so the restore reads "n.sl3".
    ASSERT_TRUE(SaveLayoutFile(store, 0, "", catalogueOf(2), dir.file("n")).ok);
    store.NextSlot = 1;
    ASSERT_TRUE(RestoreLayoutFile(store, catalogueOf(2), dir.file("n.sl3")).ok);
    ASSERT_EQ(store.Rests(1).size(), 1u);
    EXPECT_EQ(store.Rests(1)[0].Number, 4464);
    EXPECT_EQ(store.Rests(1)[0].Name, "R70000");
}

// A rest once stored in stock keeps its stock row id in bytes that no
// record kind of the format writes (561 to 563: the tag "Stk") and in bytes
// the rest record does not list (16 to 23: the id, low half first). Files
// without stored rests come out as before.
TEST(LayoutFileRestMark, StoredRestKeepsItsStockRowWhereNoReaderLooks) {
    // The low half, 0x2A, goes to bytes 16 to 19 and the high half, 1, to bytes 20 to 23.
    const std::int64_t id = 0x10000002A;  // beyond 32 bits
    LayoutStore store = smallLayout();
    const auto plain = EncodeLayoutRecords(store, 0, catalogueOf(2), "");
    // Without a stored rest, every byte from 561 to the end of each record stays zero.
    for (std::size_t i = 0; i < plain.size() / R; ++i)
        for (std::size_t b = 561; b < R; ++b) EXPECT_EQ(record(plain, i)[b], 0) << i << " " << b;

    // An unstored second rest follows the stored one, to show the mark does not leak through the
    // shared buffer.
    RestM second = store.Rests(0)[0];
    second.Number = 5;
    second.Name = "R5";
    store.Rests(0)[0].StockId = id;
    store.Rests(0).push_back(second);
    const auto file = EncodeLayoutRecords(store, 0, catalogueOf(2), "");
    // "1" M "1" "2" D "2" R R A
    const auto stored = record(file, 6), unstored = record(file, 7);
    ASSERT_EQ(char(stored[109]), 'R');
    EXPECT_EQ(std::string(stored.begin() + 561, stored.end()), "Stk");
    EXPECT_EQ(rawI32(stored, 16), 0x2A);
    EXPECT_EQ(rawI32(stored, 20), 1);
    EXPECT_EQ(rawString(stored, 110), "R70000");
    EXPECT_EQ(std::string(unstored.begin() + 561, unstored.end()), std::string(3, '\0'))
        << "the buffer must not carry the mark to the next rest";

    ScratchFolder dir;
    ASSERT_TRUE(SaveLayoutFile(store, 0, "", catalogueOf(2), dir.file("s")).ok);
    // NextSlot 1 makes the restore go into slot 1, leaving slot 0 as written.
    store.NextSlot = 1;
    ASSERT_TRUE(RestoreLayoutFile(store, catalogueOf(2), dir.file("s.sl3")).ok);
    ASSERT_EQ(store.Rests(1).size(), 2u);
    EXPECT_EQ(store.Rests(1)[0].StockId, id);
    EXPECT_EQ(store.Rests(1)[1].StockId, 0);

    // Files of other writers: bytes 16 to 23 left over from a detail record,
    // or a tag without an id, read as not stored.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> rest;
        std::int64_t expected;
    };
    // Builds a rest record with chosen values at 16 and 20 and a three-byte tag at 561.
    auto withBytes = [](std::int32_t low, std::int32_t high, const char* tag) {
        auto r = restRecord(4464, 100);
        setI32(r, 16, low);
        setI32(r, 20, high);
        for (std::size_t i = 0; i < 3; ++i) r[561 + i] = std::uint8_t(tag[i]);
        return r;
    };
    // Only the exact tag "Stk" together with an id above zero gives a stock id; anything else
    // reads as 0.
    const Case cases[] = {
        {"leftovers of a detail, no tag", withBytes(41, 1098907648, "\0\0\0"), 0},
        {"leftovers and another tag", withBytes(41, 0, "Stx"), 0},
        {"tag with no id", withBytes(0, 0, "Stk"), 0},
        {"tag with a negative id", withBytes(-1, -1, "Stk"), 0},
        {"tag and id", withBytes(7, 0, "Stk"), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir.file("h.sl3"), join({materialRecord('1', 100, 0, 0), materialRecord('2', 100, 0, 0), c.rest}));
        LayoutStore target = emptyStore(1, 2);
        ASSERT_TRUE(RestoreLayoutFile(target, catalogueOf(1), dir.file("h.sl3")).ok);
        ASSERT_EQ(target.Rests(2).size(), 1u);
        EXPECT_EQ(target.Rests(2)[0].StockId, c.expected);
    }
}

// Files of the older 360-byte records, of two, three and more records: the
// two- and three-record files hold one whole 564-byte record with a known
// tag at byte 109 and must still be read as the older format.
TEST(LayoutFileRestore, OlderRecordSize) {
    // Each case must be read as the older size and restored into a fresh store. Edge names come
    // out as "-" because older records end before byte 357.
    const std::size_t O = kOldLayoutRecordSize;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        int materials;
        std::size_t sheets, details;
    };
    const std::vector<Case> cases = {
        {"two records", join({materialRecord('1', 100, 0, 1, O), sheetRecord(0, 0, 100, O)}), 1, 1, 0},
        {"three records",
         join({materialRecord('1', 100, 0, 1, O), sheetRecord(0, 0, 100, O), materialRecord('2', 100, 0, 0, O)}), 1,
         1, 0},
        {"sheets and details",
         join({materialRecord('1', 100, 0, 1, O), sheetRecord(0, 0, 100, O), materialRecord('1', 101, 1, 0, O),
               materialRecord('2', 100, 0, 2, O), detailRecord(0, 0, 100, O), detailRecord(0, 1, 100, O),
               materialRecord('2', 101, 1, 0, O)}),
         2, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(LayoutRecordSizeOf(ConstBytes(c.file)), O);
        ScratchFolder dir;
        writeBytes(dir.file("old.sl3"), c.file);
        LayoutStore store = emptyStore(c.materials, 2);
        const auto r = RestoreLayoutFile(store, catalogueOf(c.materials), dir.file("old.sl3"));
        ASSERT_TRUE(r.ok) << r.status.text;
        EXPECT_FALSE(r.header.has_value());  // RHeader keeps its text
        ASSERT_EQ(store.Sheets(2)[0].size(), c.sheets);
        ASSERT_EQ(store.Details(2)[0].size(), c.details);
        const List& s = store.Sheets(2)[0][0];
        EXPECT_EQ(s.X, 3000.0f);
        EXPECT_EQ(s.NC, 4);
        EXPECT_EQ(s.PRT, 0);  // not read from the older records
        EXPECT_EQ(s.Pr, 'L');
        EXPECT_EQ(s.Note, "note");
        for (const Detail& d : store.Details(2)[0]) {
            EXPECT_EQ(d.X, 500.0f);
            EXPECT_EQ(d.Aux3, 31);
            EXPECT_EQ(d.NameEL, "-");
            EXPECT_EQ(d.NameET, "-");
            EXPECT_EQ(d.NameER, "-");
            EXPECT_EQ(d.NameEB, "-");
        }
        // A material counts as computed only when it received detail records; a file with sheets
        // alone leaves the flag at 0.
        EXPECT_EQ(store.Computed(2)[0], c.details > 0 ? 1 : 0);
    }
}

// The size is R when the length is a multiple of R and the last record's tag at byte 109 is known,
// and 360 when the same holds for 360-byte records. In every other case, including empty and
// too-short files, it is 0.
TEST(LayoutFileRestore, RecordSizeIsDecidedByLengthAndLastTag) {
    auto filled = [](std::size_t length, std::size_t tagAt, char tag) {
        std::vector<std::uint8_t> f(length, 0);
        if (tagAt < length) f[tagAt] = std::uint8_t(tag);
        return f;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        std::size_t expected;
    };
    const std::vector<Case> cases = {
        {"one current record", filled(R, 109, 'M'), R},
        {"two current records", filled(2 * R, R + 109, 'A'), R},
        {"current length, last tag unknown", filled(2 * R, R + 109, 'x'), 0},
        {"current length, only the first tag", filled(2 * R, 109, '1'), 0},
        {"older records", filled(3 * 360, 2 * 360 + 109, 'D'), 360},
        {"older length, unknown tag", filled(3 * 360, 2 * 360 + 109, 'Z'), 0},
        {"neither length", filled(R + 1, 109, '1'), 0},
        {"empty", {}, 0},
        {"shorter than a record", filled(200, 109, '1'), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(LayoutRecordSizeOf(ConstBytes(c.file)), c.expected) << c.name;
}

// Copies everything a restore could touch: the contents of the slot NextSlot points at, the
// per-material tables, the saw width and both slot numbers. One comparison then shows whether a
// refused file changed anything.
struct StoreSnapshot {
    std::vector<std::vector<List>> sheets;
    std::vector<std::vector<Detail>> details;
    std::vector<RestM> rests;
    ShapeStore shapes;
    std::vector<std::int32_t> sheetCount, detailCount;
    std::vector<float> kerf;
    float saw;
    int shown, next;
    static StoreSnapshot of(LayoutStore& s) {
        return {s.Sheets(s.NextSlot), s.Details(s.NextSlot), s.Rests(s.NextSlot), s.Shapes(s.NextSlot),
                s.SheetCount, s.DetailCount, s.MaterialKerf, s.LayoutSawWidth, s.ShownSlot, s.NextSlot};
    }
    bool operator==(const StoreSnapshot&) const = default;
};

// A damaged or refused file changes neither the shown layout, the slot it
// would fill, nor the history.
TEST(LayoutFileRestore, DamagedFilesChangeNothing) {
    const std::size_t O = kOldLayoutRecordSize;
    // A valid two-material file, at record indexes 0 to 5: "1" for material 0 with one sheet, the
    // sheet, "1" for material 1, "2" for material 0 with one detail, the detail, and "2" for
    // material 1.
    auto base = [] {
        return join({materialRecord('1', 100, 0, 1), sheetRecord(0, 0, 100), materialRecord('1', 101, 1, 0),
                     materialRecord('2', 100, 0, 1), detailRecord(0, 0, 100), materialRecord('2', 101, 1, 0)});
    };
    // Overwrites one 32-bit field at offset off of record rec in a fresh copy of the base.
    auto with = [&](std::size_t rec, std::size_t off, std::int32_t v) {
        auto f = base();
        setI32(f, rec * R + off, v);
        return f;
    };
    // Appends a rest whose pieces at byte 100 are replaced.
    auto withRest = [&](std::int32_t pieces) {
        auto f = base();
        auto rest = restRecord(12, 100);
        setI32(rest, 100, pieces);
        f.insert(f.end(), rest.begin(), rest.end());
        return f;
    };
    auto truncated = base();
    truncated.resize(truncated.size() - 1);
    auto lastTagUnknown = base();
    lastTagUnknown[5 * R + 109] = 'x';
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
    };
    // Offsets follow the helpers: 44 is the material index, 324 the count, 316 and 320 a sheet's
    // or detail's material and position, and 100 the copies or pieces. Each case breaks exactly
    // one thing.
    const std::vector<Case> cases = {
        {"material index beyond the catalogue", with(2, 44, 2)},
        {"negative material index", with(0, 44, -1)},
        {"negative sheet count", with(0, 324, -1)},
        {"huge sheet count", with(0, 324, 0x7FFFFFFF)},
        {"huge detail count", with(3, 324, 0x40000000)},
        {"detail material index beyond the catalogue", with(3, 44, 7)},
        {"sheet position beyond its array", with(1, 320, 1)},
        {"negative sheet position", with(1, 320, -1)},
        {"sheet in a material without sheets", with(1, 316, 1)},
        {"sheet with a negative material", with(1, 316, -5)},
        {"detail position beyond its array", with(4, 320, 1)},
        {"detail material beyond the catalogue", with(4, 316, 2)},
        {"sheet repeated more than a million times", with(1, 100, 1000001)},
        {"negative sheet copies", with(1, 100, -1)},
        {"rest of more than a million pieces", withRest(0x7FFFFFFF)},
        {"rest of negative pieces", withRest(-3)},
        {"sheet before its material record",
         join({sheetRecord(0, 0, 100), materialRecord('1', 100, 0, 1), materialRecord('1', 101, 1, 0)})},
        {"length not a whole number of records", truncated},
        {"last tag unknown", lastTagUnknown},
        {"empty file", {}},
        {"older records with a bad position",
         join({materialRecord('1', 100, 0, 1, O), sheetRecord(0, 3, 100, O)})},
    };
    const auto catalogue = catalogueOf(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        writeBytes(dir.file("bad.sl3"), c.file);
        LayoutStore store = smallLayout();
        store.Shapes(0)[0].y2 = 4;  // comparable with itself
        store.NextSlot = 1;
        // The target slot is filled beforehand so the snapshot would show it if a refusal cleared
        // it.
        store.slot(1) = store.slot(0);  // a slot that already holds something
        store.MaterialKerf = {1, 2};
        LayoutHistory history;
        history.items = {"10:00:00"};
        history.selected = 0;
        history.editText = "10:00:00";
        const auto before = StoreSnapshot::of(store);
        // On success LoadLayoutFile also adds an entry with the given time text to the history; a
        // refusal must add none.
        const auto r = LoadLayoutFile(store, history, catalogue, dir.file("bad.sl3"), "11:00:00", english());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status,
                  (StatusMessage{"File is Destroyed \"" + dir.file("bad.sl3") + "\". Input Data Error", IconError, 20}));
        EXPECT_TRUE(StoreSnapshot::of(store) == before);
        EXPECT_EQ(history.items, std::vector<std::string>{"10:00:00"});
        EXPECT_EQ(history.editText, "10:00:00");
    }
    // The base itself restores, so every refusal above comes from its change.
    ScratchFolder dir;
    writeBytes(dir.file("good.sl3"), base());
    LayoutStore store = emptyStore(2);
    EXPECT_TRUE(RestoreLayoutFile(store, catalogue, dir.file("good.sl3")).ok);
    writeBytes(dir.file("rest.sl3"), withRest(3));
    EXPECT_TRUE(RestoreLayoutFile(store, catalogue, dir.file("rest.sl3")).ok);
}

// The file carries 30 materials with material 27 in use. A 25-material catalogue refuses it with
// the Russian message and changes nothing, while a catalogue of 30 restores it into slot 1,
// appends "09:31:00 R" to the history and selects it.
TEST(LayoutFileRestore, FileOfThirtyMaterialsIsRefusedByTwentyFive) {
    LayoutStore saved = emptyStore(30);
    setMaterial(saved, 0, {sheet(1, 2000, 1000, 1, 1)}, {placed(0, 1, 0, 100, 100, 0, 0)});
    setMaterial(saved, 27, {sheet(2, 2000, 1000, 1, 1)}, {placed(1, 2, 0, 100, 100, 0, 0)});
    ScratchFolder dir;
    ASSERT_TRUE(SaveLayoutFile(saved, 0, "head", catalogueOf(30), dir.file("thirty.sl3")).ok);

    LayoutStore store = smallLayout();
    store.Shapes(0)[0].y2 = 4;
    store.NextSlot = 1;
    LayoutHistory history;
    history.items = {"09:00:00"};
    history.selected = 0;
    const auto before = StoreSnapshot::of(store);
    MessageTable russian;
    russian.setLanguage(LangRussian);
    const auto r = LoadLayoutFile(store, history, catalogueOf(25), dir.file("thirty.sl3"), "09:30:00", russian);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status.text,
              "Разрушен файл \"" + dir.file("thirty.sl3") + "\". Ошибка в исходных данных");
    EXPECT_EQ(r.status.icon, IconError);
    EXPECT_TRUE(StoreSnapshot::of(store) == before);
    EXPECT_EQ(store.ShownSlot, 0);
    EXPECT_EQ(history.items.size(), 1u);
    EXPECT_EQ(history.selected, 0);

    // The same file restores into a catalogue of thirty.
    EXPECT_TRUE(LoadLayoutFile(store, history, catalogueOf(30), dir.file("thirty.sl3"), "09:31:00").ok);
    EXPECT_EQ(history.items, (std::vector<std::string>{"09:00:00", "09:31:00 R"}));
    EXPECT_EQ(history.selected, 1);
    EXPECT_EQ(store.ShownSlot, 1);
    EXPECT_EQ(store.NextSlot, 2);
}

// Saves two sheets of material 0 and one of material 2, then restores them into the last slot,
// which already holds a layout with values the file does not carry. NextSlot stays at 100 instead
// of moving past it.
TEST(LayoutFileRestore, SavedLayoutComesBackWithRenumberedSheets) {
    LayoutStore store = emptyStore(3);
    setMaterial(store, 0, {sheet(1, 2000, 1000, 1, 1), sheet(1, 2000, 1000, 0, 0)},
                {placed(0, 1, 0, 100, 100, 0, 0)});
    setMaterial(store, 2, {sheet(2, 2500, 1200, 2, 1)}, {placed(1, 2, 0, 100, 100, 0, 0), unplaced(2, 3, 50, 50)});
    store.Sheets(0)[2][0].Cuts = {CutSegment{0, 0, 10, 0, 0, 1, 0, 0}};
    store.Shapes(0) = {ShapeRecord{10, 20, -1, -1, -1, -1, -1, -1, -1, 'b', 5}, ShapeRecord{}};
    store.LayoutSawWidth = 4;
    ScratchFolder dir;
    const auto saved = SaveLayoutFile(store, 0, "", catalogueOf(3), dir.file("all.sl3"));
    ASSERT_TRUE(saved.ok);

    // Restore into slot 100, which already holds an older layout.
    LayoutStore target = smallLayout();
    target.NextSlot = LayoutStore::kLastSlot;
    target.slot(100) = store.slot(0);
    target.slot(100).Sheets[0][0].SheetId = 40;
    target.slot(100).Sheets[0][0].FirstCut = 'Y';
    target.slot(100).Details[2][1].Dist1 = "spacer";
    target.Rests(100) = {RestM{}, RestM{}};
    const auto r = RestoreLayoutFile(target, catalogueOf(3), dir.file("all.sl3"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.slot, 100);
    EXPECT_EQ(target.ShownSlot, 100);
    EXPECT_EQ(target.NextSlot, 100);

    const auto& sheets = target.Sheets(100);
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].size(), 2u);
    EXPECT_TRUE(sheets[1].empty());
    ASSERT_EQ(sheets[2].size(), 1u);
    // The file carries no SheetId: the sheets are numbered over the job again.
    EXPECT_EQ(sheets[0][0].SheetId, 0);
    EXPECT_EQ(sheets[0][1].SheetId, 1);
    EXPECT_EQ(sheets[2][0].SheetId, 2);
    // Cut lists start empty; fields the file does not carry keep the slot's values.
    EXPECT_TRUE(sheets[2][0].Cuts.empty());
    EXPECT_EQ(sheets[0][0].FirstCut, 'Y');
    EXPECT_EQ(target.Details(100)[2][1].Dist1, "spacer");
    // The rests of the slot's older layout are not carried over.
    EXPECT_TRUE(target.Rests(100).empty());
    EXPECT_EQ(target.Shapes(100), store.Shapes(0));
    // Apart from SheetId, FirstCut and the cut lists, the sheets come back equal. The details come
    // back equal apart from their edge names, which read "-", and Dist1, which the slot keeps.
    for (std::size_t m : {0u, 2u}) {
        for (std::size_t i = 0; i < sheets[m].size(); ++i) {
            List expected = store.Sheets(0)[m][i];
            expected.SheetId = sheets[m][i].SheetId;
            expected.FirstCut = sheets[m][i].FirstCut;
            expected.Cuts.clear();
            EXPECT_EQ(sheets[m][i], expected);
        }
        for (std::size_t i = 0; i < store.Details(0)[m].size(); ++i) {
            Detail expected = store.Details(0)[m][i];
            expected.NameEL = expected.NameET = expected.NameER = expected.NameEB = "-";
            expected.Dist1 = target.Details(100)[m][i].Dist1;
            EXPECT_EQ(target.Details(100)[m][i], expected);
        }
    }
    // Materials 0 and 2 had details and count as computed. SheetCount and DetailCount hold 2, 0, 1
    // and 1, 0, 2, the unplaced detail included.
    EXPECT_EQ(target.Computed(100), (std::vector<std::uint8_t>{1, 0, 1}));
    EXPECT_EQ(target.SheetCount, (std::vector<std::int32_t>{2, 0, 1}));
    EXPECT_EQ(target.DetailCount, (std::vector<std::int32_t>{1, 0, 2}));
    EXPECT_EQ(target.MaterialNum, (std::vector<std::int32_t>{100, 101, 102}));
    EXPECT_EQ(target.LayoutSawWidth, 4.0f);
}

// The file describes two materials, material 0 without sheets. In the target slot, material 0 and
// the catalogue's third material start empty and uncomputed instead of keeping the slot's older
// layout.
TEST(LayoutFileRestore, MaterialsTheFileDoesNotDescribeStartEmpty) {
    LayoutStore saved = emptyStore(2);
    setMaterial(saved, 1, {sheet(1, 2000, 1000, 1, 1)}, {placed(0, 1, 0, 100, 100, 0, 0)});
    ScratchFolder dir;
    ASSERT_TRUE(SaveLayoutFile(saved, 0, "", catalogueOf(2), dir.file("two.sl3")).ok);

    // The catalogue has grown since; the slot held a layout of three materials.
    LayoutStore store = emptyStore(3, 4);
    setMaterial(store, 0, {sheet(5, 900, 900, 1, 1)}, {placed(7, 5, 0, 10, 10, 0, 0)}, 4);
    setMaterial(store, 2, {sheet(6, 900, 900, 1, 1)}, {placed(8, 6, 0, 10, 10, 0, 0)}, 4);
    ASSERT_TRUE(RestoreLayoutFile(store, catalogueOf(3), dir.file("two.sl3")).ok);
    EXPECT_TRUE(store.Sheets(4)[0].empty());
    EXPECT_EQ(store.Sheets(4)[1].size(), 1u);
    EXPECT_TRUE(store.Sheets(4)[2].empty());
    EXPECT_TRUE(store.Details(4)[2].empty());
    EXPECT_EQ(store.Computed(4), (std::vector<std::uint8_t>{0, 1, 0}));
}

// The ".kw3" companion holds one float per material, and extra entries beyond the catalogue are
// kept as well. When the companion is missing, is not a whole number of floats, or is shorter than
// the catalogue, the uncovered materials get 2.5.
TEST(LayoutFileKerf, CompanionGivesTheSawWidths) {
    auto floats = [](std::vector<float> v) {
        std::vector<std::uint8_t> b(v.size() * 4);
        for (std::size_t i = 0; i < v.size(); ++i) setF32(b, i * 4, v[i]);
        return b;
    };
    struct Case {
        const char* name;
        bool exists;
        std::vector<std::uint8_t> kw3;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {"one per material", true, floats({3.2f, 4.4f}), {3.2f, 4.4f}},
        {"more than the catalogue", true, floats({3.2f, 4.4f, 5}), {3.2f, 4.4f, 5}},
        {"missing", false, {}, {2.5f, 2.5f}},
        {"broken float", true, {1, 2, 3, 4, 5}, {2.5f, 2.5f}},
        {"fewer than the catalogue", true, floats({3.2f}), {3.2f, 2.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        writeBytes(dir.file("k.sl3"),
                   join({materialRecord('1', 100, 0, 0, R, 1.0f), materialRecord('1', 101, 1, 0, R, 2.5f)}));
        if (c.exists) writeBytes(dir.file("k.kw3"), c.kw3);
        LayoutStore store = emptyStore(2);
        ASSERT_TRUE(RestoreLayoutFile(store, catalogueOf(2), dir.file("k.sl3")).ok);
        // The last "1" record's saw width is the layout's.
        EXPECT_EQ(store.LayoutSawWidth, 2.5f);
        EXPECT_EQ(store.MaterialKerf, c.expected);
    }
}

// ".sl3" is added unless the name already ends in it, compared case-sensitively; the companion
// uses the same stem with ".kw3".
TEST(LayoutFileSave, NamesFilesAndReportsTheSave) {
    struct Case {
        const char* chosen;
        const char* written;
    };
    const std::vector<Case> names = {
        {"plan", "plan.sl3"}, {"plan.sl3", "plan.sl3"}, {"plan.SL3", "plan.SL3.sl3"}, {"plan.sl", "plan.sl.sl3"}};
    for (const Case& c : names) EXPECT_EQ(LayoutFileName(c.chosen), c.written);
    EXPECT_EQ(LayoutKerfFileName("/a/b/plan.sl3"), "/a/b/plan.kw3");

    ScratchFolder dir;
    const auto catalogue = catalogueOf(2);
    MessageTable russian;
    russian.setLanguage(LangRussian);
    const auto r = SaveLayoutFile(smallLayout(), 0, "", catalogue, dir.file("cut.SL3"), russian);
    ASSERT_TRUE(r.ok);
    // "cut.SL3" does not end in lowercase ".sl3", so the file becomes "cut.SL3.sl3" and its
    // companion "cut.SL3.kw3".
    EXPECT_EQ(r.fileName, dir.file("cut.SL3.sl3"));
    EXPECT_EQ(r.status, (StatusMessage{"Раскрой \"" + r.fileName + "\" сохранен", IconInfo, 20}));
    EXPECT_EQ(readBytes(r.fileName), EncodeLayoutRecords(smallLayout(), 0, catalogue, ""));
    const auto kw3 = readBytes(dir.file("cut.SL3.kw3"));
    // The companion holds one 4-byte float per catalogue material, two here.
    ASSERT_EQ(kw3.size(), 8u);
    EXPECT_EQ(rawF32(kw3, 0), 3.0f);
    EXPECT_EQ(rawF32(kw3, 4), 4.0f);

    EXPECT_EQ(SaveLayoutFile(smallLayout(), 0, "", catalogue, dir.file("x"), english()).status.text,
              "Layout \"" + dir.file("x.sl3") + "\" saved");

    // A folder that does not exist: the save ends without a message.
    const auto failed = SaveLayoutFile(smallLayout(), 0, "", catalogue, dir.file("none/plan"), english());
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.status.empty());
}

}  // namespace
}  // namespace kalvex
