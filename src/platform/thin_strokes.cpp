#include "platform/thin_strokes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Segments shorter than this have no direction; the scanline stroker drops
// them as coincident points, and so do we.
constexpr double MinSegment = 1e-14;

bool Finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }


// Without a library call per row. Far coordinates of a deep zoom are kept
// to a range an int holds; anything beyond is off every picture anyway.
int FloorToInt(double v) {
  v = std::clamp(v, -1e9, 1e9);
  const int i = int(v);
  return i - (double(i) > v ? 1 : 0);
}

int CeilToInt(double v) {
  v = std::clamp(v, -1e9, 1e9);
  const int i = int(v);
  return i + (double(i) < v ? 1 : 0);
}

#if defined(__SSE2__)
// out[0..3] := max(out[0..3], the four covers in ci) (0..255 each).
inline void MaxStore4(uint8_t* out, __m128i ci) {
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(ci, ci), _mm_setzero_si128());
  int32_t got;
  std::memcpy(&got, out, 4);
  got = _mm_cvtsi128_si32(_mm_max_epu8(_mm_cvtsi32_si128(got), bytes));
  std::memcpy(out, &got, 4);
}
#endif

// The covers of n pixels of a row into out (keeping what is there when it is
// more; out has three bytes to spare past the n): pixel k lies (k0 + k) ux along the segment from the row's first
// pixel, whose along place is where [sLo0, sHi0] is measured from (so that
// the floats stay small on a long segment), and u0 - (k0 + k) uy across it;
// each is computed alike whatever part of the row is asked for.
// Inlined into the row loops, so that the constants stay in registers.
[[gnu::always_inline]] inline void CoverRow(uint8_t* out, int n, int k0, float sLo0, float sHi0, float u0, float ux, float uy,
              float r) {
  int k = 0;
#if defined(__SSE2__)
  // Four pixels at a time; min and max without branches, which the covers
  // of an edge would keep mispredicting.
  const __m128 half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  const __m128 sLo = _mm_set1_ps(sLo0), sHi = _mm_set1_ps(sHi0);
  const __m128 uLo = _mm_set1_ps(-r), uHi = _mm_set1_ps(r);
  const __m128 steps = _mm_set_ps(3, 2, 1, 0);
  const __m128i lanes = _mm_set_epi32(3, 2, 1, 0);
  const __m128 vux = _mm_set1_ps(ux), vuy = _mm_set1_ps(uy), scale = _mm_set1_ps(255.0f);
  for (; k < n; k += 4) {
    const __m128 kk = _mm_add_ps(_mm_set1_ps(float(k0 + k)), steps);
    const __m128 s = _mm_mul_ps(kk, vux);
    const __m128 u = _mm_sub_ps(_mm_set1_ps(u0), _mm_mul_ps(kk, vuy));
    const __m128 a = _mm_max_ps(zero, _mm_sub_ps(_mm_min_ps(_mm_add_ps(s, half), sHi),
                                                 _mm_max_ps(_mm_sub_ps(s, half), sLo)));
    const __m128 b = _mm_max_ps(zero, _mm_sub_ps(_mm_min_ps(_mm_add_ps(u, half), uHi),
                                                 _mm_max_ps(_mm_sub_ps(u, half), uLo)));
    const __m128 c = _mm_add_ps(_mm_mul_ps(_mm_min_ps(_mm_mul_ps(a, b), one), scale), half);
    // The last group may be short: its lanes past n get 0, so that the
    // bytes there (the planes have four to spare) keep what they hold.
    const __m128i inside = _mm_cmplt_epi32(lanes, _mm_set1_epi32(n - k));
    MaxStore4(out + k, _mm_and_si128(_mm_cvttps_epi32(c), inside));
  }
#endif
  for (; k < n; ++k) {
    const float s = float(k0 + k) * ux, u = u0 - float(k0 + k) * uy;
    const float a = std::max(0.0f, std::min(s + 0.5f, sHi0) - std::max(s - 0.5f, sLo0));
    const float b = std::max(0.0f, std::min(u + 0.5f, r) - std::max(u - 0.5f, -r));
    const int c = int(std::min(a * b, 1.0f) * 255.0f + 0.5f);
    out[k] = uint8_t(std::max(int(out[k]), c));
  }
}

