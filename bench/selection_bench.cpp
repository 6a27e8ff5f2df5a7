// Selection, grouping and component queries on a big board: everything a
// caller does for every object or every component must stay near-linear.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "model/context.h"
#include "model/geometry.h"
#include "model/layers.h"
#include "model/objekt.h"
#include "model/selection.h"

namespace {

// Components make 80000 objects and groups 10000, so 10000 loose tracks fill the list up to this
// size. Counts adding up to more would give a longer list and no loose tracks.
constexpr int BoardObjekts = 100000;
constexpr int Components = 10000;  // six SMD pads and two labels each
constexpr int Groups = 2000;       // five tracks each

TObjektPtr Track(float x, float y, uint8_t layer) {
  auto p = NewObjekt();
  InitTrack(*p, 2000, layer);
  AddPoint(*p, MakeFloatPoint(x, y));
  AddPoint(*p, MakeFloatPoint(x + 5000, y - 3000));
  return p;
}

// A single track serves as the text's strokes, and the shown flag is kept in Fill.
TObjektPtr Label(float x, float y, uint8_t form, bool shown) {
  auto p = NewObjekt();
  InitText(*p, MakeFloatPoint(x, y), "R1", 0, 10000, 1, 1, LayerS1, false, false);
  p->Strokes.push_back(Track(x, y, LayerS1));
  p->Form = form;
  p->Fill = shown;
  return p;
}

// Sparse numbers and ids (as after many edits), members scattered over the list.
TObjektList BigBoard() {
  TObjektList list;
  list.reserve(BoardObjekts);
  for (int c = 0; c < Components; ++c) {
    // The numbers run from 7 to 30004 in steps of three and must fit 16 bits: beyond 21843
    // components they would wrap and merge components.
    const uint16_t nr = static_cast<uint16_t>(3 * c + 7);
    // The integer division makes rows of 100 components: number 250 in the loop lands at x =
    // 1000000, y = -40000.
    const float x = 20000.0f * (c % 100), y = -20000.0f * (c / 100);
    for (int k = 0; k < 6; ++k) {
      auto p = NewObjekt();
      InitSmdPad(*p, MakeFloatPoint(x + 2500.0f * k, y), 1500, 3000, LayerC1);
      p->BauteilNr = nr;
      list.push_back(std::move(p));
    }
    auto name = Label(x, y + 5000, 1, true);
    name->PickPlace = true;
    name->PickRotation = 30.0 * (c % 4);  // a quarter of them measured unturned
    name->BauteilNr = nr;
    list.push_back(std::move(name));
    auto value = Label(x, y - 5000, 2, false);
    value->BauteilNr = nr;
    list.push_back(std::move(value));
  }
  for (int g = 0; g < Groups; ++g)
    for (int k = 0; k < 5; ++k) {
      auto p = Track(7000.0f * k, -3000.0f * g, LayerC2);
      // Each track carries two ids, both shared by the same five tracks. Ids of different groups
      // never meet, since the first leaves remainder 1 and the second remainder 3 when divided by
      // 5.
      p->Groups = {5 * g + 11, 5 * g + 13};
      list.push_back(std::move(p));
    }
  // The growing list size moves each new track along x, starting over after every 1000.
  while (list.size() < static_cast<size_t>(BoardObjekts))
    list.push_back(Track(1000.0f * (list.size() % 1000), -1000.0f, LayerC2));
  // The fixed seed gives every benchmark of a run the same order, so their timings concern the
  // same board.
  std::mt19937 rng(42);
  std::shuffle(list.begin(), list.end(), rng);
  return list;
}

// The host keeps a reference to the counter, so the counter must outlive it.
TSelectionHost CountingHost(int64_t& count) {
  TSelectionHost host;
  host.Invalidate = [&count](TIntRect, int) { ++count; };
  return host;
}

void BM_RenumberGroups(benchmark::State& state) {
  TObjektList list = BigBoard();
  // Renumbering overwrites ids and numbers in place, so the sparse originals are saved here and
  // copied back before each pass. Without that, every pass after the first would time a list
  // already renumbered.
  std::vector<std::vector<int32_t>> groups;
  std::vector<uint16_t> numbers;
  for (const auto& p : list) {
    groups.push_back(p->Groups);
    numbers.push_back(p->BauteilNr);
  }
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < list.size(); ++i) {
      list[i]->Groups = groups[i];
      list[i]->BauteilNr = numbers[i];
    }
    state.ResumeTiming();
    RenumberGroups(list, true);
    benchmark::DoNotOptimize(list.front()->BauteilNr);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_RenumberGroups)->Unit(benchmark::kMillisecond);

// Select all and deselect all, every object repainted once each way.
void BM_SelectWithGroupAll(benchmark::State& state) {
  TObjektList list = BigBoard();
  TContext ctx;
  int64_t repaints = 0;
  const TSelectionHost host = CountingHost(repaints);
  for (auto _ : state) {
    // Each pass ends with everything deselected, so the next one starts from the same state; the
    // item count below is doubled for the two calls.
    SelectWithGroupAll(ctx, host, list, true);
    SelectWithGroupAll(ctx, host, list, false);
  }
  benchmark::DoNotOptimize(repaints);
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_SelectWithGroupAll)->Unit(benchmark::kMillisecond);

// With the outlines cached, as after the first paint.
void BM_SelectionBounds(benchmark::State& state) {
  TObjektList list = BigBoard();
  for (auto& p : list) p->Selected = true;
  TContext ctx;
  benchmark::DoNotOptimize(SelectionBounds(ctx, list));
  for (auto _ : state) benchmark::DoNotOptimize(SelectionBounds(ctx, list));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_SelectionBounds)->Unit(benchmark::kMillisecond);

// The painter's marks: the reference point of every component.
void BM_ReferencePointsOfAllComponents(benchmark::State& state) {
  TObjektList list = BigBoard();
  TContext ctx;
  for (auto _ : state) {
    // The index is built inside the timed loop, so its cost is part of the result.
    const TGroupIndex index(list);
    const int32_t last = NextFreeNumber(list, true) - 1;
    // Numbers in the gaps are queried too, starting with 1 to 6, which no component has. The
    // counter is wider than the 16-bit number so that the loop could still end at 65535.
    for (int32_t nr = 1; nr <= last; ++nr)
      benchmark::DoNotOptimize(BauteilReferencePoint(ctx, index, static_cast<uint16_t>(nr)));
  }
  state.SetItemsProcessed(state.iterations() * Components);
}
BENCHMARK(BM_ReferencePointsOfAllComponents)->Unit(benchmark::kMillisecond);

// Rotating a selection of every component repaints all their marks.
void BM_InvalidateSelectedBauteilMarks(benchmark::State& state) {
  TObjektList list = BigBoard();
  for (auto& p : list) p->Selected = true;
  TContext ctx;
  int64_t repaints = 0;
  const TSelectionHost host = CountingHost(repaints);
  for (auto _ : state) InvalidateSelectedBauteilMarks(ctx, host, list);
  // Using the counter here keeps the compiler from dropping the counting as dead work.
  benchmark::DoNotOptimize(repaints);
  state.SetItemsProcessed(state.iterations() * Components);
}
BENCHMARK(BM_InvalidateSelectedBauteilMarks)->Unit(benchmark::kMillisecond);

}  // namespace
