#pragma once
// The board tabs and the board commands of the main window (members of TForm1
// in board_tabs.cpp), and what they need without a window: board names
// between the file's 8-bit text and the screen, and the commands' texts.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Board names are kept as the file keeps them (Windows-1252).
std::string BoardNameToFile(const QString& name);
QString BoardNameFromFile(const std::string& name);

// The outline the new-board dialog puts on the board.
enum class TNewBoardOutline : uint8_t { None, Rectangle, Circle };

// What the new-board dialog hands back on OK.
struct TNewBoardRequest {
  QString Name;
  int32_t Width = 1600000;   // working area, units
  int32_t Height = 1000000;
  TNewBoardOutline Outline = TNewBoardOutline::None;
  int32_t Margin = 0;         // outline to working-area edge, units
  int32_t OutlineWidth = 0;   // rectangle
  int32_t OutlineHeight = 0;
  int32_t OutlineRadius = 0;  // circle
};

struct TBoardTexts {
  static QString BoardAdded(const QString& name, int language);
  static QString DeleteBoard(const QString& name, int language);
  static QString LastBoard(int language);
};