// Eight zeros after the n values of v (which has room for them).
void ZerosAfter(float* v, std::size_t n) {
#if defined(__SSE2__)
  _mm_storeu_ps(v + n, _mm_setzero_ps());
  _mm_storeu_ps(v + n + 4, _mm_setzero_ps());
#else
  std::fill(v + n, v + n + 8, 0.0f);
#endif
}

// v[0 .. n) := 1, and the zeros after; four at a time, the group past n
// overwritten by the zeros.
void FillOnes(float* v, std::size_t n) {
#if defined(__SSE2__)
  const __m128 one = _mm_set1_ps(1.0f);
  for (std::size_t i = 0; i < n; i += 4) _mm_storeu_ps(v + i, one);
#else
  std::fill(v, v + n, 1.0f);
#endif
  ZerosAfter(v, n);
}

// Length of [c - 0.5, c + 0.5] within [lo, hi].
double Overlap(double c, double lo, double hi) {
  return std::max(0.0, std::min(c + 0.5, hi) - std::max(c - 0.5, lo));
}

// out[k] := max(out[k], round(255 min(1, v[k] k))) for n pixels. v has three
// zeros past its n values and out three bytes to spare, which so keep what
// they hold.
[[gnu::always_inline]] inline void ScaledMaxRow(uint8_t* out, const float* v, int n, float k) {
  int i = 0;
  const float f = 255.0f * k;
#if defined(__SSE2__)
  const __m128 scale = _mm_set1_ps(f), half = _mm_set1_ps(0.5f), top = _mm_set1_ps(255.0f);
  for (; i < n; i += 4) {
    const __m128 c = _mm_add_ps(_mm_min_ps(_mm_mul_ps(_mm_loadu_ps(v + i), scale), top), half);
    MaxStore4(out + i, _mm_cvttps_epi32(c));
  }
#endif
  for (; i < n; ++i) {
    const int c = int(std::min(v[i] * f, 255.0f) + 0.5f);
    out[i] = uint8_t(std::max(int(out[i]), c));
  }
}

// Covers of pixels first..last of a ring's row: pixel i's centre lies
// dx0 + (i - origin) across from the centre, dy2 is the row's squared offset.
[[gnu::always_inline]] inline void RingRow(uint8_t* row, int first, int last, int origin, float dx0, float dy2, float radius,
             float r) {
  int i = first;
#if defined(__SSE2__)
  const __m128 steps = _mm_set_ps(3, 2, 1, 0), vdy2 = _mm_set1_ps(dy2), vr = _mm_set1_ps(radius);
  const __m128 half = _mm_set1_ps(0.5f), lo = _mm_set1_ps(-r), hi = _mm_set1_ps(r);
  const __m128 zero = _mm_setzero_ps(), scale = _mm_set1_ps(255.0f);
  for (; i + 4 <= last + 1; i += 4) {
    const __m128 dx = _mm_add_ps(_mm_set1_ps(dx0), _mm_add_ps(_mm_set1_ps(float(i - origin)), steps));
    const __m128 d = _mm_sub_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), vdy2)), vr);
    const __m128 c = _mm_max_ps(zero, _mm_sub_ps(_mm_min_ps(_mm_add_ps(d, half), hi),
                                                 _mm_max_ps(_mm_sub_ps(d, half), lo)));
    const __m128i ci = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_min_ps(c, _mm_set1_ps(1.0f)), scale), half));
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(ci, ci), _mm_setzero_si128()));
    std::memcpy(row + i, &bytes, 4);
  }
#endif
  for (; i <= last; ++i) {
    const float dx = dx0 + float(i - origin);
    const float d = std::sqrt(dx * dx + dy2) - radius;
    const float c = std::max(0.0f, std::min(d + 0.5f, r) - std::max(d - 0.5f, -r));
    row[i] = uint8_t(int(std::min(c, 1.0f) * 255.0f + 0.5f));
  }
}

}  // namespace

void TThinStroker::AddSegment(double ax, double ay, double bx, double by, bool starts) {
  const double dx = bx - ax, dy = by - ay;
  // Compared squared: no root for every segment.
  if (!(dx * dx + dy * dy > MinSegment * MinSegment)) return;
  Segs_.push_back({ax, ay, bx, by, starts});
}

