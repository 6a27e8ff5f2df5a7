#include "app/main_window.h"

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QString::fromLatin1(ProductName));
  resize(1024, 720);
}
