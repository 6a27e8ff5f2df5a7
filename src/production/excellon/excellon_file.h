#pragma once
// The Excellon drill file as text: header with one tool per diameter, then the
// holes of each tool. It knows the number formats and nothing of the board;
// positions come in already measured, mirrored and rounded, in units.

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

// Unit and digit format: millimetres 3.2, millimetres 3.3 or inch 2.4.
enum class TDrillUnit : uint8_t {
  Mm32 = 0,    // RB_MM32
  Mm33 = 1,    // RB_MM33
  Inch24 = 2,  // RB_Zoll
};

// The syntax options of the drill dialog.
struct TExcellonFormat {
  TDrillUnit Unit = TDrillUnit::Inch24;
  bool LeadingZero = false;  // CB_LeadingZero: leading zeros are suppressed
  bool MitKomma = false;     // cb_MitKomma: a decimal point in every coordinate
  bool M71 = false;          // CB_M71: "M71"/"M72" instead of "METRIC"/"INCH"
  bool NoG90 = false;        // CB_NoG90
  bool NoComments = false;   // CB_NoComments
};

// The coordinate text of v units: "01250", "012.50", "-.05", ...
std::string FormatDrillCoordinate(const TExcellonFormat& format, int32_t v);
// Whether v has room in the format's 5 or 6 digits (999.99 mm, 999.999 mm,
// 99.999 inch); a longer number would be misread by every reader that counts
// digits.
bool DrillCoordinateFits(const TExcellonFormat& format, int32_t v);
// "0.0315" (inch) or "0.8" (mm) for a diameter of 8000 units.
std::string FormatToolDiameter(TDrillUnit unit, int32_t diameter);
// "T01" … "T09", "T10", "T100".
std::string DrillToolName(int number);

// Replaces the file as a whole (written beside it, then renamed); on failure
// the old file stays and error says why.
bool SaveExcellonText(const std::string& text, const QString& fileName, QString& error);

class TExcellonFile {
 public:
  explicit TExcellonFile(const TExcellonFormat& format);

  // Comments, "M48", the unit and one "Tnn C…" line per diameter, tool 1 first.
  void WriteHeader(const std::vector<int32_t>& diameters);
  // "%", "G05" and, unless suppressed, "G90".
  void BeginBody();
  void SelectTool(int number);
  // False, writing nothing, when a coordinate does not fit the format.
  bool Hole(int32_t x, int32_t y);
  void End();  // "M30"

  const std::string& Text() const { return text_; }
  void Reserve(std::size_t bytes) { text_.reserve(bytes); }
  bool SaveFile(const QString& fileName, QString& error) const {
    return SaveExcellonText(text_, fileName, error);
  }

 private:
  void Line(std::string_view s);

  TExcellonFormat format_;
  std::string text_;
};