void TThinStroker::CollectSegments(const std::vector<TAggVertex>& path) {
  Segs_.clear();
  double startX = 0, startY = 0, curX = 0, curY = 0;
  bool haveCurrent = false, pendingMove = false, starts = true;
  for (const TAggVertex& v : path) {
    if (v.Cmd == TAggCmd::Close) {
      if (haveCurrent) {
        const std::size_t before = Segs_.size();
        AddSegment(curX, curY, startX, startY, starts);
        starts = starts && Segs_.size() == before;
        curX = startX;
        curY = startY;
      }
      continue;
    }
    if (!Finite(v.X, v.Y)) {
      // A dropped start point must not join its sub-path to the one before.
      pendingMove = pendingMove || v.Cmd == TAggCmd::MoveTo;
      continue;
    }
    if (v.Cmd == TAggCmd::MoveTo || pendingMove || !haveCurrent) {
      startX = curX = v.X;
      startY = curY = v.Y;
      haveCurrent = true;
      pendingMove = false;
      starts = true;
      continue;
    }
    const std::size_t before = Segs_.size();
    AddSegment(curX, curY, v.X, v.Y, starts);
    starts = starts && Segs_.size() == before;
    curX = v.X;
    curY = v.Y;
  }
}

TThinStroker::TPrepared TThinStroker::Prepare(const std::vector<TAggVertex>& path, double width,
                                              int w, int h, bool separable) {
  R_ = width / 2;
  // The round caps as rectangle ends of the same area, so that a short
  // stroke or a dot keeps its ink: pi r^2 / 2 = 2 r e per end.
  E_ = R_ * std::numbers::pi / 4;
  CollectSegments(path);
  if (Segs_.empty()) return TPrepared::Nothing;

  // Every pixel whose centre lies within half a pixel of a segment's
  // rectangle, cut to the picture.
  const double reach = std::max(R_, E_) + 1;
  double x0 = Segs_[0].Ax, x1 = x0, y0 = Segs_[0].Ay, y1 = y0;
  for (const TSegment& g : Segs_) {
    x0 = std::min({x0, g.Ax, g.Bx});
    x1 = std::max({x1, g.Ax, g.Bx});
    y0 = std::min({y0, g.Ay, g.By});
    y1 = std::max({y1, g.Ay, g.By});
  }
  // A lone segment along an axis needs no plane: nothing to join.
  const bool lone = separable && Segs_.size() == 1;
  const TPrepared box = SetBox(x0 - reach, y0 - reach, x1 + reach, y1 + reach, w, h, !lone);
  if (box != TPrepared::Covered) return box;
  if (lone) {
    const TPrepared got = SeparableSegment(Segs_[0]);
    if (got != TPrepared::Refused) return got;
    ClearRows();  // not along an axis after all
  }
  const std::size_t area = std::size_t(BoxW_) * std::size_t(BoxH_);

  bool first = true;
  for (std::size_t k = 0; k < Segs_.size(); ++k) {
    const TSegment& g = Segs_[k];
    if (g.Starts && k > 0) {
      if (!first) FoldSubPath();
      first = false;
      if (Sub_.size() < area + Slack) Sub_.resize(area + Slack, 0);
      SubMin_.assign(std::size_t(BoxH_), BoxW_);
      SubMax_.assign(std::size_t(BoxH_), -1);
    }
    Segment(g, first ? Pic_.data() : Sub_.data());
  }
  if (!first) FoldSubPath();
  return TPrepared::Covered;
}

TThinStroker::TPrepared TThinStroker::SetBox(double x0, double y0, double x1, double y1, int w,
                                             int h, bool clear) {
  switch (KeepBox({FloorToInt(x0), FloorToInt(y0), CeilToInt(x1), CeilToInt(y1)}, w, h, MaxArea)) {
    case TFit::Empty: return TPrepared::Nothing;
    case TFit::TooLarge: return TPrepared::Refused;
    case TFit::Kept: break;
  }
  if (clear) ClearRows();
  return TPrepared::Covered;
}

void TThinStroker::ClearRows() {
  Gaps_ = false;
  const std::size_t area = std::size_t(BoxW_) * std::size_t(BoxH_);
  // Bytes to spare past the last row for reads and writes of eight at a time.
  if (Pic_.size() < area + Slack) Pic_.resize(area + Slack, 0);
  PicMin_.assign(std::size_t(BoxH_), BoxW_);
  PicMax_.assign(std::size_t(BoxH_), -1);
}

