/*
 * Paints a box with a pattern that depends on position, places it inside a smaller viewport and
 * checks pixel by pixel that CaptureView returns what the viewport shows. The cases cover a new
 * image, a snapshot that can be reused, one that has to be replaced, a box smaller than the
 * viewport and real scroll bars.
 */
#include "app/capture_view.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace {

// Every 10 x 10 cell has its own colour, so a pixel tells where it came from.
QRgb PatternAt(int x, int y) { return qRgb((x / 10) * 8 % 256, (y / 10) * 8 % 256, 99); }

class TPatternBox : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    for (int y = 0; y < height(); y += 10) {
      for (int x = 0; x < width(); x += 10) p.fillRect(x, y, 10, 10, QColor(PatternAt(x, y)));
    }
  }
};

// Compares every pixel of a capture with the pattern, shifted by the paint
// box's position inside the viewport.
void ExpectShowsPattern(const QImage& image, QPoint boxPos, QSize boxSize, QRgb outside) {
  // Image pixel (0, 0) with the box at (-60, -30) comes from box pixel (60, 30), so red is 6 * 8 =
  // 48 and green 3 * 8 = 24. The mask drops alpha, and ASSERT stops at the first wrong pixel
  // instead of reporting thousands.
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QPoint src = QPoint(x, y) - boxPos;
      const bool inside = src.x() >= 0 && src.y() >= 0 && src.x() < boxSize.width() &&
                          src.y() < boxSize.height();
      const QRgb want = inside ? PatternAt(src.x(), src.y()) : outside;
      ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF) << "at " << x << "," << y;
    }
  }
}

// The box is a child of the viewport and must stay declared after it: members are destroyed in
// reverse, so the box leaves its parent before the parent would delete it.
struct TView {
  QWidget viewport;
  TPatternBox box{&viewport};
  TView(QSize viewportSize, QSize boxSize, QPoint boxPos) {
    viewport.resize(viewportSize);
    box.resize(boxSize);
    box.move(boxPos);
  }
  QRgb Background() const { return viewport.palette().color(viewport.backgroundRole()).rgb(); }
};

TEST(CaptureView, CopiesTheScrolledPartIntoANewImage) {
  TView view({80, 50}, {300, 200}, {-60, -30});
  const QImage image = CaptureView(&view.box, &view.viewport, nullptr);
  ASSERT_EQ(image.size(), QSize(80, 50));
  EXPECT_EQ(image.depth(), 32);
  ExpectShowsPattern(image, {-60, -30}, {300, 200}, 0);
}

TEST(CaptureView, ReusesASnapshotOfTheRightSize) {
  TView view({80, 50}, {300, 200}, {-15, -125});
  QImage snapshot(80, 50, QImage::Format_RGB32);
  snapshot.fill(Qt::black);
  // Read through constBits, since bits could detach the image and change the very address compared
  // here.
  const uchar* buffer = snapshot.constBits();
  const QImage image = CaptureView(&view.box, &view.viewport, &snapshot);
  EXPECT_EQ(snapshot.constBits(), buffer);  // painted in place
  EXPECT_EQ(image.constBits(), buffer);
  ExpectShowsPattern(snapshot, {-15, -125}, {300, 200}, 0);
}

TEST(CaptureView, ReplacesASnapshotOfAnotherSize) {
  TView view({80, 50}, {300, 200}, {-40, 0});
  QImage snapshot(20, 20, QImage::Format_RGB32);
  const QImage image = CaptureView(&view.box, &view.viewport, &snapshot);
  EXPECT_EQ(snapshot.size(), QSize(80, 50));
  EXPECT_EQ(image.size(), QSize(80, 50));
  ExpectShowsPattern(snapshot, {-40, 0}, {300, 200}, 0);
}

TEST(CaptureView, ASmallPaintBoxLeavesTheViewportBackgroundAround) {
  TView view({80, 50}, {40, 20}, {10, 15});
  const QImage image = CaptureView(&view.box, &view.viewport, nullptr);
  ExpectShowsPattern(image, {10, 15}, {40, 20}, view.Background());
}

TEST(CaptureView, FollowsTheScrollBarsOfAScrollArea) {
  QScrollArea area;
  auto* box = new TPatternBox;
  box->resize(400, 300);
  area.setWidget(box);
  area.resize(120, 90);
  // Shown before scrolling so that the layout has given the scroll bars their ranges; without a
  // range setValue would be clamped.
  area.show();
  area.horizontalScrollBar()->setValue(70);
  area.verticalScrollBar()->setValue(45);
  const QSize client = area.viewport()->size();
  const QImage image = CaptureView(box, area.viewport(), nullptr);
  ASSERT_EQ(image.size(), client);
  ExpectShowsPattern(image, {-70, -45}, {400, 300}, 0);
}

}  // namespace
