/*
 * Builds a list of board objects in memory for drawing tests. The Sample builders each create one
 * object, initialise it and give it a clearance; AddTo then makes it visible and moves it into the
 * list. Flags that set one object apart are mostly set afterwards, through the reference AddTo
 * returns. Ten thousand units make one millimetre, and y runs downwards into negative values.
 */
#pragma once
// A board with one of every object kind and state the painters tell apart,
// laid out on 40 x 25 mm (x 0..400000, y 0..-250000).

#include "model/font.h"
#include "model/geometry.h"
#include "model/layers.h"
#include "model/objekt.h"
#include "model/objekt_geometry.h"

// Takes over the pointer, which must not be null because it is dereferenced before the move. The
// result refers to the object itself, so callers can go on changing it after the hand-over.
inline TObjekt& AddTo(TObjektList& list, TObjektPtr p) {
  p->Visible = true;
  list.push_back(std::move(p));
  return *list.back();
}

inline TObjektPtr SampleTrack(std::vector<TFloatPoint> pts, int32_t width, uint8_t layer) {
  TObjektPtr t = NewObjekt();
  InitTrack(*t, width, layer);
  t->Clearance = 4000;
  for (const TFloatPoint& p : pts) AppendPoint(*t, p);
  return t;
}

inline TObjektPtr SampleZone(std::vector<TFloatPoint> pts, int32_t width, uint8_t layer) {
  TObjektPtr z = NewObjekt();
  InitZone(*z, width, layer);
  z->Clearance = 4000;
  for (const TFloatPoint& p : pts) AppendPoint(*z, p);
  return z;
}

inline TObjektPtr SamplePad(float x, float y, uint8_t shape, double outer, double drill) {
  TObjektPtr p = NewObjekt();
  InitPad(*p, {x, y}, LayerC1, outer, drill, shape);
  p->Clearance = 4000;
  return p;
}

// The angles are in thousandths of a degree and share fields with other kinds: the start goes into
// Spokes, the stop into Width. They are written after InitCircle so that these values stand. Equal
// angles, as in 0 and 0, give the full circle.
inline TObjektPtr SampleCircle(float x, float y, int32_t outer, int32_t inner, int32_t start, int32_t stop) {
  TObjektPtr c = NewObjekt();
  InitCircle(*c, {x, y}, outer, inner, LayerS1);
  c->Spokes = start;
  c->Width = stop;
  c->Clearance = 4000;
  return c;
}

// Corners run from top left to top right, then down and back to the left. The first is not
// repeated at the end. With y negative, t is the larger value: -120000 against b = -170000.
inline std::vector<TFloatPoint> Box(float l, float t, float r, float b) {
  return {{l, t}, {r, t}, {r, b}, {l, b}};
}

inline TObjektList SampleBoard(const TContext& ctx) {
  TObjektList list;
  // Tracks: round ends, flat ends, autorouted, a dot, a selected one.
  AddTo(list, SampleTrack({{10000, -20000}, {60000, -20000}, {90000, -50000}}, 6000, LayerC1));
  TObjekt& flat = AddTo(list, SampleTrack({{10000, -40000}, {60000, -40000}}, 8000, LayerC2));
  flat.Form = 3;
  AddTo(list, SampleTrack({{10000, -60000}, {70000, -60000}}, 3000, LayerC1)).Autorouted = true;
  // Both points coincide, so the track has no length and only its round ends show, as a dot 0.8 mm
  // wide.
  AddTo(list, SampleTrack({{20000, -80000}, {20000, -80000}}, 8000, LayerC1));
  AddTo(list, SampleTrack({{40000, -80000}, {80000, -90000}}, 4000, LayerC1)).Selected = true;
  // Pads: every shape, a via, a hole without copper, a thermal one.
  const uint8_t shapes[] = {PadRound, PadOctagon, PadSquare, PadOvalH, PadOctagonH, PadRectH,
                            PadOvalV, PadOctagonV, PadRectV};
  // Fills a 3 by 3 grid row by row, relying on integer division. For i = 5 the column is 2 and the
  // row 1, which puts PadRectH at (180000, -50000).
  for (int i = 0; i < 9; ++i)
    AddTo(list, SamplePad(float(120000 + (i % 3) * 30000), float(-20000 - (i / 3) * 30000), shapes[i], 7000, 3000));
  AddTo(list, SamplePad(120000, -110000, PadRound, 5000, 2000)).Via = true;
  AddTo(list, SamplePad(150000, -110000, PadRound, 3000, 3000));  // hole only
  TObjekt& thermal = AddTo(list, SamplePad(180000, -110000, PadSquare, 6000, 2500));
  thermal.Thermal = true;
  // SMD pads, one turned.
  TObjektPtr smd = NewObjekt();
  InitSmdPad(*smd, {230000, -20000}, 16000, 8000, LayerC1);
  AddTo(list, std::move(smd)).Clearance = 4000;
  TObjektPtr smd2 = NewObjekt();
  InitSmdPad(*smd2, {230000, -50000}, 16000, 8000, LayerC1);
  {
    // RotateObjekt reads its angle from the context, so a local copy carries it and ctx stays
    // unturned for the text below. Turning about the pad's own centre keeps its position.
    TContext turn = ctx;
    turn.RotationAngle = 30;
    RotateObjekt(turn, *smd2, {230000, -50000});
  }
  AddTo(list, std::move(smd2)).Thermal = true;
  // Circles: ring, arc of the first quadrant, disc, filled arc, selected arc.
  AddTo(list, SampleCircle(280000, -25000, 15000, 11000, 0, 0));
  AddTo(list, SampleCircle(330000, -25000, 15000, 11000, 0, 90000));
  AddTo(list, SampleCircle(370000, -25000, 12000, 0, 0, 0)).Fill = true;
  AddTo(list, SampleCircle(280000, -70000, 15000, 9000, 45000, 225000)).Fill = true;
  // The only arc here whose start lies above its stop.
  AddTo(list, SampleCircle(330000, -70000, 15000, 11000, 90000, 0)).Selected = true;
  // Zones: solid, hatched, a selected cut-out, a mask-only opening, open.
  AddTo(list, SampleZone(Box(10000, -120000, 80000, -170000), 2000, LayerC2));
  TObjekt& hatched = AddTo(list, SampleZone(Box(100000, -140000, 180000, -200000), 2000, LayerC1));
  hatched.Thermal = true;
  hatched.HatchAuto = false;
  hatched.SpokeWidth = 8000;
  TObjekt& cut = AddTo(list, SampleZone(Box(200000, -140000, 250000, -190000), 1000, LayerC1));
  cut.Cutout = true;
  cut.Selected = true;
  AddTo(list, SampleZone(Box(270000, -120000, 330000, -170000), 1000, LayerC1)).MaskOnly = true;
  AddTo(list, SampleZone({{340000, -120000}, {390000, -140000}, {350000, -180000}}, 3000, LayerS1))
      .Closed = false;
  // A vector text.
  TObjektPtr text = NewObjekt();
  InitText(*text, {20000, -215000}, "KORVANE 1.5", 0, 20000, 1, 1, LayerS1, false, false);
  // Must come before the move below, which gives the text away. The strokes are what the painters
  // draw.
  TextToStrokes(ctx, *text, false);
  AddTo(list, std::move(text));
  return list;
}
