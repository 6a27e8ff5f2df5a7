#include <gtest/gtest.h>

#include "app/main_window.h"

namespace {

// The QApplication comes from the shared test main.
TEST(MainWindow, ShowsTheProductTitle) {
  TForm1 form;
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Korvane 6.0"));
  EXPECT_TRUE(form.isVisible());
}

}  // namespace
