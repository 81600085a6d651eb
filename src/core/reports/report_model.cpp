/*
 * Text helpers for the report builders and exporters: UTF-8 character counts, shortening or
 * wrapping text to a width through a TextMeasurer, a fixed-pitch measurer, and reading the small
 * HTML subset a memo may carry. fitToWidth splits on '\n' and gives each line to fitLine.
 * wrapToWidth breaks lines off the front and hands the remainder to fitToWidth, so only its last
 * line can end in "…". parseMemoHtml turns markup into styled runs, reading font colours through
 * namedColor.
 */
#include "core/reports/report_model.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/common/text.h"

namespace kalvex::report {

// Every byte that is not a UTF-8 continuation byte (10xxxxxx) counts, so "né" (3 bytes) gives 2;
// malformed input is counted the same way.
std::size_t characterCount(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

namespace {

// The halving search assumes a longer prefix never measures narrower. With the fixed-pitch
// measurer at 10 pt (7.33 units a character) and width 50, "abcdefghij" measures 73.3; k
// characters plus "…" take (k+1)·7.33, so k = 5 is the largest that fits and "abcde…" is returned.
std::string fitLine(const std::string& line, const Font& font, double width, const TextMeasurer& m) {
    if (m.measure(line, font).w <= width) return line;
    static const std::string kEllipsis = "\u2026";
    // Code-point boundaries, searched from the longest prefix down by halving.
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) cuts.push_back(i);
    // hi starts at cuts.size(), so the whole line is not tried again. lo = 0 counts as fitting, so
    // even when "…" alone is wider than the box the result is "…".
    std::size_t lo = 0, hi = cuts.size();  // prefix of cuts[k] bytes; lo always fits (empty)
    while (lo + 1 < hi) {
        const std::size_t mid = (lo + hi) / 2;
        std::string candidate = line.substr(0, cuts[mid]);
        while (!candidate.empty() && candidate.back() == ' ') candidate.pop_back();
        if (m.measure(candidate + kEllipsis, font).w <= width) lo = mid;
        else hi = mid;
    }
    std::string kept = lo < cuts.size() ? line.substr(0, cuts[lo]) : line;
    while (!kept.empty() && kept.back() == ' ') kept.pop_back();
    return kept + kEllipsis;
}

}  // namespace

std::string fitToWidth(const std::string& text, const Font& font, double width, const TextMeasurer& measurer) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        out += fitLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start), font, width,
                       measurer);
        if (end == std::string::npos) return out;
        out += '\n';
        start = end + 1;
    }
}

std::string wrapToWidth(const std::string& text, const Font& font, double width, int maxLines,
                        const TextMeasurer& measurer) {
    std::string out, rest = text;
    // At most maxLines − 1 lines are broken off here; the rest, however long, becomes the last
    // line through fitToWidth. A maxLines of 1 or less is plain fitToWidth, and the loop also
    // stops once the remainder fits.
    for (int line = 1; line < maxLines && measurer.measure(rest, font).w > width; ++line) {
        // The longest prefix that fits, then back to its last blank when there is one.
        std::vector<std::size_t> ends;  // byte lengths of the prefixes of 1, 2, … characters
        for (std::size_t i = 1; i <= rest.size(); ++i)
            if (i == rest.size() || (static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) ends.push_back(i);
        std::size_t lo = 0, hi = ends.size() + 1;  // prefixes of lo characters fit, of hi do not
        while (lo + 1 < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (measurer.measure(rest.substr(0, ends[mid - 1]), font).w <= width) lo = mid;
            else hi = mid;
        }
        const std::size_t fit = lo == 0 ? 0 : ends[lo - 1];
        // Not even one character fits: wrapping stops and fitToWidth shortens what is left.
        if (fit == 0) break;
        std::size_t cut = fit;
        const std::size_t blank = rest.rfind(' ', fit);
        // With 10 characters to a line, "alpha beta gamma" fits 10 bytes with a blank at rest[10],
        // so the cut stays at 10. "alphabet gamma" fits "alphabet g", its last blank is at 8, and
        // the line becomes "alphabet". A blank only at position 0, or none, cuts mid-word at fit.
        if (blank != std::string::npos && blank > 0 && fit < rest.size()) cut = rest[fit] == ' ' ? fit : blank;
        std::string head = rest.substr(0, cut);
        while (!head.empty() && head.back() == ' ') head.pop_back();
        out += head + "\n";
        // cut is never 0 here, so each pass shortens rest. The leading blanks are removed so the
        // next line does not start with the blank the break was made at.
        rest = rest.substr(cut);
        while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    }
    return out + fitToWidth(rest, font, width, measurer);
}

TextSize FixedPitchMeasurer::measure(const std::string& text, const Font& font) const {
    const double px = font.size * 96.0 / 72.0;
    std::size_t longest = 0, lines = 1, current = 0;
    std::size_t i = 0;
    // i runs up to text.size() inclusive so the last line is closed too; current counts bytes,
    // turned into characters by characterCount.
    while (i <= text.size()) {
        if (i == text.size() || text[i] == '\n') {
            longest = std::max(longest, characterCount(text.substr(i - current, current)));
            if (i < text.size()) ++lines;
            current = 0;
        } else {
            ++current;
        }
        ++i;
    }
    return {double(longest) * px * 0.55, px * 1.15 * double(lines)};
}

std::optional<Color> namedColor(const std::string& raw) {
    std::string name = lowerCaseText(trimText(raw));
    // A value starting with a quote loses its first and last character, so color="red" and
    // color='red' both read red.
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'')) name = name.substr(1, name.size() - 2);
    // Only the seven-character #rrggbb form is read. After lowering, "#FF8000" gives 255, 128, 0,
    // and one bad digit makes the whole colour unknown.
    if (name.size() == 7 && name[0] == '#') {
        auto hex = [&](std::size_t i) -> int {
            int v = 0;
            for (std::size_t k = i; k < i + 2; ++k) {
                const char c = name[k];
                v *= 16;
                if (c >= '0' && c <= '9') v += c - '0';
                else if (c >= 'a' && c <= 'f') v += c - 'a' + 10;
                else return -1;
            }
            return v;
        };
        const int r = hex(1), g = hex(3), b = hex(5);
        if (r < 0 || g < 0 || b < 0) return std::nullopt;
        return Color{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
    }
    struct Named {
        const char* name;
        Color c;
    };
    static const Named table[] = {{"black", kBlack},           {"white", kWhite},        {"silver", kSilver},
                                  {"gray", kGrey},             {"grey", kGrey},          {"red", {255, 0, 0}},
                                  {"green", {0, 128, 0}},      {"blue", {0, 0, 255}},    {"navy", {0, 0, 128}},
                                  {"maroon", {128, 0, 0}},     {"olive", {128, 128, 0}}, {"purple", {128, 0, 128}},
                                  {"teal", {0, 128, 128}}};
    for (const Named& n : table)
        if (name == n.name) return n.c;
    return std::nullopt;
}

