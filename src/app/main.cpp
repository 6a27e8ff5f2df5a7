#include <QApplication>

#include "app/main_window.h"
#include "platform/input_queue.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(ProductName));
  TInputQueue inputQueue;
  TForm1 form;
  const QStringList args = QApplication::arguments();
  if (args.size() > 1) form.SetStartFile(args.at(1));
  form.show();
  return app.exec();
}
