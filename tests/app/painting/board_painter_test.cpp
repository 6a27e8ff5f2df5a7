#include "app/painting/board_painter.h"

#include <gtest/gtest.h>

#include "painting_fixture.h"

using namespace painting_test;

namespace {

class BoardPainterTest : public TPaintFixture {};

TEST_F(BoardPainterTest, Smoke) {
  AddTrack(LayerC1, 1.0, {{5, -5}, {30, -20}});
  AddPad(LayerC2, 20, -10, 1.0, 0.4, true);
  const QImage& img = PaintMain();
  img.save("smoke.png");
  EXPECT_EQ(At(img, 1, -1), ctx.LayerColors[0]);
}

}  // namespace
