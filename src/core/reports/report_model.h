#pragma once
// Prepared reports as plain data: pages of named objects placed in report
// units of 1/96 inch. Builders write this model; the platform renders and
// exports it. Object positions are measured from the page's margin corner,
// so a negative y reaches into the top margin.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kalvex::report {

inline constexpr double kUnitsPerMm = 3.77953;

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Color&) const = default;
};
inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kWhite{255, 255, 255};
inline constexpr Color kGrey{128, 128, 128};
inline constexpr Color kSilver{192, 192, 192};
inline constexpr Color kLightGrey{216, 216, 216};
inline constexpr Color kSheetFill{238, 238, 238};

enum class LineStyle : std::uint8_t { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Double = 5 };
enum class HAlign : std::uint8_t { Left = 0, Center = 1, Right = 2 };
enum class VAlign : std::uint8_t { Top = 0, Center = 1, Bottom = 2 };
enum class Orientation : std::uint8_t { Portrait = 0, Landscape = 1 };

enum FrameSide : std::uint8_t { SideLeft = 1, SideTop = 2, SideRight = 4, SideBottom = 8, SideAll = 15 };

struct Font {
    std::string name = "Arial";
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const Font&) const = default;
};

struct Frame {
    std::uint8_t sides = 0;
    LineStyle style = LineStyle::Solid;
    double width = 1;
    Color color = kBlack;
    bool operator==(const Frame&) const = default;
};

// A text box ("Memo"). With `rotation` 90 the text runs upward and its
// lines lie along the box's height.
struct Memo {
    std::string name;
    double x = 0, y = 0, w = 0, h = 0;
    std::string text;  // lines separated by '\n'
    Font font;
    Color color = kBlack;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    int rotation = 0;  // 0 or 90
    bool wordWrap = true;
    bool html = false;  // <u>, <b>, <i> and <font color=...> in the text
    Frame frame;
    std::optional<Color> fill;
    bool operator==(const Memo&) const = default;
};

struct Line {
    std::string name;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    LineStyle style = LineStyle::Solid;
    double width = 1;
    Color color = kBlack;
    bool operator==(const Line&) const = default;
};

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// Elements of a vector picture, in the picture's own coordinates.
struct ShapeRect {
    double x = 0, y = 0, w = 0, h = 0;
    std::optional<Color> fill;
    bool stroke = true;
    Color color = kBlack;
    double width = 1;  // 0 is the thinnest line the device draws
    LineStyle style = LineStyle::Solid;
    bool operator==(const ShapeRect&) const = default;
};
struct ShapeLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Color color = kBlack;
    double width = 1;
    LineStyle style = LineStyle::Solid;
    bool operator==(const ShapeLine&) const = default;
};
struct ShapeText {
    double x = 0, y = 0, w = 0, h = 0;  // the box the text is aligned in
    std::string text;
    Font font;
    Color color = kBlack;
    HAlign halign = HAlign::Center;
    VAlign valign = VAlign::Center;
    int rotation = 0;  // 0 or 90
    bool operator==(const ShapeText&) const = default;
};
// An outline: straight segments through the points.
struct ShapePath {
    std::vector<Point> points;
    bool closed = false;
    std::optional<Color> fill;
    Color color = kBlack;
    double width = 1;
    bool operator==(const ShapePath&) const = default;
};
using Shape = std::variant<ShapeRect, ShapeLine, ShapeText, ShapePath>;

// A vector picture ("Mvp"): drawn sharp at any resolution.
struct Picture {
    std::string name;
    double x = 0, y = 0, w = 0, h = 0;
    std::vector<Shape> shapes;
    bool operator==(const Picture&) const = default;
};

using Object = std::variant<Memo, Line, Picture>;

struct Margins {
    double left = 0, top = 0, right = 0, bottom = 0;  // report units
    bool operator==(const Margins&) const = default;
};

struct Page {
    std::string name;
    double width = 0, height = 0;  // report units, orientation applied
    Orientation orientation = Orientation::Portrait;
    Margins margins;
    std::vector<Object> objects;  // in drawing order
    bool operator==(const Page&) const = default;
};

struct Report {
    std::string title;
    std::vector<Page> pages;
    bool operator==(const Report&) const = default;
};

// The one running counter behind the names "Memo7", "Line8", "Mvp9", "Page10".
class NameCounter {
public:
    std::string next(const char* prefix) { return prefix + std::to_string(n_++); }
    void reset() { n_ = 0; }

private:
    int n_ = 0;
};

// Builders measure texts through this; the platform answers with the real
// font metrics, tests with a fixed-pitch stand-in.
struct TextSize {
    double w = 0, h = 0;  // report units; h is the line height
};
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual TextSize measure(const std::string& text, const Font& font) const = 0;
};

// A stand-in without a font: every character 0.55 of the font's height wide.
class FixedPitchMeasurer : public TextMeasurer {
public:
    TextSize measure(const std::string& text, const Font& font) const override;
};

// Number of characters (code points) of a UTF-8 text.
std::size_t characterCount(const std::string& utf8);

// The one rule for a line that does not fit its box: its beginning is kept
// and "…" ends it, so that a name is never cut at the front. A text that fits
// comes back whole; each '\n'-separated line is fitted on its own.
std::string fitToWidth(const std::string& text, const Font& font, double width, const TextMeasurer& measurer);
// The same rule where a box has room for `maxLines` lines: the text wraps at
// blanks (inside a word too long for a line), and only the last line may end
// in "…". Lines are joined by '\n'.
std::string wrapToWidth(const std::string& text, const Font& font, double width, int maxLines,
                        const TextMeasurer& measurer);

// The runs of a memo's HTML subset: <u>, <b>, <i>, <font color=NAME|#RRGGBB>,
// <br>; entities &lt; &gt; &amp; &quot; &nbsp;. Unknown tags are dropped.
struct TextRun {
    std::string text;
    bool underline = false, bold = false, italic = false;
    std::optional<Color> color;
    bool operator==(const TextRun&) const = default;
};
std::vector<TextRun> parseMemoHtml(const std::string& text);
// The text without its tags.
std::string plainText(const Memo& memo);
// A plain text for a memo's HTML: '<', '>' and '&' as entities, so that a
// user's text never reads as markup.
std::string escapeMemoHtml(const std::string& text);
std::optional<Color> namedColor(const std::string& name);

}  // namespace kalvex::report
