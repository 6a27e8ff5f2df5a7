#pragma once
// Boards and the project's board list. A board record owns its object list; the
// per-board undo, redo and zoom histories live beside it in the same entry, so
// the lists the user sees as tabs can never get out of step.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "model/color.h"
#include "model/objekt.h"
#include "model/types.h"

// Size of a board record in the project file.
inline constexpr int PlatineRecordSize = 499;

struct TPlatine {
  TPlatine() = default;
  TPlatine(const TPlatine&) = delete;  // the object list is owned; see CopyPlatineFields
  TPlatine& operator=(const TPlatine&) = delete;
  TPlatine(TPlatine&&) = default;
  TPlatine& operator=(TPlatine&&) = default;

  TObjektList ObjektList;
  int32_t Width = 1600000;
  int32_t Height = 1000000;
  std::array<uint8_t, 7> AutoGroundPlane{};  // layers 1..7
  double GridPitch = 12700.0;
  double Zoom = 0.001;
  int32_t ScrollX = 0;
  int32_t ScrollY = 0;
  int32_t ActiveLayer = 3;
  std::array<uint8_t, 7> LayerVisible{1, 1, 1, 1, 0, 0, 1};
  uint8_t Vorlage1Shown = 0;
  uint8_t Vorlage2Shown = 0;
  std::string Vorlage1File;  // at most 200 characters in the file
  std::string Vorlage2File;
  int32_t Vorlage1Dpi = 600;
  int32_t Vorlage2Dpi = 600;
  int32_t Vorlage1OffsetX = 0;  // 1/10 mm
  int32_t Vorlage2OffsetX = 0;
  int32_t Vorlage1OffsetY = 0;
  int32_t Vorlage2OffsetY = 0;
  TColor Vorlage1Color = 0x00FF00;
  TColor Vorlage2Color = 0x00FF00;
  int32_t OriginX = 0;
  int32_t OriginY = -1000000;
  uint8_t InnerLayers = 0;
};

// Copies every field except the object list.
void CopyPlatineFields(TPlatine& dst, const TPlatine& src);
// Gives a record the values of a new board of the given size; the object list
// is emptied. The user origin is the lower left corner, or the upper left one.
void InitPlatine(TPlatine& p, int32_t width, int32_t height, bool originTopLeft);

struct TUndoSnapshot {
  TObjektList ObjektList;  // deep copies, unselected
  int32_t OriginX = 0;
  int32_t OriginY = 0;
  int32_t BoardWidth = 0;
  int32_t BoardHeight = 0;
};
using TUndoSnapshotPtr = std::unique_ptr<TUndoSnapshot>;
using TUndoList = std::deque<TUndoSnapshotPtr>;  // oldest first

struct TZoomEntry {
  int32_t ScrollX = 0;
  int32_t ScrollY = 0;
  double Zoom = 0;
};

// One board of the project: one tab.
struct TBoard {
  std::string TabText;  // the name followed by one blank
  TPlatine Platine;
  TUndoList UndoList;
  TUndoList RedoList;
  std::vector<TZoomEntry> ZoomHistory;
};
using TBoardPtr = std::unique_ptr<TBoard>;

struct TProjektInfo {
  std::string Title;    // at most 100 characters in the file
  std::string Author;
  std::string Company;
  std::string Comment;  // at most 2000 characters in the file
};

// The open project: its boards in tab order and which one is current.
struct TProjekt {
  std::vector<TBoardPtr> BoardList;
  int BoardIndex = -1;  // -1 while no board is current
  TProjektInfo Info;
  bool BoardModified = false;
  bool ClosingProject = false;
};
