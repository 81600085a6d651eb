/*
 * Writes and reads a layout as a file of fixed-size records, each marked by a tag byte at
 * kLayoutTagOffset, with a companion kerf file holding one float per catalogue material. Saving
 * streams records through LayoutEncoder in a fixed order: for each material a '1' head and its
 * sheets, then for each material a '2' head and its details, then all rests, then all shapes.
 * replaceFiles writes the layout and the kerf file together. Reading takes the record size from
 * the last record's tag and runs LayoutDecoder onto a copy of the slot's arrays, throwing Damaged
 * at any inconsistency. RestoreLayoutFile changes the store only after a full decode, and
 * LoadLayoutFile adds the history entry.
 */
#include "core/diagrams/layout_file.h"

#include <cmath>
#include <exception>
#include <limits>
#include <memory>

#include "core/common/cp1251.h"
#include "core/engine/slot_materials.h"

#include "core/common/file_io.h"
#include "core/diagrams/text_helpers.h"
#include "core/files/read_support.h"

namespace kalvex {

namespace {

// A header is stored as four 50-character pieces, starting 51 bytes apart, in the '1' records.
constexpr std::size_t kHeaderPieces = 4;
constexpr std::size_t kHeaderPiece = 50;
constexpr std::size_t kHeaderOffsets[kHeaderPieces] = {110, 161, 212, 263};

// These are the six record kinds the decoder reads. LayoutRecordSizeOf uses this check to
// recognise a file.
bool knownTag(std::uint8_t tag) {
    switch (tag) {
        case '1': case 'M': case '2': case 'D': case 'R': case 'A': return true;
        default: return false;
    }
}

std::uint8_t byteOf(char c) { return static_cast<std::uint8_t>(c); }
char charOf(std::uint8_t b) { return static_cast<char>(b); }

// Shape values that are not numbers are written as -1.
float shapeValue(float v) { return std::isnan(v) ? -1.0f : v; }

// The text is cut to `capacity` characters first and trimmed afterwards, so the trim cannot make
// room for more characters.
void putText(Bytes rec, std::size_t off, std::size_t capacity, const std::string& text, bool trimmed) {
    std::string t = firstCharacters(text, capacity);
    if (trimmed) t = trimText(t);
    putShortString(rec, off, capacity, t);
}

// Only these four fields are written, so the rest of a head record repeats whatever the shared
// buffer held from the record before.
void writeMaterialHead(Bytes rec, char tag, std::int32_t num, std::int32_t material, std::int32_t count) {
    putI32(rec, 40, num);
    putI32(rec, 44, material);
    putU8(rec, kLayoutTagOffset, byteOf(tag));
    putI32(rec, 324, count);
}

// The material and position at 316 and 320 are what the decoder uses to place the sheet. Num and
// MatIndex at 40 and 44 are resolved against the catalogue when the file is read.
void writeSheet(Bytes rec, const List& s, std::int32_t material, std::int32_t position) {
    putF32(rec, 0, s.X);
    putF32(rec, 4, s.Y);
    putF32(rec, 8, s.UX);
    putF32(rec, 12, s.UY);
    putU16(rec, 28, s.NC);
    putI32(rec, 40, s.Num);
    putI32(rec, 44, s.MatIndex);
    putF32(rec, 48, s.TL);
    putF32(rec, 52, s.TT);
    putF32(rec, 56, s.TR);
    putF32(rec, 60, s.TB);
    putU16(rec, 64, s.DetailCount);
    putU8(rec, 66, s.Used);
    putI32(rec, 76, s.PRT);
    putF32(rec, 84, s.Area);
    putF32(rec, 88, s.RestArea);
    putF32(rec, 92, s.WasteArea);
    putF32(rec, 96, s.CutLength);
    putI32(rec, 100, s.Copies);
    putI32(rec, 104, s.RepeatOf);
    putU8(rec, 108, s.Turned);
    putU8(rec, kLayoutTagOffset, byteOf('M'));
    putText(rec, 110, 50, s.Note, true);
    putI32(rec, 316, material);
    putI32(rec, 320, position);
    putU8(rec, 356, byteOf(s.Pr));
}

// The four edge names are written untrimmed, and the decoder also reads them untrimmed.
void writeDetail(Bytes rec, const Detail& d, std::int32_t material, std::int32_t position) {
    putF32(rec, 0, d.X);
    putF32(rec, 4, d.Y);
    putI32(rec, 16, d.Id);
    putF32(rec, 20, d.PosX);
    putF32(rec, 24, d.PosY);
    putU16(rec, 28, d.NC);
    putI32(rec, 32, d.SheetIndex);
    putU8(rec, 36, d.Rotation);
    putU8(rec, 37, d.Rotated);
    putI32(rec, 40, d.Num);
    putI32(rec, 44, d.MatIndex);
    putU8(rec, 66, d.Placed);
    putU8(rec, 67, d.EL);
    putU8(rec, 68, d.ET);
    putU8(rec, 69, d.ER);
    putU8(rec, 70, d.EB);
    putU8(rec, 71, byteOf(d.PD));
    putI32(rec, 72, d.Aux1);
    putI32(rec, 76, d.Fold);
    putU8(rec, 80, d.SetZ);
    putF32(rec, 84, d.Area);
    putU8(rec, kLayoutTagOffset, byteOf('D'));
    putText(rec, 110, 50, d.Note, true);
    putText(rec, 161, 50, d.NameE, true);
    putText(rec, 212, 50, d.Zakaz, true);
    putText(rec, 263, 50, d.NoteG, true);
    putI32(rec, 316, material);
    putI32(rec, 320, position);
    putText(rec, 328, 20, d.Aux2, true);
    putI32(rec, 352, d.Aux3);
    putText(rec, 357, 50, d.NameEL, false);
    putText(rec, 408, 50, d.NameET, false);
    putText(rec, 459, 50, d.NameER, false);
    putText(rec, 510, 50, d.NameEB, false);
}

// A rest already in stock keeps its stock row id where no reader of the
// format looks: the tag "Stk" at 561 (no record kind writes bytes 561 to
// 563, so every file without stored rests, older ones included, holds zeros
// there) and the id at 16 as a 64-bit value, low half first. Only the tag
// makes the id count: without it bytes 16 to 23 repeat an earlier record.
constexpr std::size_t kStoredTagOffset = 561;
constexpr char kStoredTag[3] = {'S', 't', 'k'};
constexpr std::size_t kStockIdOffset = 16;

// The tag is cleared when the rest is not stored. Otherwise the shared buffer would still carry
// the tag of an earlier stored rest. For example, id 0x100000002 is written as low half 2, high
// half 1.
void writeStoredMark(Bytes rec, std::int64_t stockId) {
    const bool stored = stockId > 0;
    for (std::size_t i = 0; i < sizeof kStoredTag; ++i)
        putU8(rec, kStoredTagOffset + i, stored ? byteOf(kStoredTag[i]) : 0);
    if (!stored) return;
    putU32(rec, kStockIdOffset, static_cast<std::uint32_t>(std::uint64_t(stockId) & 0xFFFFFFFFu));
    putU32(rec, kStockIdOffset + 4, static_cast<std::uint32_t>(std::uint64_t(stockId) >> 32));
}

// Records too short to hold the tag, which is the older size, give 0. So does an id that does not
// fit in a signed 64-bit value.
std::int64_t readStoredMark(ConstBytes rec) {
    if (rec.size() < kStoredTagOffset + sizeof kStoredTag) return 0;
    for (std::size_t i = 0; i < sizeof kStoredTag; ++i)
        if (getU8(rec, kStoredTagOffset + i) != byteOf(kStoredTag[i])) return 0;
    const std::uint64_t id = std::uint64_t(getU32(rec, kStockIdOffset)) | std::uint64_t(getU32(rec, kStockIdOffset + 4)) << 32;
    return id > 0 && id <= std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::int64_t(id) : 0;
}

void writeRest(Bytes rec, const RestM& r) {
    putF32(rec, 0, r.X);
    putF32(rec, 4, r.Y);
    putF32(rec, 8, r.W);
    putF32(rec, 12, r.H);
    // Only the low 16 bits of Number are stored: 70000 reads back as 4464.
    putU16(rec, 28, static_cast<std::uint16_t>(r.Number & 0xFFFF));
    putI32(rec, 32, r.SheetIndex);
    putI32(rec, 40, r.Num);
    putI32(rec, 44, r.MatIndex);
    putF32(rec, 84, r.Area);
    putI32(rec, 100, r.Pieces);
    putU8(rec, kLayoutTagOffset, byteOf('R'));
    putText(rec, 110, 50, r.Name, true);
    writeStoredMark(rec, r.StockId);
}

// Values that are not numbers come back from the file as -1, not as NaN.
void writeShape(Bytes rec, const ShapeRecord& a) {
    putF32(rec, 0, shapeValue(a.width));
    putF32(rec, 4, shapeValue(a.height));
    putF32(rec, 8, shapeValue(a.x1));
    putF32(rec, 12, shapeValue(a.y1));
    putF32(rec, 20, shapeValue(a.radius));
    putF32(rec, 48, shapeValue(a.cx));
    putF32(rec, 52, shapeValue(a.cy));
    putF32(rec, 56, shapeValue(a.x2));
    putF32(rec, 60, shapeValue(a.y2));
    putU8(rec, 71, byteOf(a.kind));
    putI32(rec, 76, a.id);
    putU8(rec, kLayoutTagOffset, byteOf('A'));
}

}  // namespace

// The suffix test is case-sensitive: "a.sl3" is kept, while "a.SL3" becomes "a.SL3.sl3".
std::string LayoutFileName(const std::string& chosen) {
    if (chosen.size() >= 4 && chosen.compare(chosen.size() - 4, 4, ".sl3") == 0) return chosen;
    return chosen + ".sl3";
}

std::string LayoutKerfFileName(const std::string& layoutFile) {
    // The last four characters are dropped whatever they are. A name shorter than four characters
    // gives just ".kw3".
    const std::size_t keep = layoutFile.size() >= 4 ? layoutFile.size() - 4 : 0;
    return existingNameIgnoringCase(layoutFile.substr(0, keep) + ".kw3");
}

namespace {

// Emits the records of one save a few thousand at a time, through the one
// buffer that is never cleared between records.
class LayoutEncoder {
public:
    LayoutEncoder(const LayoutStore& store, int slot, const Catalogue& catalogue, const std::string& header)
        : store_(store), slotIndex_(slot), slot_(store.slot(slot)), catalogue_(catalogue), buffer_(kLayoutRecordSize, 0) {
        // The header is trimmed before it is split. Four pieces always exist, so the encoder can
        // write all four offsets of every '1' record.
        pieces_ = splitCharacters(trimText(header), kHeaderPiece);
        pieces_.resize(kHeaderPieces);  // beyond 200 characters is dropped, missing pieces are empty
    }

