// Writing the copper-top Gerber file of a board of 100,000 objects; the time
// to beat is 500 ms. Timed once as the plain copper layer and once with the
// layer's ground plane, whose clearance pass grows and restores every object.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <stdexcept>

#include "board_generator.h"
#include "model/cam_origin.h"
#include "production/gerber/gerber_export.h"

namespace {

constexpr size_t ObjectCount = 100000;

struct TFixture {
  TFixture() : list(GenerateObjekts(42, ObjectCount)) {}
  QTemporaryDir dir;
  TObjektList list;
};

TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

void WriteCopperTop(benchmark::State& state, bool groundPlane) {
  TFixture& f = Fixture();
  TContext ctx;
  ctx.AutoGroundPlane[1] = groundPlane;
  TGerberExportOptions o;
  std::size_t bytes = 0;
  for (auto _ : state) {
    TGerberFile g;
    g.FileName = f.dir.filePath("bench.gbr");
    {
      TCamOriginShift shift(ctx, f.list);
      BuildGerberLayer(ctx, f.list, o, 1, GetCamOrigin(ctx), g);
    }
    QString error;
    if (!g.SaveFile(error)) state.SkipWithError("save failed");
    bytes = g.Body().size();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ObjectCount));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_GerberCopperTop(benchmark::State& state) { WriteCopperTop(state, false); }
void BM_GerberCopperTopGroundPlane(benchmark::State& state) { WriteCopperTop(state, true); }

}  // namespace

BENCHMARK(BM_GerberCopperTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GerberCopperTopGroundPlane)->Unit(benchmark::kMillisecond);
