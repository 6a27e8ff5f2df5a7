#include "production/gerber/gerber_objekte.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "model/geometry.h"
#include "model/geometry_snapshot.h"
#include "model/objekt_geometry.h"
#include "model/outline.h"
#include "model/render/zone_hatch.h"

namespace {

constexpr double DegPerRad = 180 / std::numbers::pi;
// Hatch pens narrower than half of this leave gaps a fab cannot etch reliably.
constexpr int32_t MinGerberHatchSpacing = 5000;

int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Vertices and arc ends: rounded first, then moved by YOffset.
TIntPoint Vertex(const TGerberFile& g, TFloatPoint p) {
  return {RoundHalfEven(p.X), Clamp32(int64_t(RoundHalfEven(p.Y)) + g.YOffset)};
}
TIntPoint Vertex(const TGerberFile& g, TIntPoint p) { return {p.X, Clamp32(int64_t(p.Y) + g.YOffset)}; }
// Pad and circle centres: moved first, then rounded.
TIntPoint Centre(const TGerberFile& g, TFloatPoint p) {
  return {RoundHalfEven(p.X), RoundHalfEven(double(g.YOffset) + p.Y)};
}

// Grows the record for writing and puts the exact old geometry back: shrinking
// by the same amount would drift in single precision.
class TGrown {
 public:
  TGrown(TObjekt& p, int32_t amount) {
    const int32_t a = Clamp32(2 * int64_t(amount));
    if (a == 0) return;
    saved_.Save(p);
    GrowObjekt(p, a);
  }
  ~TGrown() { saved_.Restore(); }
  TGrown(const TGrown&) = delete;
  TGrown& operator=(const TGrown&) = delete;

 private:
  TGeometrySnapshot saved_;
};

// A closed four-corner region.
template <typename Corners>
void QuadRegion(TGerberFile& g, const Corners& c) {
  g.BeginRegion();
  g.MoveTo(Vertex(g, c[0]));
  for (std::size_t i = 1; i < 4; ++i) g.LineTo(Vertex(g, c[i]));
  g.LineTo(Vertex(g, c[0]));
  g.EndRegion();
}

// The zone's vertices; back to the first only where the last does not
// already end there after rounding.
void ZonePath(TGerberFile& g, const TObjekt& zone) {
  if (zone.Points.empty()) return;
  const TIntPoint first = Vertex(g, zone.Points.front());
  g.MoveTo(first);
  for (std::size_t i = 1; i < zone.Points.size(); ++i) g.LineTo(Vertex(g, zone.Points[i]));
  if (!(Vertex(g, zone.Points.back()) == first)) g.LineTo(first);
}

void ZoneRegion(TGerberFile& g, const TObjekt& zone) {
  if (zone.Points.empty()) return;
  g.BeginRegion();
  ZonePath(g, zone);
  g.EndRegion();
}

void AddZone(const TContext& ctx, TGerberFile& g, TObjekt& zone, int32_t amount, bool clearancePass) {
  TGrown grown(zone, amount);
  if (zone.Thermal && !zone.Cutout && !clearancePass) {
    int32_t s = zone.HatchAuto ? Clamp32(2 * int64_t(zone.Width)) : zone.SpokeWidth;
    s = std::max(s, MinGerberHatchSpacing);
    g.SetPenwidth(s / 2);
    for (const THatchSegment& seg : ZoneHatchLines(ctx, zone, s)) {
      g.MoveTo(Vertex(g, seg.A));
      g.LineTo(Vertex(g, seg.B));
    }
  } else {
    ZoneRegion(g, zone);
  }
  if (zone.Width > 0) {
    g.SetPenwidth(zone.Width);
    ZonePath(g, zone);
  }
}

void AddCircle(TGerberFile& g, TObjekt& c, int32_t amount) {
  TGrown grown(c, amount);
  const double outer = c.Size.X;
  const int32_t r = RoundHalfEven(outer - c.Size.Y);
  const double m = outer - RoundHalfEven(r / 2.0);
  const int64_t span = std::abs(int64_t(c.Spokes) - int64_t(c.Width));
  TIntPoint start, end;
  if (span < 100 || span > 359900) {
    start = end = Vertex(g, ArcPoint(c, 0, m));
  } else {
    start = Vertex(g, ArcPoint(c, c.Spokes / 1000.0, m));
    end = Vertex(g, ArcPoint(c, c.Width / 1000.0, m));
  }
  g.SetPenwidth(r);
  g.AddArc(Centre(g, c.Pos), start, end, c.Fill);
}

void AddTrack(TGerberFile& g, TObjekt& t, int32_t amount) {
  if (t.Points.empty()) return;  // nothing to stroke, and no vertex 0 to start at
  TGrown grown(t, amount);
  g.SetPenwidth(t.Width);
  g.MoveTo(Vertex(g, t.Points.front()));
  for (std::size_t i = 1; i < t.Points.size(); ++i) g.LineTo(Vertex(g, t.Points[i]));
  const std::size_t n = t.Points.size();
  if (n < 2) return;  // a single point has no direction for a square cap
  // The stroke ends round; the square region covers that cap.
  if (IsFlatEnd(t, true))
    QuadRegion(g, FlatEndCorners(t.Points[0], g.LastPenwidth, PointAngle(t.Points[1], t.Points[0])));
  if (IsFlatEnd(t, false))
    QuadRegion(g, FlatEndCorners(t.Points[n - 1], g.LastPenwidth,
                                 PointAngle(t.Points[n - 2], t.Points[n - 1])));
}

bool IsOctagonForm(uint8_t f) { return f == PadOctagon || f == PadOctagonH || f == PadOctagonV; }

void PolygonPad(TGerberFile& g, const TObjekt& pad, int32_t amount) {
  const std::size_t n = pad.Points.size();
  if (n == 0) return;
  TPointList pts;
  if (amount <= 0) {
    pts = pad.Points;
  } else {
    const std::size_t k = IsOctagonForm(pad.Form) ? 2 : 1;
    if (n <= k) return;  // a damaged outline gives no orientation
    // Built upright about the position, then turned into the pad's own angle.
    pts = PadOutlinePoints(pad.Pos, amount, pad.Size.X, pad.Form);
    const double angle = PointAngle(pad.Points[k - 1], pad.Points[k]) * DegPerRad;
    for (TFloatPoint& q : pts) q = RotatePoint(q, pad.Pos, -angle);
  }
  if (pts.empty()) return;
  const std::size_t count = std::min(n, pts.size());
  g.BeginRegion();
  g.MoveTo(Vertex(g, pts[0]));
  for (std::size_t i = 1; i < count; ++i) g.LineTo(Vertex(g, pts[i]));
  g.LineTo(Vertex(g, pts[0]));
  g.EndRegion();
}

}  // namespace

