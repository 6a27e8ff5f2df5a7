#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "platform/input_queue.h"

namespace {

// What no handler caught is shown in a message box, and the loop goes on: no
// failure ends the program.
class TApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      Report(QString::fromLocal8Bit(e.what()));
    } catch (...) {
      Report(QStringLiteral("Unknown error"));
    }
    return false;
  }

 private:
  static void Report(const QString& text) {
    QMessageBox::critical(activeWindow(), QString::fromLatin1(ProductName), text);
  }
};

}  // namespace

// There is no platform to refuse here: every system we build for can run the
// program, so the start goes straight to the windows.
int main(int argc, char** argv) {
  TApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(ProductName));
  TInputQueue inputQueue;
  TForm1 form;
  const std::vector<std::unique_ptr<QDialog>> forms = CreateStartForms(&form);
  QStringList args = QApplication::arguments();
  args.removeFirst();
  form.SetCommandLine(args);
  form.show();
  const int result = app.exec();
  return result;
}