    // Appends up to `most` records; false once every record is out.
    bool next(std::vector<std::uint8_t>& out, std::size_t most) {
        // Records are appended one by one. A false return may still have appended some records
        // before the end.
        for (std::size_t n = 0; n < most; ++n)
            if (!one(out)) return false;
        return true;
    }

private:
    enum class Phase { SheetHead, Sheets, DetailHead, Details, Rests, Shapes, Done };

    const std::vector<List>& sheets(std::size_t m) const {
        static const std::vector<List> none;
        return m < slot_.Sheets.size() ? slot_.Sheets[m] : none;
    }
    const std::vector<Detail>& details(std::size_t m) const {
        static const std::vector<Detail> none;
        return m < slot_.Details.size() ? slot_.Details[m] : none;
    }

    void emit(std::vector<std::uint8_t>& out) { out.insert(out.end(), buffer_.begin(), buffer_.end()); }

    // Phase changes that write nothing use continue. Every return of true has emitted exactly one
    // record. Every catalogue material gets both head records, even when the slot has no array for
    // it, which matches LayoutRecordCount.
    bool one(std::vector<std::uint8_t>& out) {
        const Bytes rec(buffer_);
        const std::size_t materials = catalogue_.size();
        for (;;) {
            switch (phase_) {
                case Phase::SheetHead:
                    if (material_ >= materials) {
                        phase_ = Phase::DetailHead;
                        material_ = 0;
                        continue;
                    }
                    // The saw width and all four header pieces are repeated in every '1' record.
                    // The decoder keeps the values of the last one it reads.
                    putF32(rec, 0, store_.LayoutSawWidth);
                    writeMaterialHead(rec, '1', SlotMaterialNum(store_, slotIndex_, int(material_), catalogue_), std::int32_t(material_),
                                      std::int32_t(sheets(material_).size()));
                    for (std::size_t p = 0; p < kHeaderPieces; ++p)
                        putShortString(rec, kHeaderOffsets[p], kHeaderPiece, pieces_[p]);
                    phase_ = Phase::Sheets;
                    index_ = 0;
                    emit(out);
                    return true;
                case Phase::Sheets:
                    if (index_ >= sheets(material_).size()) {
                        phase_ = Phase::SheetHead;
                        ++material_;
                        continue;
                    }
                    writeSheet(rec, sheets(material_)[index_], std::int32_t(material_), std::int32_t(index_));
                    ++index_;
                    emit(out);
                    return true;
                case Phase::DetailHead:
                    if (material_ >= materials) {
                        phase_ = Phase::Rests;
                        index_ = 0;
                        continue;
                    }
                    writeMaterialHead(rec, '2', SlotMaterialNum(store_, slotIndex_, int(material_), catalogue_), std::int32_t(material_),
                                      std::int32_t(details(material_).size()));
                    phase_ = Phase::Details;
                    index_ = 0;
                    emit(out);
                    return true;
                case Phase::Details:
                    if (index_ >= details(material_).size()) {
                        phase_ = Phase::DetailHead;
                        ++material_;
                        continue;
                    }
                    writeDetail(rec, details(material_)[index_], std::int32_t(material_), std::int32_t(index_));
                    ++index_;
                    emit(out);
                    return true;
                case Phase::Rests:
                    if (index_ >= slot_.Rests.size()) {
                        phase_ = Phase::Shapes;
                        index_ = 0;
                        continue;
                    }
                    // index_ was reset at the phase change, so it counts rests from 0.
                    writeRest(rec, slot_.Rests[index_++]);
                    emit(out);
                    return true;
                case Phase::Shapes:
                    if (index_ >= slot_.Shapes.size()) {
                        phase_ = Phase::Done;
                        continue;
                    }
                    writeShape(rec, slot_.Shapes[index_++]);
                    emit(out);
                    return true;
                case Phase::Done:
                    return false;
            }
        }
    }

