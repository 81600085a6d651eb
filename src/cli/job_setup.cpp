/*
 * Parses the arguments shared by the job commands, builds the read setup from them, and writes job
 * rows as JSON. parseOptions splits the arguments first. readJobSetup then loads the catalogue
 * named by --db and applies the number options through parseInt and parseNumber, and the size of
 * the catalogue bounds the material pickers. The writers emit fixed key names per row, and a
 * missing size becomes null.
 */
#include "cli/job_setup.h"

#include <charconv>
#include <cmath>

#include "cli/catalogue_db.h"
#include "core/common/json.h"

namespace kalvex::cli {
namespace {

void writeOptional(JsonWriter& j, const std::optional<double>& v) {
    if (v) j.number(*v);
    else j.null();
}

}  // namespace

int refuseRemapped(Context& ctx, const std::string& command, const std::vector<RemappedRow>& rows) {
    // All remapped rows go on one line of the error stream, after the fixed prefix words.
    ctx.err << "kalvex3-cli: " << command << ": the job is refused: " << kRemappedWords << RemappedRowsText(rows)
            << "\n";
    return 1;  // refused, as a job the calculation refuses
}

// from_chars accepts an optional minus but no plus, spaces or trailing text. "12x" stops at 'x'
// and fails the end check, and a value too large for long long sets an error code, so both return
// false.
bool parseInt(const std::string& text, long long lo, long long hi, long long& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && out >= lo && out <= hi;
}

bool parseNumber(const std::string& text, double lo, double hi, double& out) {
    // With a point whatever the locale; a leading '+' as strtod took it.
    const char* first = text.data();
    const char* end = text.data() + text.size();
    // "+5" skips the plus. "+" alone and "+-5" keep it, and from_chars then fails on it.
    if (first != end && *first == '+' && end - first > 1 && first[1] != '-') ++first;
    auto [p, ec] = std::from_chars(first, end, out);
    // isfinite refuses "inf" and "nan", which from_chars would otherwise accept.
    return ec == std::errc() && p == end && std::isfinite(out) && out >= lo && out <= hi;
}

const std::vector<std::string> kJobSetupOptions = {"db",           "decimals",       "saw-width",
                                                   "order-column", "sheet-material", "detail-material"};

bool parseOptions(const std::vector<std::string>& args, const std::vector<std::string>& flags,
                  std::map<std::string, std::string>& options, std::vector<std::string>& positional,
                  std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only arguments longer than two characters that start with "--" are options; "--" alone
        // and "-x" go to positional.
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            const std::string name = a.substr(2);
            if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
                options[name] = "1";
            } else if (i + 1 < args.size()) {
                options[name] = args[++i];
            } else {
                error = a + " needs a value";
                return false;
            }
        } else {
            positional.push_back(a);
        }
    }
    return true;
}

bool readJobSetup(const std::map<std::string, std::string>& options, const std::string& programFolder,
                  JobReadSetup& setup, std::string& error) {
    // The defaults come first, so an option that is not given keeps the default of the program
    // folder.
    setup.options = defaultOptions(programFolder);
    const auto db = options.find("db");
    if (db == options.end()) {
        error = "--db DATABASE is required (the catalogue gives the materials)";
        return false;
    }
    // readCatalogue sets error itself, so a failure returns false without adding a message.
    auto catalogue = readCatalogue(db->second, error);
    if (!catalogue) return false;
    setup.catalogue = std::move(*catalogue);

    const int materials = int(setup.catalogue.size());
    // Names other than the five number options, such as db, pass through with ok left true.
    for (const auto& [name, value] : options) {
        bool ok = true;
        long long n = 0;
        double w = 0;
        if (name == "decimals") {
            ok = parseInt(value, 0, 3, n);
            setup.options.Decimals = std::uint8_t(n);
        } else if (name == "saw-width") {
            ok = parseNumber(value, 0, 1000, w);
            setup.options.SawWidth = float(w);
        } else if (name == "order-column") {
            ok = parseInt(value, 0, 1, n);
            setup.options.OrderColumn = std::uint8_t(n);
        } else if (name == "sheet-material") {
            // With 5 materials the picker takes 0 to 4; with an empty catalogue std::max keeps the
            // range at 0 to 0.
            ok = parseInt(value, 0, std::max(0, materials - 1), n);
            setup.pickers.sheetPicker = int(n);
        } else if (name == "detail-material") {
            ok = parseInt(value, 0, std::max(0, materials - 1), n);
            setup.pickers.detailPicker = int(n);
        }
        if (!ok) {
            error = "--" + name + ": value out of range: " + value;
            return false;
        }
    }
    return true;
}