std::vector<TextRun> parseMemoHtml(const std::string& text) {
    std::vector<TextRun> runs;
    // These are counters, not flags, so <b><b>x</b>y</b> keeps y bold. They never go below 0, so a
    // stray closing tag leaves no lasting effect.
    int underline = 0, bold = 0, italic = 0;
    // Each <font> pushes a colour, the outer one when it names none, so each </font> pops its own.
    std::vector<std::optional<Color>> colors;
    TextRun current;
    // Ends the current run, kept only if it has text, and starts one in the present style. Runs
    // split at every tag, unknown ones too, and equal neighbours are not merged.
    auto flush = [&] {
        if (!current.text.empty()) runs.push_back(current);
        current.text.clear();
        current.underline = underline > 0;
        current.bold = bold > 0;
        current.italic = italic > 0;
        current.color = colors.empty() ? std::nullopt : colors.back();
    };
    std::size_t i = 0;
    // Once no '>' follows, every later '<' is text: searching again for each
    // one would read the rest of a long text over and over.
    bool closingFollows = true;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '<') {
            const std::size_t end = closingFollows ? text.find('>', i) : std::string::npos;
            if (end == std::string::npos) closingFollows = false;
            if (end == std::string::npos) {  // a lone '<' is text
                current.text += c;
                ++i;
                continue;
            }
            std::string tag = lowerCaseText(text.substr(i + 1, end - i - 1));
            i = end + 1;
            const bool closing = !tag.empty() && tag[0] == '/';
            if (closing) tag = tag.substr(1);
            const std::string head = tag.substr(0, tag.find(' '));
            // Flushing before the state changes keeps the earlier text in the old style:
            // "a<b>b</b>c" gives runs "a", bold "b", "c". A <br> newline lands at the start of the
            // next run.
            flush();
            if (head == "u") underline = std::max(0, underline + (closing ? -1 : 1));
            else if (head == "b") bold = std::max(0, bold + (closing ? -1 : 1));
            else if (head == "i") italic = std::max(0, italic + (closing ? -1 : 1));
            else if (head == "br" || head == "br/") current.text += '\n';
            else if (head == "font") {
                if (closing) {
                    if (!colors.empty()) colors.pop_back();
                } else {
                    std::optional<Color> color = colors.empty() ? std::nullopt : colors.back();
                    // The value runs from "color=" to the next blank; one namedColor cannot read
                    // keeps the inherited colour.
                    const std::size_t at = tag.find("color=");
                    if (at != std::string::npos) {
                        std::string value = tag.substr(at + 6);
                        value = value.substr(0, value.find(' '));
                        if (auto named = namedColor(value)) color = named;
                    }
                    colors.push_back(color);
                }
            }
            current.underline = underline > 0;
            current.bold = bold > 0;
            current.italic = italic > 0;
            current.color = colors.empty() ? std::nullopt : colors.back();
            continue;
        }
        if (c == '&') {
            // Entities match case-sensitively, and an '&' starting none of them stays text; &nbsp;
            // becomes an ordinary blank.
            static const std::pair<const char*, const char*> entities[] = {
                {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}, {"&nbsp;", " "}};
            bool matched = false;
            for (const auto& [from, to] : entities) {
                const std::size_t n = std::char_traits<char>::length(from);
                if (text.compare(i, n, from) == 0) {
                    current.text += to;
                    i += n;
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        }
        current.text += c;
        ++i;
    }
    if (!current.text.empty()) runs.push_back(current);
    return runs;
}

std::string plainText(const Memo& memo) {
    if (!memo.html) return memo.text;
    std::string out;
    for (const TextRun& r : parseMemoHtml(memo.text)) out += r.text;
    return out;
}

// Quotes are left as they are. For an HTML memo holding the result, plainText returns the original
// text, since every '&' left starts "&amp;".
std::string escapeMemoHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

}  // namespace kalvex::report