    const LayoutStore& store_;
    int slotIndex_;
    const LayoutStore::Slot& slot_;
    const Catalogue& catalogue_;
    std::vector<std::uint8_t> buffer_;
    std::vector<std::string> pieces_;
    Phase phase_ = Phase::SheetHead;
    std::size_t material_ = 0, index_ = 0;
};

constexpr std::size_t kRecordsPerPiece = 2048;

}  // namespace

// The count uses the same layout as the encoder: two heads per catalogue material, the sheets and
// details of those materials, and all rests and shapes. For example, 3 materials, 5 sheets, 20
// details and 2 rests give 6 + 5 + 20 + 2 = 33.
std::uint64_t LayoutRecordCount(const LayoutStore& store, int slot, const Catalogue& catalogue) {
    const LayoutStore::Slot& s = store.slot(slot);
    std::uint64_t n = 2 * std::uint64_t(catalogue.size()) + s.Rests.size() + s.Shapes.size();
    for (std::size_t m = 0; m < catalogue.size(); ++m) {
        if (m < s.Sheets.size()) n += s.Sheets[m].size();
        if (m < s.Details.size()) n += s.Details[m].size();
    }
    return n;
}

std::vector<std::uint8_t> EncodeLayoutRecords(const LayoutStore& store, int slot, const Catalogue& catalogue,
                                              const std::string& header) {
    std::vector<std::uint8_t> out;
    LayoutEncoder encoder(store, slot, catalogue, header);
    // Each call adds up to 2048 records, and the loop ends once the encoder is done.
    while (encoder.next(out, kRecordsPerPiece)) {
    }
    return out;
}

// With a null store every material gets its catalogue KW. If several slot materials share a Num,
// the last match gives the kerf.
std::vector<std::uint8_t> EncodeKerfFile(const Catalogue& catalogue, const LayoutStore* store, int slot) {
    std::vector<std::uint8_t> out(catalogue.size() * 4, 0);
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        float kerf = static_cast<float>(catalogue[i].KW);
        // A material the layout was calculated with keeps that kerf.
        if (store)
            for (const SlotMaterial& m : store->slot(slot).Materials)
                if (m.Num == catalogue[i].Num) kerf = m.Kerf;
        putF32(Bytes(out), i * 4, kerf);
    }
    return out;
}