TThinStroker::TPrepared TThinStroker::SeparableSegment(const TSegment& g) {
  TAxis axis;
  if (!AxisOverlaps(g, axis)) return TPrepared::Refused;
  if (axis.A0 > axis.A1 || axis.C0 > axis.C1) return TPrepared::Nothing;
  // Along x the columns are the overlaps along, the rows those across; down
  // the picture the other way round.
  if (axis.AlongX) {
    Sep_ = {axis.A0, axis.C0, axis.A1 - axis.A0 + 1, axis.C1 - axis.C0 + 1, Along_.data(), Across_.data()};
  } else {
    Sep_ = {axis.C0, axis.A0, axis.C1 - axis.C0 + 1, axis.A1 - axis.A0 + 1, Across_.data(), Along_.data()};
  }
  return TPrepared::Separable;
}

TThinStroker::TPrepared TThinStroker::PrepareRing(double cx, double cy, double radius, double width,
                                                  int w, int h) {
  if (!Finite(cx, cy) || !std::isfinite(radius)) return TPrepared::Nothing;
  radius = std::fabs(radius);
  // The covers are reckoned in floats from the centre: beyond this radius
  // they would lose the fraction of a pixel.
  if (radius > MaxRingRadius) return TPrepared::Refused;
  const double r = width / 2;
  // Pixel centres nearer the ring's middle line than r + 1/2 get cover.
  const double outer = radius + r + 0.5, inner = radius - r - 0.5;
  const TPrepared box = SetBox(cx - outer - 1, cy - outer - 1, cx + outer + 1, cy + outer + 1, w, h);
  if (box != TPrepared::Covered) return box;
  Gaps_ = true;
  GapMin_.assign(std::size_t(BoxH_), BoxW_);
  GapMax_.assign(std::size_t(BoxH_), -1);
  // Picture coordinates throughout; the box only says where they are kept.
  // The box and the planes in locals: the covers are written through bytes,
  // which the compiler must assume could change any member.
  const int boxX = BoxX_, boxY = BoxY_, lastX = BoxX_ + BoxW_ - 1;
  const std::size_t boxW = std::size_t(BoxW_);
  uint8_t* const pic = Pic_.data();
  int* const picMin = PicMin_.data();
  int* const picMax = PicMax_.data();
  int* const gapMin = GapMin_.data();
  int* const gapMax = GapMax_.data();
  for (int j = boxY; j < boxY + BoxH_; ++j) {
    const double dy = j + 0.5 - cy;
    if (std::fabs(dy) >= outer) continue;
    const double xo = std::sqrt(outer * outer - dy * dy);
    const double xi = inner > std::fabs(dy) ? std::sqrt(inner * inner - dy * dy) : -1;
    const int first = CeilToInt(cx - xo - 0.5), last = FloorToInt(cx + xo - 0.5);
    const int i0 = std::max(boxX, first), i1 = std::min(lastX, last);
    if (i0 > i1) continue;
    const std::size_t y = std::size_t(j - boxY);
    uint8_t* row = pic + y * boxW;
    const float dx0 = float(first + 0.5 - cx), dy2 = float(dy * dy);
    const int origin = first - boxX;
    // The hole's pixels are passed over.
    const int h0 = xi > 0 ? FloorToInt(cx - xi - 0.5) + 1 : i1 + 1;
    const int h1 = xi > 0 ? CeilToInt(cx + xi - 0.5) - 1 : i1;
    const int before = std::min(i1, h0 - 1);
    if (i0 <= before) RingRow(row, i0 - boxX, before - boxX, origin, dx0, dy2, float(radius), float(r));
    const int after = std::max(i0, h1 + 1);
    if (after <= i1) RingRow(row, after - boxX, i1 - boxX, origin, dx0, dy2, float(radius), float(r));
    picMin[y] = i0 - boxX;
    picMax[y] = i1 - boxX;
    gapMin[y] = before + 1 - boxX;
    gapMax[y] = after - 1 - boxX;
  }
  return TPrepared::Covered;
}

