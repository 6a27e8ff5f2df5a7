// The drill file of a board with 30,000 holes in four diameters: the syntax
// writer alone, the whole text from the board (drill list, shift to the
// manufacturing origin and back), and the export into a file. The whole
// export should stay well under 200 ms.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QString>
#include <cstdint>
#include <string>

#include "model/context.h"
#include "model/geometry.h"
#include "model/layers.h"
#include "model/objekt.h"
#include "production/excellon/drill_export.h"
#include "production/excellon/excellon_file.h"

namespace {

constexpr int Columns = 200;
constexpr int Rows = 150;  // 30,000 holes
constexpr double Pitch = 25400;  // 2.54 mm

// A fixed sequence on every machine, unlike the standard distributions.
struct TLcg {
  uint64_t s = 0x9E3779B97F4A7C15ull;
  uint32_t Next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(s >> 33);
  }
};

// 508 x 381 mm, holes on a 2.54 mm grid with a little jitter, the user
// origin inside the board so that the shift really moves every object.
struct TDrillBenchBoard {
  TDrillBenchBoard() {
    ctx.BoardWidth = 5200000;
    ctx.BoardHeight = 4000000;
    ctx.UserOrigin = {50000, -3950000};
    TLcg rng;
    const double radii[] = {4000, 5000, 6500, 1750};
    list.reserve(size_t(Columns) * Rows);
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Columns; ++c) {
        const double x = 60000 + c * Pitch + rng.Next() % 200;
        const double y = -3940000 + r * Pitch + rng.Next() % 200;
        auto p = NewObjekt();
        const double drill = radii[rng.Next() % 4];
        InitPad(*p, MakeFloatPoint(x, y), LayerC2, drill + 4000, drill, PadRound);
        p->Via = rng.Next() % 8 != 0;
        list.push_back(std::move(p));
      }
  }
  TContext ctx;
  TObjektList list;
};

void BM_ExcellonSyntax30k(benchmark::State& state) {
  TExcellonFormat format;
  format.Unit = TDrillUnit::Mm33;
  format.MitKomma = true;
  for (auto _ : state) {
    TExcellonFile file(format);
    file.Reserve(30000 * 24);
    file.WriteHeader({8000, 10000, 13000, 3500});
    file.BeginBody();
    for (int t = 1; t <= 4; ++t) {
      file.SelectTool(t);
      for (int i = 0; i < Columns * Rows / 4; ++i)
        file.Hole(int32_t(i % Columns) * 25400 - 1234567, int32_t(i / Columns) * 25400 + 777);
    }
    file.End();
    benchmark::DoNotOptimize(file.Text().data());
  }
  state.SetItemsProcessed(state.iterations() * Columns * Rows);
}
BENCHMARK(BM_ExcellonSyntax30k)->Unit(benchmark::kMillisecond);

void BM_DrillFileText30k(benchmark::State& state) {
  TDrillBenchBoard board;
  TExcellonOptions options;
  for (auto _ : state) {
    std::string text;
    QString error;
    const bool ok = BuildDrillFileText(board.ctx, board.list, options, text, error);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * Columns * Rows);
}
BENCHMARK(BM_DrillFileText30k)->Unit(benchmark::kMillisecond);

void BM_WriteDrillFile30k(benchmark::State& state) {
  TDrillBenchBoard board;
  TExcellonOptions options;
  options.Format.Unit = TDrillUnit::Mm32;
  const QString path = QDir::temp().filePath(QStringLiteral("korvane_excellon_bench.drl"));
  for (auto _ : state) {
    QString error;
    if (!WriteDrillFile(board.ctx, board.list, options, path, error)) {
      state.SkipWithError(error.toStdString().c_str());
      break;
    }
  }
  QDir::temp().remove(QStringLiteral("korvane_excellon_bench.drl"));
  state.SetItemsProcessed(state.iterations() * Columns * Rows);
}
BENCHMARK(BM_WriteDrillFile30k)->Unit(benchmark::kMillisecond);

}  // namespace