StatusMessage LayoutSavedMessage(const std::string& fileName, const MessageTable& table) {
    return {table.text(191) + " \"" + fileName + "\" " + lowerCaseText(table.text(192)), IconInfo, 20};
}

StatusMessage LayoutRestoredMessage(const std::string& fileName, const MessageTable& table) {
    return {table.text(193) + " \"" + fileName + "\"", IconInfo, 20};
}

StatusMessage CalculationRunningMessage(const MessageTable& table) { return {table.text(82), IconError, 5}; }

StatusMessage LayoutDamagedMessage(const std::string& fileName, const MessageTable& table) {
    return {table.text(80) + " \"" + fileName + "\". " + table.text(79), IconError, 20};
}

// The result always carries the file name with its suffix, even when it returns early with an
// error.
SaveLayoutResult SaveLayoutFile(const LayoutStore& store, int slot, const std::string& header,
                                const Catalogue& catalogue, const std::string& chosenName, const MessageTable& table) {
    SaveLayoutResult result;
    result.fileName = LayoutFileName(chosenName);
    if (store.slotBusy(slot)) {
        result.error = table.text(82);
        result.status = CalculationRunningMessage(table);
        return result;
    }
    try {
        // What the reader would refuse is not written.
        const std::uint64_t records = LayoutRecordCount(store, slot, catalogue);
        if (records > kMaxLayoutRecords) {
            result.error = tooManyRecordsText("the layout", records, kMaxLayoutRecords);
            return result;
        }
        // The encoder is shared so that every copy of the producer lambda moves one and the same
        // encoder forward.
        const auto encoder = std::make_shared<LayoutEncoder>(store, slot, catalogue, header);
        const auto kerfs = EncodeKerfFile(catalogue, &store, slot);
        ByteProducer layout = [encoder](std::vector<std::uint8_t>& piece) { return encoder->next(piece, kRecordsPerPiece); };
        if (!replaceFiles({{result.fileName, layout}, {LayoutKerfFileName(result.fileName), wholeBytes(kerfs)}},
                          &result.error))
            return result;
    } catch (const std::exception& e) {
        result.error = e.what();
        return result;
    }
    // The cp1251 check runs only after both files were written. Lost characters turn the status
    // into an error, but ok stays true.
    result.ok = true;
    result.status = LayoutSavedMessage(result.fileName, table);
    // The header and the details' texts go to the file in code page 1251 too.
    std::string texts = header;
    for (const auto& details : store.slot(slot).Details)
        for (const Detail& d : details)
            for (const std::string* t : {&d.Note, &d.NameE, &d.Zakaz, &d.NoteG, &d.NameEL, &d.NameET, &d.NameER,
                                         &d.NameEB})
                (texts += '\n') += *t;
    const std::string lost = charactersLostInCp1251(texts);
    if (!lost.empty()) {
        result.status.text += ". " + table.text(346) + lost;
        result.status.icon = IconError;
    }
    return result;
}

