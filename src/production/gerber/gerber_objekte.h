#pragma once
// Board objects into Gerber lines: the shapes of pads, SMD pads, zones,
// circles, tracks and texts, their thermal spokes, and enlargement by an
// amount for clearances and mask openings. Objects grown for writing are put
// back exactly as they were, also when writing throws.

#include <cstdint>

#include "model/context.h"
#include "model/objekt.h"
#include "production/gerber/gerber_file.h"

// amount: units added on every side. The clearance pass writes zones as
// regions (never hatch) and includes hole-only pads.
void AddObjekt(const TContext& ctx, TGerberFile& g, TObjekt& p, int32_t amount, bool clearancePass);
void AddPad(TGerberFile& g, const TObjekt& pad, int32_t amount);
void AddSmdPad(const TContext& ctx, TGerberFile& g, const TObjekt& smd);
void AddPadThermal(TGerberFile& g, const TObjekt& pad, uint8_t layer);
void AddSmdThermal(const TContext& ctx, TGerberFile& g, const TObjekt& smd);
// The zone's polygon as one region at its own size, without border.
void AddRegion(TGerberFile& g, const TObjekt& zone);