TThinStroker::TPrepared TThinStroker::PrepareRect(const TAggVertex* c, int w, int h, bool separable) {
  for (int k = 0; k < 4; ++k) {
    if (!Finite(c[k].X, c[k].Y)) return TPrepared::Refused;
  }
  const double ax = c[1].X - c[0].X, ay = c[1].Y - c[0].Y;  // one side
  const double bx = c[3].X - c[0].X, by = c[3].Y - c[0].Y;  // the other
  const double la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
  // Square within a thousandth of a pixel, the fourth corner where it belongs.
  const double tol = 1e-3;
  if (!(la > MinSegment && lb > MinSegment)) return TPrepared::Refused;
  if (std::fabs(ax * bx + ay * by) > tol * std::max(la, lb)) return TPrepared::Refused;
  if (std::fabs(c[0].X + ax + bx - c[2].X) > tol || std::fabs(c[0].Y + ay + by - c[2].Y) > tol) {
    return TPrepared::Refused;
  }
  // The middle line along the first side, half the other side either way.
  R_ = lb / 2;
  E_ = 0;
  const TSegment g{c[0].X + bx / 2, c[0].Y + by / 2, c[1].X + bx / 2, c[1].Y + by / 2, true};
  const double x0 = std::min({c[0].X, c[1].X, c[2].X, c[3].X}), x1 = std::max({c[0].X, c[1].X, c[2].X, c[3].X});
  const double y0 = std::min({c[0].Y, c[1].Y, c[2].Y, c[3].Y}), y1 = std::max({c[0].Y, c[1].Y, c[2].Y, c[3].Y});
  const TPrepared box = SetBox(x0 - 1, y0 - 1, x1 + 1, y1 + 1, w, h, !separable);
  if (box != TPrepared::Covered) return box;
  if (separable) {
    const TPrepared got = SeparableSegment(g);
    if (got != TPrepared::Refused) return got;
    ClearRows();  // at an angle
  }
  Segment(g, Pic_.data());
  return TPrepared::Covered;
}

void TThinStroker::FoldSubPath() {
  for (int y = 0; y < BoxH_; ++y) {
    const int lo = SubMin_[std::size_t(y)], hi = SubMax_[std::size_t(y)];
    if (lo > hi) continue;
    uint8_t* from = &Sub_[std::size_t(y) * std::size_t(BoxW_)];
    uint8_t* to = &Pic_[std::size_t(y) * std::size_t(BoxW_)];
    for (int x = lo; x <= hi; ++x) {
      to[x] = uint8_t(std::min(255, to[x] + from[x]));
      from[x] = 0;
    }
    PicMin_[std::size_t(y)] = std::min(PicMin_[std::size_t(y)], lo);
    PicMax_[std::size_t(y)] = std::max(PicMax_[std::size_t(y)], hi);
    SubMin_[std::size_t(y)] = BoxW_;
    SubMax_[std::size_t(y)] = -1;
  }
}