std::size_t LayoutRecordSizeOf(ConstBytes file) {
    // The current size is tried before the older one. Only the tag of the last record is checked,
    // and an empty file gives 0.
    for (const std::size_t size : {kLayoutRecordSize, kOldLayoutRecordSize}) {
        if (file.empty() || file.size() % size != 0) continue;
        if (knownTag(file[file.size() - size + kLayoutTagOffset])) return size;
    }
    return 0;
}

namespace {

// Reads one file's records onto a copy of the slot; any failure is a
// damaged file, reported by throwing.
struct Damaged {};

// A sheet repeated, or a rest cut, more than a million times is damage, not
// a layout: its labels alone would exhaust the memory.
constexpr std::int32_t kMaxCopies = 1'000'000;

// A negative count is damage too.
std::int32_t copiesOf(std::int32_t n) {
    if (n < 0 || n > kMaxCopies) throw Damaged{};
    return n;
}

class LayoutDecoder {
public:
    // The previous arrays are copied and sized to the catalogue, so a record can address any
    // catalogue material. held_ counts every element of every array.
    LayoutDecoder(ConstBytes file, std::size_t recordSize, const Catalogue& catalogue,
                  const LayoutStore::Slot& previous)
        : file_(file), size_(recordSize), catalogue_(catalogue), records_(file.size() / recordSize) {
        const std::size_t materials = catalogue.size();
        out_.olderFormat = recordSize == kOldLayoutRecordSize;
        out_.slot.Sheets = previous.Sheets;
        out_.slot.Details = previous.Details;
        out_.slot.Sheets.resize(materials);
        out_.slot.Details.resize(materials);
        out_.slot.Computed.assign(materials, 0);
        out_.SheetCount.assign(materials, 0);
        out_.DetailCount.assign(materials, 0);
        sized_[0].assign(materials, false);
        sized_[1].assign(materials, false);
        for (std::size_t m = 0; m < materials; ++m) {
            held_ += out_.slot.Sheets[m].size();
            held_ += out_.slot.Details[m].size();
        }
        // Records the file does not address keep what the slot held; that
        // may be more than the file could hold itself.
        allowance_ = held_ + records_;
    }

    DecodedLayout run() {
        // Records are read in file order, so an 'M' or 'D' record must come after the head that
        // sized its array, or target throws.
        for (std::size_t r = 0; r < records_; ++r) {
            const ConstBytes rec = file_.subspan(r * size_, size_);
            switch (rec[kLayoutTagOffset]) {
                case '1': materialHead(rec, r, true); break;
                case '2': materialHead(rec, r, false); break;
                case 'M': sheet(rec); break;
                case 'D': detail(rec); break;
                case 'R': rest(rec); break;
                case 'A': shape(rec); break;
                default: break;  // other kinds are skipped
            }
        }
        const std::size_t materials = catalogue_.size();
        // A material the file does not describe (it was saved with a smaller
        // catalogue) must not show records of the slot's older layout.
        for (std::size_t m = 0; m < materials; ++m) {
            if (!sized_[0][m]) out_.slot.Sheets[m].clear();
            if (!sized_[1][m]) out_.slot.Details[m].clear();
        }
        std::int32_t id = 0;
        for (std::size_t m = 0; m < materials; ++m) {
            // A material counts as calculated only when the file gave it a nonzero sheet count and
            // a nonzero detail count.
            out_.slot.Computed[m] = out_.SheetCount[m] != 0 && out_.DetailCount[m] != 0;
            // The file carries no SheetId; cut lengths find their diagram by it.
            for (List& s : out_.slot.Sheets[m]) s.SheetId = id++;
        }
        return std::move(out_);
    }

private:
    std::size_t material(std::int32_t index) const {
        // Any index outside the catalogue throws Damaged.
        if (index < 0 || std::size_t(index) >= catalogue_.size()) throw Damaged{};
        return std::size_t(index);
    }

