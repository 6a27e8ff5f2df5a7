#pragma once
// The board tabs and the board commands of the main window (members of TForm1
// in board_tabs.cpp), and what they need without a window: board names
// between the file's 8-bit text and the screen, and the commands' texts.

#include <QString>
#include <functional>
#include <optional>
#include <string>

// Board names are kept as the file keeps them (Windows-1252).
std::string BoardNameToFile(const QString& name);
QString BoardNameFromFile(const std::string& name);

// What the new-board dialog hands back on OK.
struct TNewBoardRequest {
  QString Name;
  int32_t Width = 1600000;   // working area, units
  int32_t Height = 1000000;
};

struct TBoardTexts {
  static QString BoardAdded(const QString& name, int language);
  static QString DeleteBoard(const QString& name, int language);
  static QString LastBoard(int language);
};
