#pragma once
#include <QMainWindow>
#include <QString>

// The main window. For now it shows the empty work area; the project file named
// on the command line is remembered for when opening projects is possible.
class TForm1 : public QMainWindow {
 public:
  explicit TForm1(QWidget* parent = nullptr);
  void SetStartFile(const QString& fileName) { startFile_ = fileName; }
  const QString& StartFile() const { return startFile_; }

 private:
  QString startFile_;
};

inline constexpr const char* ProductName = "Korvane 6.0";