    // Sizes one array to the count of a "1" or "2" record, never beyond what
    // the file's records could fill.
    template <class T>
    void resize(std::vector<T>& array, std::int32_t count, std::size_t record) {
        // The count may not exceed the records left after this head unless it only keeps or
        // shrinks the array. With 10 records, a head at 3 with count 8 and an array of 2 is
        // damage, since 8 > 6. The total held may never pass allowance_ either.
        if (count < 0) throw Damaged{};
        const std::size_t after = held_ - array.size() + std::size_t(count);
        if (std::size_t(count) > records_ - record - 1 && std::size_t(count) > array.size()) throw Damaged{};
        if (after > allowance_) throw Damaged{};
        array.resize(std::size_t(count));
        held_ = after;
    }

    // The material of a record from its catalogue number: the first
    // material with that number; else the first of the list.
    void resolve(std::int32_t& num, std::int32_t& matIndex) const {
        for (std::size_t i = 0; i < catalogue_.size(); ++i) {
            if (catalogue_[i].Num != num) continue;
            // The pickers list names; the index is that of the name.
            for (std::size_t k = 0; k < catalogue_.size(); ++k)
                if (catalogue_[k].Mat == catalogue_[i].Mat) {
                    matIndex = std::int32_t(k);
                    return;
                }
        }
        matIndex = 0;
        if (!catalogue_.empty()) num = catalogue_.front().Num;
    }

    void materialHead(ConstBytes rec, std::size_t r, bool sheets) {
        const std::size_t m = material(getI32(rec, 44));
        const std::int32_t count = getI32(rec, 324);
        if (sheets) {
            resize(out_.slot.Sheets[m], count, r);
            sized_[0][m] = true;
            out_.SheetCount[m] = count;
            // Older files carry no header, so out_.header keeps its default.
            out_.LayoutSawWidth = getF32(rec, 0);
            if (!out_.olderFormat) {
                std::string header;
                for (const std::size_t off : kHeaderOffsets) header += getShortString(rec, off, kHeaderPiece);
                out_.header = trimText(header);
            }
            // Cut lists are cleared because the file carries none. Cut lengths found earlier would
            // not match the sheets read from the file.
            for (List& s : out_.slot.Sheets[m]) s.Cuts.clear();
        } else {
            resize(out_.slot.Details[m], count, r);
            sized_[1][m] = true;
            out_.DetailCount[m] = count;
        }
    }

    // The record at (material, position) of an array sized by an earlier
    // "1" or "2" record of this file.
    template <class T>
    T& target(std::vector<std::vector<T>>& arrays, ConstBytes rec, int kind) {
        // The record is placed by the material and position at 316 and 320, not by the fields at
        // 40 and 44.
        const std::size_t m = material(getI32(rec, 316));
        const std::int32_t position = getI32(rec, 320);
        if (!sized_[kind][m]) throw Damaged{};
        if (position < 0 || std::size_t(position) >= arrays[m].size()) throw Damaged{};
        return arrays[m][std::size_t(position)];
    }

    void sheet(ConstBytes rec) {
        List& s = target(out_.slot.Sheets, rec, 0);
        s.X = getF32(rec, 0);
        s.Y = getF32(rec, 4);
        s.UX = getF32(rec, 8);
        s.UY = getF32(rec, 12);
        s.NC = getU16(rec, 28);
        s.Num = getI32(rec, 40);
        s.MatIndex = getI32(rec, 44);
        s.TL = getF32(rec, 48);
        s.TT = getF32(rec, 52);
        s.TR = getF32(rec, 56);
        s.TB = getF32(rec, 60);
        s.DetailCount = getU16(rec, 64);
        s.Used = getU8(rec, 66);
        // Older records leave PRT as it was, either the previous slot's value at that position or
        // the default.
        if (!out_.olderFormat) s.PRT = getI32(rec, 76);
        s.Area = getF32(rec, 84);
        s.RestArea = getF32(rec, 88);
        s.WasteArea = getF32(rec, 92);
        s.CutLength = getF32(rec, 96);
        // A copy count outside 0..1'000'000 rejects the whole file.
        s.Copies = copiesOf(getI32(rec, 100));
        s.RepeatOf = getI32(rec, 104);
        s.Turned = getU8(rec, 108);
        s.Note = trimText(getShortString(rec, 110, 50));
        s.Pr = charOf(getU8(rec, 356));
        resolve(s.Num, s.MatIndex);
    }