void AddPad(TGerberFile& g, const TObjekt& pad, int32_t amount) {
  switch (pad.Form) {
    case PadRound:
      g.MoveTo(Centre(g, pad.Pos));
      g.FlashRound(RoundHalfEven(pad.Size.Y), RoundHalfEven(double(pad.Size.X) + amount));
      break;
    case PadOvalH:
    case PadOvalV:
      // The two outline points are the end-circle centres; the amount goes
      // into the pen.
      if (pad.Points.size() < 2) return;
      g.SetPenwidth(Clamp32(2 * int64_t(RoundHalfEven(double(pad.Size.X) + amount))));
      g.MoveTo(Vertex(g, pad.Points[0]));
      g.LineTo(Vertex(g, pad.Points[1]));
      break;
    case PadOctagon:
    case PadSquare:
    case PadOctagonH:
    case PadRectH:
    case PadOctagonV:
    case PadRectV: PolygonPad(g, pad, amount); break;
    default: break;
  }
}

void AddSmdPad(const TContext& ctx, TGerberFile& g, const TObjekt& smd) {
  if (smd.Points.size() < 4) return;
  const std::array<TFloatPoint, 4> own{smd.Points[0], smd.Points[1], smd.Points[2], smd.Points[3]};
  const double d01 = PointDistance(own[0], own[1]);
  const double d12 = PointDistance(own[1], own[2]);
  const std::array<TFloatPoint, 4> c = RotatedRectCorners(own, d01, d12);
  double a = SmdRotation(smd);
  if (a >= 360) a -= 360;
  for (int k = 0; k <= 3; ++k) {
    if (std::fabs(a - k * 90.0) < 0.1) {
      g.MoveTo(Centre(g, ObjektCenter(ctx, smd, smd.Pos)));
      if (k % 2 == 0)
        g.FlashRect(RoundHalfEven(d01), RoundHalfEven(d12));
      else
        g.FlashRect(RoundHalfEven(d12), RoundHalfEven(d01));
      return;
    }
  }
  QuadRegion(g, c);
}

void AddPadThermal(TGerberFile& g, const TObjekt& pad, uint8_t layer) {
  // The pen is defined although the spokes are regions; readers ignore it.
  g.SetPenwidth(RoundHalfEven(pad.Size.X / 1.5 / 100 * pad.SpokeWidth));
  const double a = PadRotation(pad);
  for (int d = 1; d <= 8; ++d)
    if (HasThermalSpoke(pad, d, layer)) QuadRegion(g, PadThermalSpoke(pad, d, a));
}

void AddSmdThermal(const TContext& ctx, TGerberFile& g, const TObjekt& smd) {
  g.SetPenwidth(RoundHalfEven(std::min(smd.Size.X, smd.Size.Y) / 3.0 / 100 * smd.SpokeWidth));
  const double a = SmdRotation(smd);
  const uint32_t bits = uint32_t(smd.Spokes) & 0xFF;
  for (int d = 1; d <= 8; ++d)
    if ((bits >> (d - 1)) & 1) QuadRegion(g, SmdThermalSpoke(ctx, smd, d, a));
}

void AddRegion(TGerberFile& g, const TObjekt& zone) { ZoneRegion(g, zone); }

void AddObjekt(const TContext& ctx, TGerberFile& g, TObjekt& p, int32_t amount, bool clearancePass) {
  switch (p.Kind) {
    case PAD:
      if (!clearancePass && IsHoleOnly(p)) return;
      AddPad(g, p, amount);
      break;
    case ZONE: AddZone(ctx, g, p, amount, clearancePass); break;
    case CIRCLE: AddCircle(g, p, amount); break;
    case TRACK: AddTrack(g, p, amount); break;
    case TEXT:
      if (IsHiddenLabel(p)) return;
      for (TObjektPtr& s : p.Strokes) {
        s->Cutout = p.Cutout;
        AddObjekt(ctx, g, *s, amount, clearancePass);
      }
      break;
    case SMDPAD: {
      TGrown grown(p, amount);
      AddSmdPad(ctx, g, p);
      break;
    }
    default: break;  // TrueType texts and old lines have no Gerber form
  }
}
