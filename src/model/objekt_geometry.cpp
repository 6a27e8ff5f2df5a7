/*
 * Moves, turns, mirrors, resizes and queries a single object in place, branching on Kind because
 * the same field means different things per kind. A circle keeps its start and stop angles in
 * Spokes and Width and its outer and inner radius in Size, while a text keeps its rotation in
 * SpokeWidth. The rotation of a pad or SMD pad is not stored but read back from the order of its
 * Points, so code that builds or replaces points must keep that order. Texts pass each transform
 * on to their strokes, which are objects themselves.
 */
#include "model/objekt_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/geometry.h"
#include "model/layers.h"
#include "model/outline.h"

namespace {

// Multiply by this to get degrees; dividing by it, as ArcPoint does, gives radians.
constexpr double RadToDeg = 180.0 / std::numbers::pi;

// Circle angles live in 0..359999 millidegrees; equal start and stop must keep
// meaning a full circle whatever transform produced them.
int32_t NormalizeMilliDeg(int64_t a) {
  // The remainder takes the sign of the dividend, so -90000 stays -90000 here and becomes 270000
  // with the addition below.
  a %= 360000;
  if (a < 0) a += 360000;
  return static_cast<int32_t>(a);
}

// Text rotations are whole degrees 0..359. The rotation step may be negative
// (Shift turns the other way), so one correction step is not enough.
int32_t NormalizeDeg(int64_t a) {
  // The remainder removes whole turns of either sign: -450 leaves -90, which the next line makes
  // 270.
  a %= 360;
  if (a < 0) a += 360;
  return static_cast<int32_t>(a);
}

void MovePoint(TFloatPoint& q, double dx, double dy) { q = MakeFloatPoint(q.X + dx, q.Y + dy); }

void MovePoints(std::span<TFloatPoint> pts, double dx, double dy) {
  for (auto& q : pts) MovePoint(q, dx, dy);
}

// RotatePoint turns counter-clockwise; the editor's rotation is clockwise.
TFloatPoint TurnClockwise(TFloatPoint q, TFloatPoint centre, double angle) {
  return RotatePoint(q, centre, -angle);
}

// Reflects v about c, computed in double and narrowed once: v = 30 about c = 100 gives 170.
float MirrorCoord(float v, float c) { return static_cast<float>(2.0 * c - v); }

// Each of the four per-layer spoke bytes of a pad goes through the same
// permutation. The oval-vertical shape derives its angle from a vertical point
// pair, so its angle changes the other way under a mirror.
int32_t MirrorPadSpokes(int32_t spokes, uint8_t form) {
  // Unsigned, so that shifting the fourth byte out and back in never involves a sign bit.
  const auto bits = static_cast<uint32_t>(spokes);
  uint32_t result = 0;
  for (int i = 0; i < 4; ++i) {
    const auto b = static_cast<uint8_t>(bits >> (8 * i));
    const uint8_t m = form == PadOvalV ? MirrorLayerBitsB(b) : MirrorLayerBitsA(b);
    result |= uint32_t(m) << (8 * i);
  }
  return static_cast<int32_t>(result);
}

// Just the low byte of an SMD pad's Spokes goes through the permutation; the higher bits of the
// input are dropped.
int32_t MirrorSmdSpokes(int32_t spokes) { return MirrorLayerBitsA(static_cast<uint8_t>(spokes & 0xFF)); }

// Both mirrors of a circle reflect each angle about the mirror axis and then
// swap the ends, so that the arc still runs counter-clockwise.
void MirrorCircleAngles(TObjekt& p, int32_t axis) {
  // Here axis is the sum of an angle and its mirror image, 180000 for the horizontal mirror and
  // 360000 for the vertical one. An arc from 0 to 90 degrees mirrored horizontally gives 180000
  // and 90000, stored swapped as 90000 to 180000. Both values are computed before either field is
  // written.
  const int32_t start = NormalizeMilliDeg(int64_t(axis) - p.Spokes);
  const int32_t stop = NormalizeMilliDeg(int64_t(axis) - p.Width);
  p.Spokes = stop;
  p.Width = start;
}

// PadRotation needs this distinction because an octagon's first edge is a cut corner and not a
// side.
bool IsOctagonShape(uint8_t form) {
  return form == PadOctagon || form == PadOctagonH || form == PadOctagonV;
}

// Radius of the centre line of the ring, on which the snap points, handles and anchor of an arc
// lie.
double MeanRadius(const TObjekt& p) { return (double(p.Size.X) + p.Size.Y) / 2.0; }

// Leaves out the square root, since it is used just for comparing distances.
double SquaredDistance(TFloatPoint a, TFloatPoint b) {
  const double dx = double(a.X) - b.X;
  const double dy = double(a.Y) - b.Y;
  return dx * dx + dy * dy;
}

// Nearest point of a list to pt, the first of equally near ones.
void NearestVertex(std::span<const TFloatPoint> pts, TFloatPoint pt, bool& found,
                   double& bestDist, TFloatPoint& best) {
  // The found flag and best distance belong to the caller and carry over between calls, so
  // ObjektSnapPoint can search the strokes of a text as if they were one list. An empty list
  // leaves them unchanged.
  for (const auto& q : pts) {
    const double d = SquaredDistance(q, pt);
    if (!found || d < bestDist) {
      found = true;
      bestDist = d;
      best = q;
    }
  }
}

// Angular distance in degrees, the shorter way round.
double AngularDistance(double a, double b) {
  // For 350 and 10 the difference is 340, and the shorter way round is 20.
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

// Snaps to the start or stop of the arc when pt lies within a sixth of the sweep of that end,
// otherwise to the centre. An arc from 0 to 90 degrees catches angles less than 15 degrees away
// from an end.
TFloatPoint CircleSnapPoint(const TObjekt& p, TFloatPoint pt) {
  const double start = p.Spokes / 1000.0;
  const double stop = p.Width / 1000.0;
  double sweep = stop - start;
  // Equal angles mean a full circle and give 360; an arc from 350 to 10 gives -340 and so 20.
  if (sweep <= 0) sweep += 360.0;
  const double h = sweep / 6.0;
  const double a = ArcAngleOfPoint(p, pt);
  const double toStart = AngularDistance(a, start);
  const double toStop = AngularDistance(a, stop);
  TFloatPoint result = p.Pos;
  if (toStart < h) result = ArcMidPoint(p, start);
  // The strict comparison leaves a tie with the start, which is also what a full circle gets, as
  // both its ends coincide.
  if (toStop < h && toStop < toStart) result = ArcMidPoint(p, stop);
  return result;
}

// The handle box [c - h, c + h) on both axes, its ends rounded.
bool InHandleBox(TFloatPoint c, double h, TIntPoint pt) {
  // Half open, so boxes that share an edge do not both claim a point on it: centre 100 with h = 5
  // takes 95 to 104.
  return pt.X >= RoundHalfEven(c.X - h) && pt.X < RoundHalfEven(c.X + h) &&
         pt.Y >= RoundHalfEven(c.Y - h) && pt.Y < RoundHalfEven(c.Y + h);
}

THandle PolylineHandle(const TObjekt& p, TIntPoint pt, double zoom, double m) {
  // Slightly less than half the line width, but no less than about three device pixels, so that
  // thin lines can still be grabbed. Width 210 gives 100; at zoom 0.01 the minimum of 300 replaces
  // it.
  double h = p.Width / 2.1;
  if (h < 3.0 / zoom) h = m;
  const int n = static_cast<int>(p.Points.size());
  THandle result;
  // The loop runs to the end on purpose of its result: where boxes overlap, the last matching
  // vertex wins.
  for (int i = 0; i < n; ++i)
    if (InHandleBox(p.Points[i], h, pt)) result = {THandle::Vertex, i};
  // Vertices go before segment midpoints, which on short segments can fall inside a vertex box.
  if (result.kind != THandle::None) return result;
  // Only a zone closes back from its last vertex to the first.
  const int segments = p.Kind == ZONE ? n : n - 1;
  for (int i = 0; i < segments; ++i)
    if (InHandleBox(SegmentMidpoint(p, i), h, pt)) result = {THandle::Segment, i};
  return result;
}

THandle CircleHandle(const TObjekt& p, TIntPoint pt, double m) {
  // Half the ring width, raised to the minimum m: radii 100 and 60 give 20.
  double h = RoundHalfEven((double(p.Size.X) - p.Size.Y) / 2.0);
  if (h < m) h = m;
  // The stop is tested first, so it wins where both boxes overlap, as on a full circle.
  if (InHandleBox(ArcMidPoint(p, p.Width / 1000.0), h, pt)) return {THandle::ArcStop, 1};
  if (InHandleBox(ArcMidPoint(p, p.Spokes / 1000.0), h, pt)) return {THandle::ArcStart, 0};
  return {};
}

}  // namespace

// ---- Transforms ----

void MoveObjekt(TObjekt& p, double dx, double dy) {
  switch (p.Kind) {
    case PAD:
      // Points hold board coordinates, not offsets from Pos, so both have to move together.
      MovePoint(p.Pos, dx, dy);
      MovePoints(p.Points, dx, dy);
      break;
    case TTFTEXT:
      MovePoint(p.Pos, dx, dy);
      // For this kind Size is the second corner of the text box and not an extent, so it moves
      // like a point.
      MovePoint(p.Size, dx, dy);
      break;
    case ZONE:
    case TRACK:
    case SMDPAD:  // an SMD pad's Pos is only its creation centre
      MovePoints(p.Points, dx, dy);
      break;
    case CIRCLE: MovePoint(p.Pos, dx, dy); break;
    case TEXT:
      MovePoint(p.Pos, dx, dy);
      for (auto& s : p.Strokes) MoveObjekt(*s, dx, dy);
      break;
    default: break;
  }
}

void RotateObjekt(const TContext& ctx, TObjekt& p, TFloatPoint centre) {
  const double angle = ctx.RotationAngle;
  switch (p.Kind) {
    case PAD:
      p.Pos = TurnClockwise(p.Pos, centre, angle);
      RotatePoints(p.Points, centre, -angle);
      break;
    case ZONE:
    case TRACK:
    case SMDPAD: RotatePoints(p.Points, centre, -angle); break;
    case CIRCLE: {
      p.Pos = TurnClockwise(p.Pos, centre, angle);
      // Circle angles run counter-clockwise, so a clockwise turn is subtracted: a start of 0
      // turned by 90 degrees becomes 270000. The turn is rounded once and used for both ends,
      // which keeps equal angles equal.
      const int64_t d = RoundHalfEven64(angle * 1000.0);
      p.Spokes = NormalizeMilliDeg(p.Spokes - d);
      p.Width = NormalizeMilliDeg(p.Width - d);
      break;
    }
    case TEXT:
      // The stored rotation is whole degrees while the strokes turn exactly.
      p.SpokeWidth = NormalizeDeg(int64_t(p.SpokeWidth) + RoundHalfEven64(angle));
      p.Pos = TurnClockwise(p.Pos, centre, angle);
      for (auto& s : p.Strokes) RotateObjekt(ctx, *s, centre);
      break;
    case TTFTEXT:
      // Old TrueType texts only know quarter turns.
      p.Pos = TurnClockwise(p.Pos, centre, 90.0);
      // A quarter turn reverses the order of the two corners along one axis; ObjektBoundsRect
      // sorts them in its own rectangle.
      p.Size = TurnClockwise(p.Size, centre, 90.0);
      p.Spokes = NormalizeDeg(int64_t(p.Spokes) + 90);
      break;
    default: break;
  }
}

void MirrorObjektHorz(TObjekt& p, TFloatPoint c) {
  auto mirrorPoints = [&](TPointList& pts) {
    for (auto& q : pts) q.X = MirrorCoord(q.X, c.X);
  };
  switch (p.Kind) {
    case PAD:
      p.Pos.X = MirrorCoord(p.Pos.X, c.X);
      mirrorPoints(p.Points);
      p.Spokes = MirrorPadSpokes(p.Spokes, p.Form);
      break;
    case TTFTEXT: {
      const float left = p.Pos.X;  // swapped so the box stays ordered
      p.Pos.X = MirrorCoord(p.Size.X, c.X);
      p.Size.X = MirrorCoord(left, c.X);
      break;
    }
    case ZONE:
    case TRACK: mirrorPoints(p.Points); break;
    case CIRCLE:
      // The shift is rounded to whole units before it is added: Pos.X = 50 about 100.3 moves by
      // 101 to 151, not to 150.6.
      p.Pos.X = static_cast<float>(p.Pos.X + RoundHalfEven(2.0 * (double(c.X) - p.Pos.X)));
      MirrorCircleAngles(p, 180000);
      break;
    case TEXT:
      // For a text this flag records the horizontal mirror state, so a second mirror restores it.
      // MirrorObjektVert does the same with HatchAuto.
      p.Thermal = !p.Thermal;
      p.Pos.X = MirrorCoord(p.Pos.X, c.X);
      for (auto& s : p.Strokes) MirrorObjektHorz(*s, c);
      // A mirror reverses the sense of rotation: 30 becomes 330, and 0 gives 360, which folds back
      // to 0.
      p.SpokeWidth = NormalizeDeg(360 - int64_t(p.SpokeWidth));
      break;
    case SMDPAD:
      mirrorPoints(p.Points);
      p.Spokes = MirrorSmdSpokes(p.Spokes);
      break;
    default: break;
  }
}

void MirrorObjektVert(TObjekt& p, TFloatPoint c) {
  auto mirrorPoints = [&](TPointList& pts) {
    for (auto& q : pts) q.Y = MirrorCoord(q.Y, c.Y);
  };
  switch (p.Kind) {
    case PAD:
      p.Pos.Y = MirrorCoord(p.Pos.Y, c.Y);
      mirrorPoints(p.Points);
      // The same permutation as the horizontal mirror: the derived pad angle
      // turns by half a turn under one mirror and not under the other.
      p.Spokes = MirrorPadSpokes(p.Spokes, p.Form);
      break;
    case TTFTEXT: {
      // Saved because Pos.Y is overwritten before Size.Y is derived from it; exchanging the
      // corners keeps their order.
      const float first = p.Pos.Y;
      p.Pos.Y = MirrorCoord(p.Size.Y, c.Y);
      p.Size.Y = MirrorCoord(first, c.Y);
      break;
    }
    case ZONE:
    case TRACK: mirrorPoints(p.Points); break;
    case CIRCLE:
      p.Pos.Y = static_cast<float>(p.Pos.Y + RoundHalfEven(2.0 * (double(c.Y) - p.Pos.Y)));
      // Reflection about the horizontal axis turns an angle a into 360 - a, so 30 degrees becomes
      // 330.
      MirrorCircleAngles(p, 360000);
      break;
    case TEXT:
      p.HatchAuto = !p.HatchAuto;
      p.Pos.Y = MirrorCoord(p.Pos.Y, c.Y);
      for (auto& s : p.Strokes) MirrorObjektVert(*s, c);
      p.SpokeWidth = NormalizeDeg(360 - int64_t(p.SpokeWidth));
      break;
    case SMDPAD:
      mirrorPoints(p.Points);
      p.Spokes = MirrorSmdSpokes(p.Spokes);
      break;
    default: break;
  }
}

// ---- Pads and SMD pads ----

TPointList PadOutlinePoints(TFloatPoint pos, int32_t grow, double radius, uint8_t shape) {
  // Builds the outline unrotated around pos. The long half extent is twice the radius, and grow is
  // added once per side: radius 50 with grow 10 gives r = 60 and r2 = 110.
  const double x = pos.X;
  const double y = pos.Y;
  const double r = grow + radius;
  const double r2 = grow + 2 * radius;
  // Makes a nearly regular octagon: r = 60 gives a cut of 35, hence straight sides of 50 and
  // slanted ones of about 49.5.
  const double c = RoundHalfEven(0.585 * r);
  // Octagon with half extents (hx, hy) and the corner cut c.
  auto octagon = [&](double hx, double hy) {
    // The edge from the second to the third point is horizontal here, and PadRotation reads the
    // angle from it. Reordering the points would change the derived rotation.
    return TPointList{
        MakeFloatPoint(x - hx, y + hy - c), MakeFloatPoint(x - hx + c, y + hy),
        MakeFloatPoint(x + hx - c, y + hy), MakeFloatPoint(x + hx, y + hy - c),
        MakeFloatPoint(x + hx, y - hy + c), MakeFloatPoint(x + hx - c, y - hy),
        MakeFloatPoint(x - hx + c, y - hy), MakeFloatPoint(x - hx, y - hy + c)};
  };
  auto rect = [&](double hx, double hy) {
    // The first edge is horizontal, as PadRotation expects of every shape but the octagons and the
    // vertical oval.
    return TPointList{MakeFloatPoint(x - hx, y + hy), MakeFloatPoint(x + hx, y + hy),
                                    MakeFloatPoint(x + hx, y - hy), MakeFloatPoint(x - hx, y - hy)};
  };
  switch (shape) {
    // A round pad needs no corners; the two ends of its horizontal diameter are what carries its
    // rotation.
    case PadRound: return {MakeFloatPoint(x - r, y), MakeFloatPoint(x + r, y)};
    case PadOctagon: return octagon(r, r);
    case PadSquare: return rect(r, r);
    // Ovals keep the end-circle centres; the grow goes into the line width.
    case PadOvalH: return {MakeFloatPoint(x - radius, y), MakeFloatPoint(x + radius, y)};
    case PadOctagonH: return octagon(r2, r);
    case PadRectH: return rect(r2, r);
    case PadOvalV: return {MakeFloatPoint(x, y + radius), MakeFloatPoint(x, y - radius)};
    case PadOctagonV: return octagon(r, r2);
    case PadRectV: return rect(r, r2);
    default: return {};
  }
}

double PadRotation(const TObjekt& p) {
  // The range test relies on PadRound and PadRectV being the lowest and highest shape codes.
  if (p.Kind != PAD || p.Form < PadRound || p.Form > PadRectV) return 0;
  const std::size_t i = IsOctagonShape(p.Form) ? 2 : 1;
  if (p.Points.size() <= i) return 0;  // a damaged pad has no angle to derive
  double deg = PointAngle(p.Points[i - 1], p.Points[i]) * RadToDeg;
  // The points of an unrotated vertical oval run along Y, so the quarter turn built into them is
  // taken off.
  if (p.Form == PadOvalV) deg -= 90.0;
  // Rounding to hundredths removes the noise of float coordinates, so 89.996 reads as 90.
  deg = RoundHalfEven(deg * 100.0) / 100.0;
  deg = std::fmod(deg, 360.0);
  if (deg < 0) deg += 360.0;
  return deg;
}

uint8_t PadShapeForAngle(uint8_t shape, double angle) {
  // Swaps the H and V forms when the pad stands nearer to upright than to flat, both limits
  // included; 44.6 rounds to 45 and swaps. The angle has to lie in 0 to 360 as PadRotation returns
  // it, since -90 would match neither range.
  const int32_t a = RoundHalfEven(angle);
  if (!((a >= 45 && a <= 135) || (a >= 225 && a <= 315))) return shape;
  switch (shape) {
    case PadOvalH: return PadOvalV;
    case PadOvalV: return PadOvalH;
    case PadOctagonH: return PadOctagonV;
    case PadOctagonV: return PadOctagonH;
    case PadRectH: return PadRectV;
    case PadRectV: return PadRectH;
    default: return shape;
  }
}

void RebuildPadOutline(TObjekt& p, int shape, int32_t grow) {
  if (p.Kind != PAD) return;
  // Must be read before Form and Points change, because it is derived from both.
  const double angle = PadRotation(p);
  if (shape >= 0) {
    // The user picks a shape as seen on the board; store it in the pad frame.
    p.Form = static_cast<uint8_t>(shape);
    // At 90 degrees a chosen PadRectH is stored as PadRectV, which the turn below then lays flat
    // on the board.
    p.Form = PadShapeForAngle(p.Form, angle);
  }
  // Always starts from Pos and Size and not from the present outline, so repeated calls replace
  // the growth instead of adding to it.
  p.Points = PadOutlinePoints(p.Pos, grow, p.Size.X, p.Form);
  RotatePoints(p.Points, p.Pos, -angle);
  // Kept for readers that cannot take the growth from the points; PadBounds adds it to the radius
  // of round pads.
  p.DrcEnlargement = grow;
}

double SmdRotation(const TObjekt& p) {
  if (p.Kind != SMDPAD || p.Points.size() < 2) return 0;
  // Taken from the first edge as SmdCorners lays it out. Unlike in PadRotation, the angle is
  // neither rounded nor folded here.
  return PointAngle(p.Points[0], p.Points[1]) * RadToDeg;
}

std::array<TFloatPoint, 4> SmdCorners(TFloatPoint pos, double w, double h) {
  const double x = pos.X;
  const double y = pos.Y;
  // The order matters: the first edge is the width and gives the rotation, the second is the
  // height, and SetSmdSize measures them that way.
  return {MakeFloatPoint(x - w / 2, y + h / 2), MakeFloatPoint(x + w / 2, y + h / 2),
          MakeFloatPoint(x + w / 2, y - h / 2), MakeFloatPoint(x - w / 2, y - h / 2)};
}

void SetSmdSize(TObjekt& p, double w, double h) {
  if (p.Points.size() < 4) return;
  const std::array<TFloatPoint, 4> old{p.Points[0], p.Points[1], p.Points[2], p.Points[3]};
  // A negative w or h means that this side keeps its present length, measured from the corners.
  if (w < 0) w = PointDistance(old[0], old[1]);
  if (h < 0) h = PointDistance(old[1], old[2]);
  const auto corners = RotatedRectCorners(old, w, h);
  for (std::size_t i = 0; i < 4; ++i) p.Points[i] = corners[i];
  // Kept in step with the corners, because GrowObjekt and ShrinkObjekt compute the next size from
  // it.
  p.Size = MakeFloatPoint(w, h);
}

// ---- Reference points ----

TFloatPoint ObjektCenter(const TContext& ctx, const TObjekt& p, TFloatPoint fallback) {
  switch (p.Kind) {
    case PAD:
    case CIRCLE: return p.Pos;
    case ZONE:
    case TEXT: {
      const TIntRect r = ObjektBounds(ctx, p);
      // Widened to double before subtracting, since the width of a very large rectangle may not
      // fit in 32 bits.
      return MakeFloatPoint(r.Left + (double(r.Right) - r.Left) / 2.0,
                            r.Bottom - std::fabs(double(r.Bottom) - r.Top) / 2.0);
    }
    case SMDPAD:
      // The midpoint of a diagonal is the centre at whatever rotation; it is preferred to Pos,
      // which does not follow moves.
      if (p.Points.size() < 3) return p.Pos;
      return MakeFloatPoint((double(p.Points[0].X) + p.Points[2].X) / 2.0,
                            (double(p.Points[0].Y) + p.Points[2].Y) / 2.0);
    default: return fallback;
  }
}

TIntPoint ObjektAnchor(const TContext& ctx, const TObjekt& p) {
  switch (p.Kind) {
    case ZONE:
    case TRACK:
      if (!p.Points.empty()) return RoundPoint(p.Points.front());
      break;
    case CIRCLE: return RoundPoint(ArcMidPoint(p, p.Spokes / 1000.0));
    case TEXT:
      // A text anchors on the first point of its first stroke; without one it falls through to Pos
      // below.
      if (!p.Strokes.empty() && !p.Strokes.front()->Points.empty())
        return RoundPoint(p.Strokes.front()->Points.front());
      break;
    case SMDPAD: return RoundPoint(ObjektCenter(ctx, p, p.Pos));
    default: break;
  }
  // Pads, TrueType texts, and objects without vertices to anchor on.
  return RoundPoint(p.Pos);
}

TFloatPoint ObjektSnapPoint(const TContext& ctx, const TObjekt& p, TFloatPoint pt) {
  // Returned as the sign for no snap point, also when a polyline or text has no vertices at all.
  const TFloatPoint none = MakeFloatPoint(-1, -1);
  bool found = false;
  double dist = 0;
  TFloatPoint best = none;
  switch (p.Kind) {
    case PAD:
    case SMDPAD: return ObjektCenter(ctx, p, p.Pos);
    case ZONE:
    case TRACK: NearestVertex(p.Points, pt, found, dist, best); return best;
    case TEXT:
      for (const auto& s : p.Strokes) NearestVertex(s->Points, pt, found, dist, best);
      return best;
    case CIRCLE: return CircleSnapPoint(p, pt);
    default: return none;
  }
}

TFloatPoint ArcPoint(const TObjekt& p, double angle, double radius) {
  // The angle is in degrees, counter-clockwise from the positive X axis, so callers divide the
  // millidegree fields by 1000 first. An angle of 90 gives the point at Pos.Y + radius.
  const double a = angle / RadToDeg;
  return MakeFloatPoint(p.Pos.X + radius * std::cos(a), p.Pos.Y + radius * std::sin(a));
}

TFloatPoint ArcMidPoint(const TObjekt& p, double angle) { return ArcPoint(p, angle, MeanRadius(p)); }

int ArcAngleOfPoint(const TObjekt& p, TFloatPoint pt) {
  if (p.Kind != CIRCLE) return 0;
  const double dx = double(pt.X) - p.Pos.X;
  const double dy = double(pt.Y) - p.Pos.Y;
  // Handled apart to avoid dividing by zero; the centre itself counts as angle 0.
  if (dx == 0) return dy > 0 ? 90 : (dy < 0 ? 270 : 0);
  // Finds the angle within the first quadrant and then reflects it into the right one: dx = dy =
  // -10 gives 45 and so 225.
  const int t = RoundHalfEven(std::atan(std::fabs(dy) / std::fabs(dx)) * RadToDeg);
  int a = 0;
  if (dx > 0)
    a = dy >= 0 ? t : 360 - t;
  else
    a = dy >= 0 ? 180 - t : 180 + t;
  // A point just below the positive X axis has t = 0 and would otherwise come out as 360.
  return a >= 360 ? a - 360 : a;
}

TFloatPoint SegmentMidpoint(const TObjekt& p, int i) {
  const int n = static_cast<int>(p.Points.size());
  if (i < 0 || i >= n) return p.Pos;
  const TFloatPoint a = p.Points[i];
  // The index wraps, so the last one yields the closing segment. For an open track the caller has
  // to stop one earlier, as PolylineHandle does.
  const TFloatPoint b = p.Points[(i + 1) % n];
  return MakeFloatPoint((double(a.X) + b.X) / 2.0, (double(a.Y) + b.Y) / 2.0);
}

// ---- Edit handles ----

THandle FindHandle(const TObjekt& p, TIntPoint pt, double zoom) {
  // Written as a negated comparison so that NaN is refused along with zero and negative zoom,
  // before the division.
  if (!(zoom > 0) || !std::isfinite(zoom)) return {};
  const double m = RoundHalfEven(3.0 / zoom);  // three device pixels
  switch (p.Kind) {
    case ZONE:
    case TRACK: return PolylineHandle(p, pt, zoom, m);
    case CIRCLE: return CircleHandle(p, pt, m);
    default: return {};
  }
}

int HandleAtPoint(const TObjekt& p, TIntPoint pt, double zoom) {
  const THandle h = FindHandle(p, pt, zoom);
  // Segment 3 comes back as 10003. Arc ends use 0 and 1 like the first two vertices, so the caller
  // has to know the kind of object.
  switch (h.kind) {
    case THandle::Vertex: return h.index;
    case THandle::Segment: return HandleSegmentBase + h.index;
    case THandle::ArcStart: return 0;
    case THandle::ArcStop: return 1;
    default: return -1;
  }
}

// ---- Grow and shrink ----

void GrowObjekt(TObjekt& p, int32_t a) {
  // A zero amount must not reach the pad branch, which would still rebuild the outline and reset
  // DrcEnlargement.
  if (a == 0) return;
  switch (p.Kind) {
    // The amount covers the full width while the outline grows per side, so 20 becomes 10; -1
    // keeps the shape.
    case PAD: RebuildPadOutline(p, -1, RoundHalfEven(a / 2.0)); break;
    case ZONE:
    case TRACK: p.Width += a; break;
    case CIRCLE:
      // A negative inner radius is kept as computed so that shrinking restores
      // it exactly; the outline clamps it.
      p.Size = MakeFloatPoint(p.Size.X + a / 2.0, p.Size.Y - a / 2.0);
      break;
    case TEXT:
      for (auto& s : p.Strokes) s->Width += a;
      break;
    case SMDPAD: SetSmdSize(p, double(p.Size.X) + a, double(p.Size.Y) + a); break;
    default: break;
  }
}

void ShrinkObjekt(TObjekt& p, int32_t a) {
  if (a == 0) return;
  switch (p.Kind) {
    // Goes back to the plain outline whatever amount was grown. Nested growths of a pad therefore
    // do not stack, unlike the widths of tracks and zones.
    case PAD: RebuildPadOutline(p, -1, 0); break;
    case ZONE:
    case TRACK: p.Width -= a; break;
    case CIRCLE: p.Size = MakeFloatPoint(p.Size.X - a / 2.0, p.Size.Y + a / 2.0); break;
    case TEXT:
      for (auto& s : p.Strokes) s->Width -= a;
      break;
    case SMDPAD: SetSmdSize(p, double(p.Size.X) - a, double(p.Size.Y) - a); break;
    default: break;
  }
}

// ---- Predicates ----

bool IsCopperCutout(const TObjekt& p) { return p.Cutout && IsCopperLayer(p.Layer); }

bool IsThroughPad(const TObjekt& p) { return p.Kind == PAD && p.Via && IsCopperLayer(p.Layer); }

bool HasMaskOpening(const TObjekt& p) {
  const bool outerSide = p.Layer == LayerC1 || p.Layer == LayerC2;
  // A pad inside the board qualifies just as a through pad, because that one also reaches the
  // outer sides.
  return p.SolderMask && (outerSide || IsThroughPad(p)) && !IsHoleOnly(p);
}

bool IsMaskOnlyZone(const TObjekt& p) {
  return p.Kind == ZONE && (p.Layer == LayerC1 || p.Layer == LayerC2) && p.MaskOnly;
}

bool IsHoleOnly(const TObjekt& p) {
  // Size.Y is the hole and Size.X the copper, so no ring is left once the hole is as large. Both
  // are rounded first: 49.6 and 50.4 count as equal.
  return p.Kind == PAD && RoundHalfEven(p.Size.Y) >= RoundHalfEven(p.Size.X);
}

bool IsBauteilName(const TObjekt& p) { return p.Kind == TEXT && (p.Form & 1) != 0; }
bool IsBauteilValue(const TObjekt& p) { return p.Kind == TEXT && (p.Form & 2) != 0; }
// Fill acts as the visible flag of name and value texts; other texts are never reported as hidden.
bool IsHiddenLabel(const TObjekt& p) { return (IsBauteilName(p) || IsBauteilValue(p)) && !p.Fill; }

// Does not test Kind, so callers must do so first: on a text the same two bits of Form mark a name
// or a value.
bool IsFlatEnd(const TObjekt& p, bool atStart) { return (p.Form & (atStart ? 1 : 2)) != 0; }

bool HasGroundPlaneThermal(const TContext& ctx, const TObjekt& p) {
  if (!IsPadKind(p) || !p.Thermal) return false;
  const uint8_t layer = ctx.ActiveLayer;
  // The layer is validated before it serves as an index into AutoGroundPlane.
  if (!IsValidLayer(layer) || !ctx.AutoGroundPlane[layer]) return false;
  // A through pad is on every copper layer.
  return p.Layer == layer || (IsThroughPad(p) && IsCopperLayer(layer));
}