    void detail(ConstBytes rec) {
        Detail& d = target(out_.slot.Details, rec, 1);
        d.X = getF32(rec, 0);
        d.Y = getF32(rec, 4);
        d.Id = getI32(rec, 16);
        d.PosX = getF32(rec, 20);
        d.PosY = getF32(rec, 24);
        d.NC = getU16(rec, 28);
        d.SheetIndex = getI32(rec, 32);
        d.Rotation = getU8(rec, 36);
        d.Rotated = getU8(rec, 37);
        d.Num = getI32(rec, 40);
        d.MatIndex = getI32(rec, 44);
        d.Placed = getU8(rec, 66);
        d.EL = getU8(rec, 67);
        d.ET = getU8(rec, 68);
        d.ER = getU8(rec, 69);
        d.EB = getU8(rec, 70);
        d.PD = charOf(getU8(rec, 71));
        d.Aux1 = getI32(rec, 72);
        d.Fold = getI32(rec, 76);
        d.SetZ = getU8(rec, 80);
        d.Area = getF32(rec, 84);
        d.Note = trimText(getShortString(rec, 110, 50));
        d.NameE = trimText(getShortString(rec, 161, 50));
        d.Zakaz = trimText(getShortString(rec, 212, 50));
        d.NoteG = trimText(getShortString(rec, 263, 50));
        d.Aux2 = trimText(getShortString(rec, 328, 20));
        d.Aux3 = getI32(rec, 352);
        // Edge names are read untrimmed, only from current-size records.
        if (!out_.olderFormat) {
            d.NameEL = getShortString(rec, 357, 50);
            d.NameET = getShortString(rec, 408, 50);
            d.NameER = getShortString(rec, 459, 50);
            d.NameEB = getShortString(rec, 510, 50);
        }
        // In both formats a blank edge name is shown as "-".
        for (std::string* name : {&d.NameEL, &d.NameET, &d.NameER, &d.NameEB})
            if (trimText(*name).empty()) *name = "-";
        resolve(d.Num, d.MatIndex);
    }

    void rest(ConstBytes rec) {
        // Rests are appended in file order rather than placed by position. Older records leave
        // StockId at its default.
        RestM r;
        r.X = getF32(rec, 0);
        r.Y = getF32(rec, 4);
        r.W = getF32(rec, 8);
        r.H = getF32(rec, 12);
        r.Number = getU16(rec, 28);
        r.SheetIndex = getI32(rec, 32);
        r.Num = getI32(rec, 40);
        r.MatIndex = getI32(rec, 44);
        r.Area = getF32(rec, 84);
        r.Pieces = copiesOf(getI32(rec, 100));
        r.Name = trimText(getShortString(rec, 110, 50));
        if (!out_.olderFormat) r.StockId = readStoredMark(rec);
        resolve(r.Num, r.MatIndex);
        out_.slot.Rests.push_back(std::move(r));
    }

    // The shape fields are taken as stored, so a -1 written for a NaN stays -1.
    void shape(ConstBytes rec) {
        ShapeRecord a;
        a.width = getF32(rec, 0);
        a.height = getF32(rec, 4);
        a.x1 = getF32(rec, 8);
        a.y1 = getF32(rec, 12);
        a.radius = getF32(rec, 20);
        a.cx = getF32(rec, 48);
        a.cy = getF32(rec, 52);
        a.x2 = getF32(rec, 56);
        a.y2 = getF32(rec, 60);
        a.kind = charOf(getU8(rec, 71));
        a.id = getI32(rec, 76);
        out_.slot.Shapes.push_back(a);
    }

    ConstBytes file_;
    std::size_t size_;
    const Catalogue& catalogue_;
    std::size_t records_;
    std::size_t held_ = 0;
    std::size_t allowance_ = 0;
    std::vector<bool> sized_[2];  // sheets, details of each material
    DecodedLayout out_;
};

}  // namespace

