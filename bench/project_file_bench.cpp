// Saving and loading a project of a million objects. The rate to beat is two
// million objects per second each way; reading the file's bytes into memory is
// timed alongside, so the share of parsing and building objects is visible.
// Saving is timed twice: the generated project has its objects scattered over
// the heap like a long-edited one, the loaded one has them in file order.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "board_generator.h"
#include "model/project_file.h"

namespace {

constexpr size_t ObjectCount = 1000000;

struct TFixture {
  TFixture() : projekt(GenerateProjekt(42, ObjectCount, 2)) {
    path = dir.filePath("bench.kvb6");
    const TSaveResult r = SaveBoardFile(projekt, path, true, 1);
    if (!r.Succeeded) throw std::runtime_error(r.ErrorText.toStdString());
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    bytes = f.readAll();
    TContext ctx;
    LoadBoardFile(ctx, loaded, path, TLoadOptions{});
  }
  QTemporaryDir dir;
  TProjekt projekt;
  QString path;
  QByteArray bytes;
  TProjekt loaded;
};

TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

void Report(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ObjectCount));
  state.SetBytesProcessed(int64_t(state.iterations()) * Fixture().bytes.size());
}

void Save(benchmark::State& state, TProjekt& projekt) {
  const QString path = Fixture().dir.filePath("save.kvb6");
  for (auto _ : state) {
    const TSaveResult r = SaveBoardFile(projekt, path, true, 1);
    if (!r.Succeeded) state.SkipWithError("save failed");
  }
  Report(state);
}

void BM_SaveBoardFile(benchmark::State& state) { Save(state, Fixture().projekt); }
void BM_SaveBoardFileAsLoaded(benchmark::State& state) { Save(state, Fixture().loaded); }

void BM_LoadBoardFile(benchmark::State& state) {
  TFixture& f = Fixture();
  for (auto _ : state) {
    TContext ctx;
    auto projekt = std::make_unique<TProjekt>();
    LoadBoardFile(ctx, *projekt, f.path, TLoadOptions{});
    benchmark::DoNotOptimize(projekt->BoardList.size());
    state.PauseTiming();  // freeing a million objects is not loading them
    projekt.reset();
    state.ResumeTiming();
  }
  Report(state);
}

void BM_ReadFileBytesOnly(benchmark::State& state) {
  TFixture& f = Fixture();
  for (auto _ : state) {
    QFile file(f.path);
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    benchmark::DoNotOptimize(bytes.data());
  }
  Report(state);
}

void BM_ProjectFileBytes(benchmark::State& state) {
  TFixture& f = Fixture();
  for (auto _ : state) {
    std::vector<std::byte> bytes = ProjectFileBytes(f.projekt);
    benchmark::DoNotOptimize(bytes.data());
  }
  Report(state);
}

void BM_ReadProjectBytes(benchmark::State& state) {
  TFixture& f = Fixture();
  const auto data = std::as_bytes(std::span(f.bytes.constData(), size_t(f.bytes.size())));
  for (auto _ : state) {
    TContext ctx;
    auto projekt = std::make_unique<TProjekt>(ReadProjectBytes(ctx, data, "bench", TLoadOptions{}));
    benchmark::DoNotOptimize(projekt->BoardList.size());
    state.PauseTiming();
    projekt.reset();
    state.ResumeTiming();
  }
  Report(state);
}

BENCHMARK(BM_ReadFileBytesOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveBoardFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveBoardFileAsLoaded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadBoardFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProjectFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadProjectBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
