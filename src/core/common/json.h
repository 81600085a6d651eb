#pragma once
// A small streaming JSON writer for the batch tool's output.
//
//   JsonWriter w(std::cout);
//   w.beginObject().key("SawWidth").number32(4.2f).key("UnitName").string("mm.").endObject();
//
// Numbers print so that they read back exactly: number() the shortest text of
// a double, number32() the shortest text that reads back to the same 32-bit
// float (4.2f prints 4.2, not 4.199999809265137). NaN and infinities, which
// JSON cannot hold, print as null. Misuse (a value without a key inside an
// object, unbalanced ends) throws std::logic_error.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kalvex {

class JsonWriter {
public:
    // `indent` 0 writes everything on one line.
    explicit JsonWriter(std::ostream& out, int indent = 2);

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);

    JsonWriter& string(std::string_view utf8);
    JsonWriter& integer(std::int64_t v);
    JsonWriter& unsignedInteger(std::uint64_t v);
    JsonWriter& number(double v);
    JsonWriter& number32(float v);
    JsonWriter& boolean(bool v);
    JsonWriter& null();

    // True once the top-level value is complete.
    bool done() const { return stack_.empty() && wroteTop_; }

private:
    struct Level {
        bool object;
        int count = 0;
        bool keyPending = false;
    };
    void beforeValue();
    void newline();
    JsonWriter& raw(std::string_view text);
    JsonWriter& close(bool object);

    std::ostream& out_;
    int indent_;
    std::vector<Level> stack_;
    bool wroteTop_ = false;
};

// A JSON string literal, quotes included. Control characters are escaped;
// bytes that are not valid UTF-8 become U+FFFD.
std::string jsonQuoted(std::string_view utf8);
// Shortest round-trip texts; "null" for NaN and infinities.
std::string jsonNumber(double v);
std::string jsonNumber32(float v);

}  // namespace kalvex
