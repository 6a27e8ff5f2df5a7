#pragma once
// The text exchange file: one object per record, "KEYWORD,KEY=value,...;", for
// scripts and other tools. Lengths are whole units, y points down in the file,
// and texts are the model's own Windows-1252 bytes, written and read unchanged.
// The dialogs and the questions around export and import belong to the app.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/context.h"
#include "model/objekt.h"

// A refused exchange file. Line and Column are 1-based, counted in bytes of the
// file; both are 0 when the failure has no place in the text (file not readable).
class TTextExchangeError : public std::runtime_error {
 public:
  TTextExchangeError(const QString& path, int line, int column, const std::string& message);
  QString Path;
  int Line = 0;
  int Column = 0;
  std::string Message;  // without path and position
};

// What the reader accepts: every coordinate and length lies within +-10 m (as
// in the project file), and a text holds at most as many characters as the
// project file can keep.
inline constexpr int64_t TextExchangeMaxLength = 100'000'000;
inline constexpr std::size_t TextExchangeMaxTextLength = 255;
// A "|" would end the text string early, so the writer puts the broken bar of
// Windows-1252 in its place; line breaks become blanks.
inline constexpr char TextExchangeBarReplacement = '\xA6';

// One record without its line end; the empty string for kinds that are not
// exchanged (old lines and TrueType texts).
std::string ObjektToText(const TContext& ctx, const TObjekt& p);

// One record without line ends (TextToObjektList joins the lines of a file).
// A new object, or none for a record without "," or with an unknown keyword;
// a bad or missing value throws TTextExchangeError. ctx supplies the defaults
// (track width, active layer, ground clearance); its rotation angle is used
// for turning pads and texts and is always given back.
TObjektPtr TextToObjekt(TContext& ctx, std::string_view record);

// The whole file: every object, or only the selected ones; CR LF after each.
std::string ObjektListToText(const TContext& ctx, const TObjektList& list, bool selectedOnly);

// Records may span lines; each ends with ";" at the end of a line, or at the
// end of the data. The objects come back only when every record is sound: the
// first bad value throws and nothing read before it survives. path only names
// the file in error messages.
TObjektList TextToObjektList(TContext& ctx, std::string_view data, const QString& path = {});

// Writes through a temporary file that replaces fileName only when complete.
// false, with error set, when the file could not be written; the old file is
// then left as it was.
bool ExportTextFile(const TContext& ctx, const TObjektList& list, bool selectedOnly,
                    const QString& fileName, QString& error);

// Reads and parses a whole file; throws TTextExchangeError when it cannot be
// read or holds a bad record. An empty result means no valid data was found.
TObjektList ImportTextFile(TContext& ctx, const QString& fileName);
