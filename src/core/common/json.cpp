/*
 * Produces JSON text for the batch tool: jsonQuoted and the number formatters make the literals,
 * and JsonWriter places them, keeping a stack of open objects and arrays so that commas, keys,
 * indentation and balance are checked as each call arrives. Every value goes through beforeValue,
 * which allows one top-level value and demands a key before each object member.
 */
#include "core/common/json.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "core/common/cp1251.h"

namespace kalvex {

std::string jsonQuoted(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t start = pos;
        // Works by code point, not by byte, so a valid multibyte sequence is copied whole from
        // start..pos, and each malformed byte gets its own U+FFFD.
        const long cp = decodeUtf8(s, pos);
        if (cp < 0) {
            out += "\xEF\xBF\xBD";
            continue;
        }
        switch (cp) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (cp < 0x20) {
                out += "\\u00";
                out += kHex[cp >> 4];
                out += kHex[cp & 15];
            } else {
                out.append(s.substr(start, pos - start));
            }
        }
    }
    out += '"';
    return out;
}

namespace {
template <typename T>
std::string shortest(T v) {
    if (!std::isfinite(v)) return "null";
    char buf[64];
    // Without a format argument to_chars gives the shortest text that reads back to the same T, so
    // the float instantiation prints fewer digits than a widened double would.
    const auto res = std::to_chars(buf, buf + sizeof buf, v);  // shortest round-trip form
    return std::string(buf, res.ptr);
}
}  // namespace

std::string jsonNumber(double v) { return shortest(v); }
std::string jsonNumber32(float v) { return shortest(v); }

JsonWriter::JsonWriter(std::ostream& out, int indent) : out_(out), indent_(indent < 0 ? 0 : indent) {}

void JsonWriter::newline() {
    if (indent_ == 0) return;
    // Depth is the number of open levels: with indent 2 and two levels open, a line starts with
    // four spaces.
    out_ << '\n' << std::string(stack_.size() * std::size_t(indent_), ' ');
}

void JsonWriter::beforeValue() {
    if (stack_.empty()) {
        if (wroteTop_) throw std::logic_error("JSON: a second top-level value");
        wroteTop_ = true;
        return;
    }
    // In an object, key() has already written the comma and newline, so the value only consumes
    // the pending key.
    Level& top = stack_.back();
    if (top.object) {
        if (!top.keyPending) throw std::logic_error("JSON: a value inside an object needs a key");
        top.keyPending = false;
        return;
    }
    // Arrays count their elements here; the comma goes before every element after the first.
    if (top.count++ > 0) out_ << ',';
    newline();
}

JsonWriter& JsonWriter::raw(std::string_view text) {
    beforeValue();
    out_ << text;
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    // Refusing a pending key stops two keys in a row; count counts keys, so commas separate
    // members.
    if (stack_.empty() || !stack_.back().object || stack_.back().keyPending)
        throw std::logic_error("JSON: a key outside an object or twice in a row");
    Level& top = stack_.back();
    if (top.count++ > 0) out_ << ',';
    newline();
    out_ << jsonQuoted(name) << (indent_ ? ": " : ":");
    top.keyPending = true;
    return *this;
}

// raw runs before the push, so the opening brace is checked and separated as a value of the
// enclosing level.
JsonWriter& JsonWriter::beginObject() {
    raw("{");
    stack_.push_back({true});
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    raw("[");
    stack_.push_back({false});
    return *this;
}

JsonWriter& JsonWriter::close(bool object) {
    // A pending key would leave a member without its value, so closing then is refused.
    if (stack_.empty() || stack_.back().object != object || stack_.back().keyPending)
        throw std::logic_error("JSON: unbalanced end");
    const bool empty = stack_.back().count == 0;
    stack_.pop_back();
    // The pop comes first, so the closing bracket is indented to the parent's depth; an empty
    // container prints as {} or [] with nothing inside.
    if (!empty) newline();
    out_ << (object ? '}' : ']');
    if (stack_.empty() && indent_) out_ << '\n';
    return *this;
}

JsonWriter& JsonWriter::endObject() { return close(true); }
JsonWriter& JsonWriter::endArray() { return close(false); }

JsonWriter& JsonWriter::string(std::string_view utf8) { return raw(jsonQuoted(utf8)); }
JsonWriter& JsonWriter::integer(std::int64_t v) { return raw(std::to_string(v)); }
JsonWriter& JsonWriter::unsignedInteger(std::uint64_t v) { return raw(std::to_string(v)); }
JsonWriter& JsonWriter::number(double v) { return raw(jsonNumber(v)); }
JsonWriter& JsonWriter::number32(float v) { return raw(jsonNumber32(v)); }
JsonWriter& JsonWriter::boolean(bool v) { return raw(v ? "true" : "false"); }
JsonWriter& JsonWriter::null() { return raw("null"); }

}  // namespace kalvex
