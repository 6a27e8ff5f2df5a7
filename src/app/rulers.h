#pragma once
// The two rulers beside the board view: paint boxes that hand their painting
// to the main window, which knows the zoom, the scroll position and the unit.

#include <QWidget>
#include <functional>

class QPainter;

class TRulerBox : public QWidget {
 public:
  TRulerBox(const char* name, QWidget* parent);
  std::function<void(QPainter&)> OnPaint;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Thickness of both rulers; the corner between them is a square of this size.
inline constexpr int RulerThickness = 25;
