#pragma once
// The diagram controls: `MList` (one sheet layout), `TDetail` (a detail
// tile) and `TRest` (a marked rest). A sheet diagram paints and hit-tests
// its own tiles, so a page of thousands of tiles stays quick to build; the
// strip of unplaced details does the same with its tiles.

#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/app/options.h"
#include "core/diagrams/diagram_drawing.h"
#include "core/diagrams/diagram_view.h"
#include "core/diagrams/history.h"
#include "core/diagrams/layout_file.h"
#include "core/engine/store.h"
#include "core/job/catalogue.h"

class QPainter;

namespace kalvex {

// What every control needs for painting: the shared view state, read at
// paint time so a toggle only needs a repaint.
struct DiagramPaintContext {
    QList<QPixmap> textures;              // MatI: 16 x 16 texture by material index
    QList<double> luminance;              // mean luminance of each texture
    bool ShowCutLines = false;
    bool ShowCutNumbers = false;          // the saw sequence's lines and numbers
    float PixelScale = 0;                 // of the last rebuild
    const LayoutStore* store = nullptr;   // Cuts and kerfs of the shown slot
    const Options* options = nullptr;     // Gap, PlaceBottomUp

    QPixmap texture(int matIndex) const;
    // Fills `textures` and `luminance` together.
    void setTextures(const QList<QPixmap>& pictures);
    TileColours colours(int matIndex) const;
    float kerf(int matIndex) const;
    bool placeBottomUp() const { return options && options->PlaceBottomUp; }
    double gap() const { return options ? options->Gap : 0.0; }
};

// A detail tile. Its rectangle is in its container's coordinates.
class TDetail {
public:
    int Tag = 0;                 // the detail's Id
    Detail record;               // copies of the fields the tile shows (Cuts-free)
    bool Rotated = false;
    QString materialName;
    float Scale = 0;             // PixelScale at creation
    bool OnSheet = true;
    int SheetIndex = -1;
    int UnplacedCount = 0;
    int material = 0;            // material index of the record
    int detailIndex = 0;         // position in the material's detail array
    QRect rect;

    void paint(QPainter& p, const DiagramPaintContext& context) const;
};

// A marked rest's tile.
class TRest {
public:
    int Tag = 0;  // SheetIndex
    RestM record;
    int restIndex = 0;
    QRect rect;

    void paint(QPainter& p, const DiagramPaintContext& context) const;
};

// What the mouse is over on a diagram or in the strip.
struct DiagramHit {
    const TDetail* detail = nullptr;
    const TRest* rest = nullptr;
};

// The sheet diagram.
class MList : public QWidget {
    Q_OBJECT
public:
    MList(QWidget* parent, const QRect& geometry, const List& sheet, int sheetIndex, const QString& materialName,
          const DiagramPaintContext* context);

    const List& sheet() const { return sheet_; }  // the copied fields; Cuts empty
    int Tag() const { return tag_; }
    int MatIndex() const { return sheet_.MatIndex; }
    int SheetId() const { return sheet_.SheetId; }
    int Copies() const { return sheet_.Copies; }
    const QString& materialName() const { return materialName_; }
    float WastePercent() const;
    float RestPercent() const;
    float CutLength() const { return sheet_.CutLength; }
    void setCutLength(float length) { sheet_.CutLength = length; }

    TDetail& addDetail(TDetail tile);
    TRest& addRest(TRest tile);
    const std::vector<std::unique_ptr<TDetail>>& details() const { return details_; }
    const std::vector<std::unique_ptr<TRest>>& rests() const { return rests_; }
    // Editing frees the tiles and takes the record's counts and areas again
    // (the cut length stays the diagram's).
    void clearTiles();
    void updateSheet(const List& record);

    // The topmost tile at `pos` (rests lie over details, later over earlier).
    DiagramHit hitTest(const QPoint& pos) const;

signals:
    // The mouse moved over the diagram or one of its tiles.
    void hovered(MList* diagram, const TDetail* detail, const TRest* rest);
    // Hook points of manual editing and rest marking: a press on a tile or
    // on the free area of the sheet. Nothing acts on them yet.
    void detailPressed(MList* diagram, const TDetail* detail, QMouseEvent* event);
    void restPressed(MList* diagram, const TRest* rest, QMouseEvent* event);
    void sheetPressed(MList* diagram, const QPoint& pos, QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The saw sequence's lines with their numbers in circles.
    void paintCutSequence(QPainter& p) const;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Drops of detail tiles are taken by the editing code through these.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;

private:
    void paintSheet(QPainter& p) const;

    List sheet_;
    int tag_ = 0;
    QString materialName_;
    const DiagramPaintContext* context_;
    std::vector<std::unique_ptr<TDetail>> details_;
    std::vector<std::unique_ptr<TRest>> rests_;
};

// The contents of the strip `SBU`: tiles of the details no sheet holds.
class UnplacedStrip : public QWidget {
    Q_OBJECT
public:
    UnplacedStrip(const DiagramPaintContext* context, QWidget* parent = nullptr);

    void clear();
    TDetail& addDetail(TDetail tile);
    const std::vector<std::unique_ptr<TDetail>>& details() const { return details_; }
    // Sizes the strip to hold every tile.
    void fitToTiles();
    const TDetail* hitTest(const QPoint& pos) const;

signals:
    void hovered(const TDetail* detail);
    // Hook point of manual editing: a press on an unplaced tile.
    void detailPressed(const TDetail* detail, QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;

private:
    const DiagramPaintContext* context_;
    std::vector<std::unique_ptr<TDetail>> details_;
};

// Paints a 16 x 16 texture over `rect`, the first copy at its top-left corner.
void tileTexture(QPainter& p, const QRect& rect, const QPixmap& texture);

// CreateRotatedFont: the same font turned by `angle` degrees is drawn by
// turning the painter; this draws `text` with its top-left corner at
// (x, y), turned `angle` degrees counter-clockwise around that corner.
void drawTurnedText(QPainter& p, int x, int y, const QString& text, int angle);

}  // namespace kalvex