bool TThinStroker::AxisOverlaps(const TSegment& g, TAxis& axis) {
  const double dx = g.Bx - g.Ax, dy = g.By - g.Ay;
  const bool across = std::fabs(dy) <= 1e-9 * std::fabs(dx);  // along x
  const bool down = std::fabs(dx) <= 1e-9 * std::fabs(dy);    // along y
  if (!across && !down) return false;
  // Along the segment from p0 to p1 (caps reaching e beyond), across it at c,
  // in picture pixels.
  const double p0 = across ? std::min(g.Ax, g.Bx) : std::min(g.Ay, g.By);
  const double p1 = across ? std::max(g.Ax, g.Bx) : std::max(g.Ay, g.By);
  const double c = across ? g.Ay : g.Ax;
  const double r = R_, e = E_;
  const int alongFrom = across ? BoxX_ : BoxY_, alongTo = alongFrom + (across ? BoxW_ : BoxH_) - 1;
  const int acrossFrom = across ? BoxY_ : BoxX_, acrossTo = acrossFrom + (across ? BoxH_ : BoxW_) - 1;
  const int a0 = std::max(alongFrom, CeilToInt(p0 - e - 1)), a1 = std::min(alongTo, FloorToInt(p1 + e));
  const int c0 = std::max(acrossFrom, CeilToInt(c - r - 1)), c1 = std::min(acrossTo, FloorToInt(c + r));
  axis = {across, a0, a1, c0, c1};
  if (a0 > a1 || c0 > c1) return true;
  // Each pixel's cover is the product of its overlap along and across.
  // In doubles: a long segment at a deep zoom runs far beyond a float's
  // fraction of a pixel. Eight zeros after each for the rows of four or
  // eight. The buffers only grow.
  const std::size_t alongN = std::size_t(a1 - a0 + 1), acrossN = std::size_t(c1 - c0 + 1);
  if (Along_.size() < alongN + 8) Along_.resize(alongN + 8);
  if (Across_.size() < acrossN + 8) Across_.resize(acrossN + 8);
  float* along = Along_.data();
  // Pixels wholly between the ends are 1; only the few at each end need
  // their overlap.
  const double lo = -e, hi = p1 - p0 + e;
  const int full0 = std::max(a0, CeilToInt(p0 - e)), full1 = std::min(a1, FloorToInt(p1 + e) - 1);
  if (full0 <= full1) {
    FillOnes(along, alongN);
    for (int i = a0; i < full0; ++i) along[i - a0] = float(Overlap(i + 0.5 - p0, lo, hi));
    for (int i = full1 + 1; i <= a1; ++i) along[i - a0] = float(Overlap(i + 0.5 - p0, lo, hi));
  } else {
    for (int i = a0; i <= a1; ++i) along[i - a0] = float(Overlap(i + 0.5 - p0, lo, hi));
    ZerosAfter(along, alongN);
  }
  float* acrossOf = Across_.data();
  for (int i = c0; i <= c1; ++i) acrossOf[i - c0] = float(Overlap(i + 0.5 - c, -r, r));
  ZerosAfter(acrossOf, acrossN);
  return true;
}

bool TThinStroker::AxisSegment(const TSegment& g, uint8_t* plane, std::vector<int>& rowMin,
                               std::vector<int>& rowMax) {
  TAxis axis;
  if (!AxisOverlaps(g, axis)) return false;
  const bool across = axis.AlongX;
  const int a0 = axis.A0, a1 = axis.A1, c0 = axis.C0, c1 = axis.C1;
  if (a0 > a1 || c0 > c1) return true;
  const std::size_t stride = std::size_t(BoxW_);
  if (across) {
    // In locals, as the covers are written through bytes.
    const int first = a0 - BoxX_, last = a1 - BoxX_, n = a1 - a0 + 1;
    uint8_t* out = plane + std::size_t(c0 - BoxY_) * stride + std::size_t(first);
    int* mins = rowMin.data() + (c0 - BoxY_);
    int* maxs = rowMax.data() + (c0 - BoxY_);
    const float* along = Along_.data();
    const float* acrossOf = Across_.data();
    for (int j = 0; j <= c1 - c0; ++j, out += stride) {
      const float k = acrossOf[j];
      if (k <= 0) continue;
      ScaledMaxRow(out, along, n, k);
      mins[j] = std::min(mins[j], first);
      maxs[j] = std::max(maxs[j], last);
    }
  } else {
    const int width = c1 - c0 + 1;
#if defined(__SSE2__)
    if (width <= 8) {
      // A narrow track down the picture: its few columns in two registers,
      // each row the same overlaps across scaled by the one along. The bytes
      // past the columns get max(byte, 0) (the planes have room for them).
      const __m128 acr0 = _mm_loadu_ps(Across_.data()), acr1 = _mm_loadu_ps(Across_.data() + 4);
      const __m128 top = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
      const bool two = width > 4;
      const int first = c0 - BoxX_, last = c1 - BoxX_;
      uint8_t* out = plane + std::size_t(a0 - BoxY_) * stride + std::size_t(first);
      int* mins = rowMin.data() + (a0 - BoxY_);
      int* maxs = rowMax.data() + (a0 - BoxY_);
      const float* along = Along_.data();
      for (int j = 0; j <= a1 - a0; ++j, out += stride) {
        const float k = along[j];
        if (k <= 0) continue;
        const __m128 scale = _mm_set1_ps(255.0f * k);
        MaxStore4(out, _mm_cvttps_epi32(_mm_add_ps(_mm_min_ps(_mm_mul_ps(acr0, scale), top), half)));
        if (two) MaxStore4(out + 4, _mm_cvttps_epi32(_mm_add_ps(_mm_min_ps(_mm_mul_ps(acr1, scale), top), half)));
        mins[j] = std::min(mins[j], first);
        maxs[j] = std::max(maxs[j], last);
      }
      return true;
    }
#endif
    for (int j = a0; j <= a1; ++j) {
      const float k = Along_[std::size_t(j - a0)];
      if (k <= 0) continue;
      const std::size_t y = std::size_t(j - BoxY_);
      ScaledMaxRow(plane + y * stride + (c0 - BoxX_), Across_.data(), width, k);
      rowMin[y] = std::min(rowMin[y], c0 - BoxX_);
      rowMax[y] = std::max(rowMax[y], c1 - BoxX_);
    }
  }
  return true;
}

