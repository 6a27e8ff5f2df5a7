#pragma once
// The project file: every board of a project with its objects, links and the
// project information. We write version 6 only; versions 0 to 5 are read and
// converted. Reading is all or nothing: a file is parsed, checked and repaired
// into a detached project, and only a complete result reaches the open one.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/board.h"
#include "model/board_list.h"
#include "model/context.h"
#include "model/objekt.h"
#include "model/stream_string.h"

inline constexpr uint32_t FileMagic = 0xFFAA3300;
inline constexpr int FileVersion = 6;

// Field capacities of the file.
inline constexpr int BoardNameCapacity = 30;
inline constexpr int TemplateFileCapacity = 200;
inline constexpr int ProjektInfoCapacity = 100;
inline constexpr int ProjektCommentCapacity = 2000;

// Largest magnitude we accept for a coordinate or length read from a file, in
// units (10 m). Beyond it the 16.16 millimetre outlines lose their range.
inline constexpr double MaxFileCoordinate = 1e8;

// A damaged or hostile file. Offset is the byte where the bad field starts;
// BoardIndex and ObjectIndex are -1 where they do not apply.
class TReadError : public std::runtime_error {
 public:
  TReadError(std::string file, std::size_t offset, int boardIndex, int objectIndex,
             std::string message);
  std::string File;     // as given to the reader
  std::size_t Offset;
  int BoardIndex;
  int ObjectIndex;
  std::string Message;  // names the field, the value and what is allowed
};

// ---------------------------------------------------------------- version test

enum class TFileCheck : uint8_t {
  Accepted,
  NotProjectFile,
  NewerVersion,
  TooShort,    // fewer than four bytes
  CannotOpen,
};

struct TFileVersionResult {
  TFileCheck Result = TFileCheck::NotProjectFile;
  int Version = -1;  // the header's version d where it was read
};

// Decides from the first bytes of a file whether it may be read.
TFileVersionResult CheckFileVersion(std::span<const std::byte> firstBytes);
// Opens the file and reads its header.
TFileVersionResult CheckFileVersionOfFile(const QString& fileName);

struct TMessageText {
  QString Title;
  QString Text;
};
// The refusal shown for a result other than Accepted; fileName is shown without
// its folder. language: 0 German, 1 English, 2 French.
TMessageText FileVersionMessage(const TFileVersionResult& result, const QString& fileName,
                                int language);

// ---------------------------------------------------------------- writer

// One object record: head, strings, group ids, points, strokes and the
// component extras. Links are not part of it (the board's link sections are).
void WriteObjekt(const TObjekt& p, TByteWriter& stream);

// The whole project in version 6, as it goes to disk. Boards are written from
// their records, so the current board must have been stored first.
std::vector<std::byte> ProjectFileBytes(const TProjekt& projekt);

// What has to happen before a save, on the current board: unless auto-saving
// it is cleaned; then its groups and components are renumbered and its record
// refreshed from the working state. Deleting elements outside the board is the
// editor's step and comes before this.
void PrepareProjectForSave(TContext& ctx, TProjekt& projekt, bool autoSaving,
                           const TBoardHooks& hooks = {});

struct TSaveResult {
  bool Succeeded = false;
  QString ErrorTitle;
  QString ErrorText;  // empty on success
};
// Writes the project through a temporary file, so a failed save keeps the old
// file. On success clears BoardModified unless auto-saving.
TSaveResult SaveBoardFile(TProjekt& projekt, const QString& fileName, bool autoSaving,
                          int language);

// ---------------------------------------------------------------- reader

struct TLoadOptions {
  bool AppendBoardsOnLoad = false;
  // Resolution that old TrueType text heights were measured in.
  double ScreenDpi = 96.0;
  // Name of the one board of a version 0..2 file ("Board 1", "Carte 1", ...).
  std::string DefaultBoardName = "Board 1";
};

struct TLoadResult {
  int Version = -1;
  int FirstNew = 0;               // index of the first board read from the file
  bool ShowLayerSwapNotice = false;  // version below 4
  bool ZoomToWholeBoard = false;     // version 0..2: the view fits the board
};

// Parses, checks and repairs a file image into a detached project (boards,
// current index, project information), without touching any open project.
// Throws TReadError.
TProjekt ReadProjectBytes(const TContext& ctx, std::span<const std::byte> data,
                          const std::string& fileName, const TLoadOptions& options,
                          TLoadResult* result = nullptr);

// Reads a file into the project: replacing (the caller has closed the old one;
// boards still there are dropped) or, with AppendBoardsOnLoad, adding its
// boards. Then the stored (replacing) or the last board (appending) is made
// current through the hooks, the current board's groups are renumbered and
// BoardModified tells whether boards were appended. On TReadError nothing has
// changed; after a refused replacing load the caller gives the empty project
// its default board. The file's bytes are read into memory first (never
// mapped), so another program cutting it short cannot crash the reader.
TLoadResult LoadBoardFile(TContext& ctx, TProjekt& projekt, const QString& fileName,
                          const TLoadOptions& options, const TBoardHooks& hooks = {});
// The same from bytes already in memory.
TLoadResult LoadBoardData(TContext& ctx, TProjekt& projekt, std::span<const std::byte> data,
                          const std::string& fileName, const TLoadOptions& options,
                          const TBoardHooks& hooks = {});

// The message box text for a refused file.
TMessageText ReadErrorMessage(const TReadError& error, int language);
