#include "model/objekt.h"

#include "model/geometry.h"
#include "model/objekt_geometry.h"

TObjekt::~TObjekt() = default;

namespace {

// clear() keeps the capacity; freeing a record's lists means giving it back.
template <typename T>
void ReleaseList(std::vector<T>& list) {
  list.clear();
  list.shrink_to_fit();
}

// What every initialiser does, whatever the kind.
void InitCommon(TObjekt& p, uint8_t kind, uint8_t layer) {
  p.Kind = kind;
  p.Layer = layer;
  p.Selected = false;
  p.Autorouted = false;
  p.Cutout = false;
  p.PrintMode = false;
  p.Groups.clear();
  p.Text.clear();
  p.Name.clear();
}

}  // namespace

TObjektPtr NewObjekt() {
  // Every field not set here is zero from the member initialisers.
  auto p = std::make_unique<TObjekt>();
  p->Visible = true;
  return p;
}

void FreeObjektLists(TObjekt& p) {
  ReleaseList(p.Groups);
  switch (p.Kind) {
    case PAD:
    case SMDPAD:
      ReleaseList(p.Links);
      ReleaseList(p.Points);
      break;
    case ZONE:
    case TRACK:
      ReleaseList(p.Points);
      break;
    case TEXT:
      for (TObjektPtr& stroke : p.Strokes) {
        if (stroke) FreeObjektLists(*stroke);
        stroke.reset();
      }
      ReleaseList(p.Strokes);
      break;
    default:
      break;
  }
}

void InitTrack(TObjekt& p, int32_t width, uint8_t layer) {
  InitCommon(p, TRACK, layer);
  p.Width = width;
  p.Points.clear();
  p.RouteStart = nullptr;
  p.RouteEnd = nullptr;
  p.SolderMask = false;
  p.Form = 0;  // round caps at both ends
}

void InitZone(TObjekt& p, int32_t width, uint8_t layer) {
  InitCommon(p, ZONE, layer);
  p.Width = width;
  p.Points.clear();
  p.Closed = true;
  p.Thermal = false;  // not hatched
  p.HatchAuto = true;
  p.SpokeWidth = width;  // hatch spacing follows the line width
  p.SolderMask = false;
}

void InitPad(TObjekt& p, TFloatPoint pos, uint8_t layer, double outerRadius, double drillRadius,
             uint8_t shape) {
  InitCommon(p, PAD, layer);
  p.Pos = pos;
  p.Size = MakeFloatPoint(outerRadius, drillRadius);
  p.Form = shape;
  p.Points = PadOutlinePoints(pos, 0, outerRadius, shape);
  p.DrcEnlargement = 0;
  p.Links.clear();
  p.Via = false;
  p.SolderMask = true;
  p.Spokes = DefaultPadSpokes;
  p.SpokeWidth = 100;
  p.ThermalMarker = ThermalMarkerValid;
  p.Thermal = false;
  p.Fill = false;
}

void InitSmdPad(TObjekt& p, TFloatPoint pos, int32_t width, int32_t height, uint8_t layer) {
  InitCommon(p, SMDPAD, layer);
  p.Pos = pos;
  p.Size = MakeFloatPoint(width, height);
  const double hw = width / 2.0;
  const double hh = height / 2.0;
  // Top-left, top-right, bottom-right, bottom-left with y up.
  p.Points = {MakeFloatPoint(pos.X - hw, pos.Y + hh), MakeFloatPoint(pos.X + hw, pos.Y + hh),
              MakeFloatPoint(pos.X + hw, pos.Y - hh), MakeFloatPoint(pos.X - hw, pos.Y - hh)};
  p.Links.clear();
  p.SolderMask = true;
  p.Spokes = DefaultSmdSpokes;
  p.SpokeWidth = 100;
  p.ThermalMarker = ThermalMarkerValid;
  p.Thermal = false;
}

void InitCircle(TObjekt& p, TFloatPoint centre, int32_t outerRadius, int32_t innerRadius,
                uint8_t layer) {
  InitCommon(p, CIRCLE, layer);
  p.Pos = centre;
  p.Size = MakeFloatPoint(outerRadius, innerRadius);
  p.Spokes = 0;  // start angle
  p.Width = 0;   // stop angle; equal angles make a full circle
  p.Form = 0;
  p.Points.clear();
  p.Fill = false;
  p.SolderMask = false;
}

void InitText(TObjekt& p, TFloatPoint pos, const std::string& text, int32_t rotation, int32_t height,
              int32_t thickness, int32_t style, uint8_t layer, bool mirrorH, bool mirrorV) {
  InitCommon(p, TEXT, layer);
  p.Pos = pos;
  p.Size = MakeFloatPoint(height, thickness);
  p.Width = style;
  p.SpokeWidth = rotation;
  p.Thermal = mirrorH;
  p.HatchAuto = mirrorV;
  p.Form = 0;
  p.Fill = true;
  p.Points.clear();
  p.Strokes.clear();
  p.Text = text;
  p.SolderMask = false;
}

TFloatPoint& AppendPoint(TObjekt& p, TFloatPoint pt) {
  p.Points.push_back(pt);
  return p.Points.back();
}

int AddPoint(TObjekt& p, TFloatPoint pt) {
  p.Points.push_back(pt);
  return static_cast<int>(p.Points.size()) - 1;
}

void AddGroupId(TObjekt& p, int32_t id) { p.Groups.push_back(id); }

void GetPadInfo(const TObjekt& p, TPadInfo& info) {
  info.X = p.Pos.X;
  info.Y = p.Pos.Y;
  info.DrillRadius = p.Size.Y;
  info.OuterRadius = p.Size.X;
  info.Form = p.Form;
  info.Layer = p.Layer;
  info.Clearance = p.Clearance;
  info.Via = p.Via ? 1 : 0;
}

void GetTrackInfo(const TObjekt& p, TTrackInfo& info) {
  info.Width = p.Width;
  info.Layer = p.Layer;
  info.Points = &p.Points;
  info.Clearance = p.Clearance;
}