void TThinStroker::Segment(const TSegment& g, uint8_t* plane) {
  const bool sub = plane != Pic_.data();
  std::vector<int>& rowMin = sub ? SubMin_ : PicMin_;
  std::vector<int>& rowMax = sub ? SubMax_ : PicMax_;
  // Most tracks run along an axis; their covers are a product of two rows.
  if (AxisSegment(g, plane, rowMin, rowMax)) return;
  // Picture coordinates throughout, so that every pixel's cover is reckoned
  // alike whatever box is kept.
  const double ax = g.Ax, ay = g.Ay;
  const double dx = g.Bx - g.Ax, dy = g.By - g.Ay;
  const double len = std::sqrt(dx * dx + dy * dy);
  const double r = R_, e = E_;
  const double ux = dx / len, uy = dy / len;
  // A pixel centre gets cover within half a pixel of the rectangle.
  const double along = len / 2 + e + 0.5, across = r + 0.5;
  const double my = ay + dy / 2;
  const double reachY = std::fabs(uy) * along + std::fabs(ux) * across;
  const int j0 = std::max(BoxY_, CeilToInt(my - reachY - 0.5));
  const int j1 = std::min(BoxY_ + BoxH_ - 1, FloorToInt(my + reachY - 0.5));
  // Per row the columns within reach, from the two pairs of lines bounding
  // the rectangle grown by half a pixel: along s = px ux + da uy, across
  // u = da ux - px uy, with px = x + 0.5 - ax and da = y + 0.5 - ay.
  const double sLo = -e - 0.5, sHi = len + e + 0.5;
  const bool alongX = std::fabs(ux) >= 1e-12, acrossX = std::fabs(uy) >= 1e-12;
  const double invUx = alongX ? 1 / ux : 0, invUy = acrossX ? 1 / uy : 0;
  // The box in locals: the covers are written through bytes, which the
  // compiler must assume could change any member.
  const int boxX = BoxX_, boxY = BoxY_, lastX = BoxX_ + BoxW_ - 1;
  const std::size_t boxW = std::size_t(BoxW_);
  int* const mins = rowMin.data();
  int* const maxs = rowMax.data();
  for (int j = j0; j <= j1; ++j) {
    const double da = j + 0.5 - ay;
    double lo = -1e9, hi = 1e9;
    const double cs = da * uy, cu = da * ux;
    if (alongX) {
      const double p = (sLo - cs) * invUx, q = (sHi - cs) * invUx;
      lo = std::max(lo, std::min(p, q));
      hi = std::min(hi, std::max(p, q));
    } else if (cs < sLo || cs > sHi) {
      continue;
    }
    if (acrossX) {
      const double p = (cu + across) * invUy, q = (cu - across) * invUy;
      lo = std::max(lo, std::min(p, q));
      hi = std::min(hi, std::max(p, q));
    } else if (cu < -across || cu > across) {
      continue;
    }
    if (!(lo <= hi)) continue;
    const int first = CeilToInt(ax + lo - 0.5);
    const int i0 = std::max(boxX, first);
    const int i1 = std::min(lastX, FloorToInt(ax + hi - 0.5));
    if (i0 > i1) continue;
    const std::size_t y = std::size_t(j - boxY);
    uint8_t* row = plane + y * boxW;
    const double sFirst = (first + 0.5 - ax) * ux + da * uy;
    CoverRow(row + (i0 - boxX), i1 - i0 + 1, i0 - first, float(-e - sFirst), float(len + e - sFirst),
             float(da * ux - (first + 0.5 - ax) * uy), float(ux), float(uy), float(r));
    mins[y] = std::min(mins[y], i0 - boxX);
    maxs[y] = std::max(maxs[y], i1 - boxX);
  }
}