std::optional<DecodedLayout> DecodeLayoutFile(ConstBytes file, const Catalogue& catalogue,
                                              const LayoutStore::Slot& previous) {
    const std::size_t size = LayoutRecordSizeOf(file);
    // A file of unknown size or layout, or one with more than kMaxLayoutRecords records, is
    // rejected before it is decoded.
    if (size == 0 || file.size() / size > kMaxLayoutRecords) return std::nullopt;
    try {
        // On any throw the caller's slot is never touched, because the decoder works on its own
        // copy.
        return LayoutDecoder(file, size, catalogue, previous).run();
    } catch (const Damaged&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<float>> ReadKerfFile(const std::string& path) {
    // A missing kerf file, one that cannot be read within kMaxKerfFileBytes, or one whose length
    // is not a multiple of 4 gives nullopt.
    if (!fileExists(path)) return std::nullopt;
    const auto bytes = readWholeFile(path, kMaxKerfFileBytes);
    if (!bytes || bytes->size() % 4 != 0) return std::nullopt;
    std::vector<float> kerfs(bytes->size() / 4);
    for (std::size_t i = 0; i < kerfs.size(); ++i) kerfs[i] = getF32(ConstBytes(*bytes), i * 4);
    return kerfs;
}

RestoreLayoutResult RestoreLayoutFile(LayoutStore& store, const Catalogue& catalogue, const std::string& fileName,
                                      const MessageTable& table) {
    RestoreLayoutResult result;
    if (store.calculating()) {
        // The file would go into the slot being filled and replace the
        // counts and kerfs the search reads.
        result.status = CalculationRunningMessage(table);
        return result;
    }
    // A pipe or a device in the place of the layout or its kerfs is refused
    // before it is opened; a missing kerf file means the layout's saw width.
    for (const std::string& name : {fileName, LayoutKerfFileName(fileName)}) {
        if (isNotRegular(pathKind(name))) {
            result.status = notRegularFileMessage(name, table);
            return result;
        }
    }
    // The damaged message is set first, so every early return from here on reports damage.
    result.status = LayoutDamagedMessage(fileName, table);
    std::optional<DecodedLayout> decoded;
    try {
        recoverFileGroup({fileName, LayoutKerfFileName(fileName)});
        const MappedFile file(fileName, kMaxLayoutFileBytes);
        if (!file.ok()) return result;
        // Rests and shapes of whatever the slot held before belong to another
        // layout; the file's own are the slot's only ones.
        LayoutStore::Slot previous;
        previous.Sheets = store.slot(store.NextSlot).Sheets;
        previous.Details = store.slot(store.NextSlot).Details;
        decoded = DecodeLayoutFile(file.bytes(), catalogue, previous);
    } catch (const std::exception&) {
        return result;
    }
    if (!decoded) return result;

    const std::size_t materials = catalogue.size();
    // The file's saw width is used if it had a '1' record, otherwise the store's current one.
    const float sawWidth = decoded->LayoutSawWidth.value_or(store.LayoutSawWidth);
    // Without a usable kerf file, every material gets the layout's saw width. A longer kerf file
    // is kept whole.
    std::vector<float> kerfs = ReadKerfFile(LayoutKerfFileName(fileName)).value_or(std::vector<float>(materials, sawWidth));
    // A companion written for a smaller catalogue must still give every
    // material a saw width.
    if (kerfs.size() < materials) kerfs.resize(materials, sawWidth);

    // The layout goes into NextSlot, and the store's counts and kerfs follow it.
    const int slot = store.NextSlot;
    store.slot(slot) = std::move(decoded->slot);
    store.SheetCount = std::move(decoded->SheetCount);
    store.DetailCount = std::move(decoded->DetailCount);
    store.LayoutSawWidth = sawWidth;
    store.MaterialKerf = std::move(kerfs);
    store.MaterialNum.assign(materials, 0);
    // MaterialNum is rebuilt from the current catalogue, one entry per material.
    for (std::size_t m = 0; m < materials; ++m) store.MaterialNum[m] = catalogue[m].Num;
    RecordSlotMaterials(store, slot, catalogue, store.MaterialKerf);
    store.finishCalculation();

    result.ok = true;
    result.slot = slot;
    result.header = std::move(decoded->header);
    result.status = LayoutRestoredMessage(fileName, table);
    return result;
}

RestoreLayoutResult LoadLayoutFile(LayoutStore& store, LayoutHistory& history, const Catalogue& catalogue,
                                   const std::string& fileName, const std::string& timeText,
                                   const MessageTable& table) {
    RestoreLayoutResult result = RestoreLayoutFile(store, catalogue, fileName, table);
    // Only a successful restore adds a history item, labelled with the time text followed by " R".
    if (result.ok) AddHistoryEntry(history, result.slot, timeText + " R");
    return result;
}

}  // namespace kalvex
