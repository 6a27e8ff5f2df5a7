#pragma once
// Deterministic boards for the benchmarks: the same seed gives the same objects
// on every machine. The mix follows a typical two-layer board: mostly tracks,
// pads and SMD pads grouped into components with name and value labels,
// rubber bands between pads, some autorouted tracks, a few zones, circles and
// texts with real strokes.

#include <cstddef>
#include <cstdint>

#include "model/board.h"
#include "model/objekt.h"

struct TBoardGeneratorOptions {
  int32_t BoardWidth = 1600000;   // units
  int32_t BoardHeight = 1000000;
  bool Links = true;              // rubber bands and autorouted track ends
  bool Components = true;         // component numbers, labels and group ids
};

// n top-level objects (strokes of texts not counted), in drawing order.
TObjektList GenerateObjekts(uint64_t seed, size_t n, const TBoardGeneratorOptions& options = {});

// A project of the given number of boards holding n objects in all, the first
// board current; its records hold the board size, like a project just loaded.
TProjekt GenerateProjekt(uint64_t seed, size_t n, int boards = 1,
                         const TBoardGeneratorOptions& options = {});
