#include "model/board.h"

void CopyPlatineFields(TPlatine& dst, const TPlatine& src) {
  // Field by field: the object list stays the destination's own, and a new
  // field added to the record must be added here too (the board copy test
  // compares every field).
  dst.Width = src.Width;
  dst.Height = src.Height;
  dst.AutoGroundPlane = src.AutoGroundPlane;
  dst.GridPitch = src.GridPitch;
  dst.Zoom = src.Zoom;
  dst.ScrollX = src.ScrollX;
  dst.ScrollY = src.ScrollY;
  dst.ActiveLayer = src.ActiveLayer;
  dst.LayerVisible = src.LayerVisible;
  dst.Vorlage1Shown = src.Vorlage1Shown;
  dst.Vorlage2Shown = src.Vorlage2Shown;
  dst.Vorlage1File = src.Vorlage1File;
  dst.Vorlage2File = src.Vorlage2File;
  dst.Vorlage1Dpi = src.Vorlage1Dpi;
  dst.Vorlage2Dpi = src.Vorlage2Dpi;
  dst.Vorlage1OffsetX = src.Vorlage1OffsetX;
  dst.Vorlage2OffsetX = src.Vorlage2OffsetX;
  dst.Vorlage1OffsetY = src.Vorlage1OffsetY;
  dst.Vorlage2OffsetY = src.Vorlage2OffsetY;
  dst.Vorlage1Color = src.Vorlage1Color;
  dst.Vorlage2Color = src.Vorlage2Color;
  dst.OriginX = src.OriginX;
  dst.OriginY = src.OriginY;
  dst.InnerLayers = src.InnerLayers;
}

void InitPlatine(TPlatine& p, int32_t width, int32_t height, bool originTopLeft) {
  TPlatine fresh;  // the member initialisers are the new-board values
  fresh.Width = width;
  fresh.Height = height;
  fresh.OriginX = 0;
  fresh.OriginY = originTopLeft ? 0 : -height;
  CopyPlatineFields(p, fresh);
  p.ObjektList.clear();
}
