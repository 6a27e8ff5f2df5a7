#pragma once
// One extended Gerber (RS-274X) file in memory: header, aperture table and
// body, saved in one step. Syntax only: it knows no board. Coordinates come in
// as whole units (0.1 um), which the declared 3.4 millimetre format takes
// digit for digit.

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "model/types.h"

// Aperture kinds.
inline constexpr uint8_t BlendeDraw = 0;   // round pen for strokes
inline constexpr uint8_t BlendeRound = 1;  // round flash
inline constexpr uint8_t BlendeRect = 3;   // rectangle flash

struct TBlende {
  uint8_t Kind = 0;
  int32_t DCode = 0;
  int32_t HoleRadius = 0;  // identity only, never written
  int32_t Size = 0;        // draw: diameter; round flash: outer radius
  int32_t Width = 0;       // rectangle flash
  int32_t Height = 0;
};

// Appends v in fixed notation with three decimals and always a point: the
// Gerber format has no notion of a locale.
void AppendFixed3(std::string& out, double v);

class TGerberFile {
 public:
  TGerberFile();

  QString FileName;
  bool Mirror = false;
  int32_t MirrorAxis = 0;  // with Mirror, every written x is MirrorAxis - x
  int32_t YOffset = 0;     // added by the object writers to every y
  int32_t LastPenwidth = 0;
  int32_t NextDCode = 10;

  void WriteHeader(std::string_view layerName);
  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  void MoveTo(TIntPoint p) { MoveTo(p.X, p.Y); }
  void LineTo(TIntPoint p) { LineTo(p.X, p.Y); }
  void Flash();
  void BeginRegion();
  void EndRegion();
  void ClearPolarity();
  void DarkPolarity();
  void BeginPunchLayer();
  void SelectAperture(const TBlende& b);
  // The matching aperture or null; valid while the writer lives.
  const TBlende* FindAperture(uint8_t kind, int32_t holeRadius, int32_t size, int32_t width,
                              int32_t height) const;
  // Finds or defines the round pen of diameter d and selects it.
  void SetPenwidth(int32_t d);
  void FlashRound(int32_t holeRadius, int32_t outerRadius);
  void FlashRect(int32_t width, int32_t height);
  // Counter-clockwise arc from start to end about centre with the current
  // aperture (start == end: a full circle). Points are final output
  // coordinates apart from the mirror.
  void AddArc(TIntPoint centre, TIntPoint start, TIntPoint end, bool filled);
  // Raw line, for writers that need a form of their own; "\r\n" is added.
  void AppendBodyLine(std::string_view line);

  const std::vector<std::unique_ptr<TBlende>>& Apertures() const { return apertures_; }
  const std::vector<std::string>& Header() const { return header_; }
  // Body lines so far, each ending in CR LF.
  const std::string& Body() const { return body_; }
  void ReserveBody(std::size_t bytes) { body_.reserve(bytes); }

  // The complete file as SaveFile writes it: header, aperture definitions,
  // body, "M02*", CR LF line ends.
  std::string Text() const;
  // Replaces the file as a whole (temporary file and rename): on failure the
  // old file stays and error says why.
  bool SaveFile(QString& error) const;

 private:
  using TBlendeKey = std::tuple<uint8_t, int32_t, int32_t, int32_t, int32_t>;
  std::string HeadText() const;  // header lines and aperture definitions
  const TBlende& FindOrAdd(uint8_t kind, int32_t holeRadius, int32_t size, int32_t width,
                           int32_t height);
  void Coordinate(int32_t x, int32_t y, std::string_view prefix, std::string_view code);
  int64_t OutX(int32_t x) const { return Mirror ? int64_t(MirrorAxis) - x : int64_t(x); }

  std::vector<std::string> header_;
  std::string body_;
  // Creation order is D-code order; the map finds an aperture by its identity
  // (kind, hole, size, width, height) rather than by its written text.
  std::vector<std::unique_ptr<TBlende>> apertures_;
  std::map<TBlendeKey, std::size_t> apertureIndex_;
};
