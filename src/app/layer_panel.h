#pragma once
// The layer panel's pictures and the splitter grips: the visibility buttons'
// glyphs, the two grip brushes and a splitter whose handles paint them. The
// panel itself (radio buttons, visibility buttons, the transparency switch)
// belongs to TForm1 (layer_panel.cpp).

#include <QFont>
#include <QImage>
#include <QSplitter>
#include <QSplitterHandle>
#include <QString>
#include <cstdint>

#include "model/color.h"

// The short name a visibility button shows (C1 ... O; language 0: L1 ... U).
QString LayerShortName(uint8_t layer, int language);

// A visibility button's glyph: filled with background, the short name centred
// at the top in textColor, and for a hidden layer the strike line
// (4, 14)-(18, 0) in crossColor.
QImage LayerGlyph(QSize size, const QFont& font, TColor background, TColor textColor,
                  const QString& label, bool hidden, TColor crossColor);

// The grip of a vertical bar (a splitter between columns) or of a horizontal
// bar (between rows).
enum class TGripKind : uint8_t { VerticalBar, HorizontalBar };

// The 8 x 8 brush bitmap: face colour with the white and grey grip pixels.
QImage SplitterGrip(TGripKind kind, const QColor& face);

// The brush origin in the parent's coordinates for a bar at pos: the pattern
// keeps its place on the bar wherever the bar is moved.
QPoint GripBrushOrigin(TGripKind kind, QPoint pos);

// A handle that fills itself with its grip brush.
class TGripSplitterHandle : public QSplitterHandle {
 public:
  TGripSplitterHandle(Qt::Orientation orientation, QSplitter* parent);
  TGripKind Kind() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A splitter with grip-painted handles.
class TGripSplitter : public QSplitter {
 public:
  explicit TGripSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  QSplitterHandle* createHandle() override;
};