void writeShapeRecord(JsonWriter& j, const ShapeRecord& r) {
    j.beginObject();
    j.key("width").number32(r.width);
    j.key("height").number32(r.height);
    j.key("x1").number32(r.x1);
    j.key("y1").number32(r.y1);
    j.key("x2").number32(r.x2);
    j.key("y2").number32(r.y2);
    j.key("cx").number32(r.cx);
    j.key("cy").number32(r.cy);
    j.key("radius").number32(r.radius);
    // The single char kind is written as a one-character string.
    j.key("kind").string(std::string(1, r.kind));
    j.key("id").integer(r.id);
    j.endObject();
}

void writeDetailRow(JsonWriter& j, const DetailRow& r) {
    j.beginObject();
    j.key("NC").integer(r.NC);
    j.key("Q").integer(r.Q);
    j.key("X");
    writeOptional(j, r.X);
    j.key("Y");
    writeOptional(j, r.Y);
    j.key("Num").integer(r.Num);
    j.key("Rotation").integer(r.Rotation);
    j.key("NameE").string(r.NameE);
    j.key("EL").boolean(r.EL);
    j.key("ET").boolean(r.ET);
    j.key("ER").boolean(r.ER);
    j.key("EB").boolean(r.EB);
    j.key("Name").string(r.Name);
    j.key("PD").string(r.PD);
    j.key("Note").string(r.Note);
    j.key("Fold").integer(r.Fold);
    j.key("NF").string(r.NF);
    j.key("SetZ").boolean(r.SetZ);
    j.key("Zakaz").string(r.Zakaz);
    j.key("NoteG").string(r.NoteG);
    j.key("NameEL").string(r.NameEL);
    j.key("NameET").string(r.NameET);
    j.key("NameER").string(r.NameER);
    j.key("NameEB").string(r.NameEB);
    j.key("Dist1").string(r.Dist1);
    j.key("Ind").integer(r.Ind);
    j.endObject();
}

// Sheet rows, detail rows and shape records go out as three arrays in that order. Sheet fields are
// written inline here, while details and shapes use the shared writers.
void writeJobRows(JsonWriter& j, const JobTables& tables, const ShapeStore& shapes) {
    j.key("sheets").beginArray();
    for (const SheetRow& r : tables.rxM.rows) {
        j.beginObject();
        j.key("NC").integer(r.NC);
        j.key("Num").integer(r.Num);
        j.key("Name").string(r.Name);
        j.key("X");
        writeOptional(j, r.X);
        j.key("Y");
        writeOptional(j, r.Y);
        j.key("Q").integer(r.Q);
        j.key("PRT").integer(r.PRT);
        j.key("Note").string(r.Note);
        j.key("PT").integer(r.PT);
        j.key("TL").number(r.TL);
        j.key("TT").number(r.TT);
        j.key("TR").number(r.TR);
        j.key("TB").number(r.TB);
        j.key("KW").number(r.KW);
        j.key("Pr").string(r.Pr);
        j.key("Ind").integer(r.Ind);
        j.endObject();
    }
    j.endArray();
    j.key("details").beginArray();
    for (const DetailRow& r : tables.rxD.rows) writeDetailRow(j, r);
    j.endArray();
    j.key("shapes").beginArray();
    for (const ShapeRecord& r : shapes) writeShapeRecord(j, r);
    j.endArray();
}

}  // namespace kalvex::cli
