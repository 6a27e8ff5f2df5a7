// Painting a large scanned template: only the visible part is scaled, so a
// frame costs the same for an 8000 x 6000 scan as for a small one.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "app/template_image.h"

namespace {

QImage Scan(QImage::Format format) {
  QImage image(8000, 6000, format);
  if (format == QImage::Format_Mono) {
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(1);
    QPainter p(&image);
    p.setPen(QPen(Qt::color0, 20));
    for (int x = 0; x < 8000; x += 200) p.drawLine(x, 0, 8000 - x, 6000);
  } else {
    image.fill(QColor(30, 140, 60));
  }
  return image;
}

// One frame of 1600 x 1000 pixels at the zoom (600 dpi picture).
void PaintFrame(benchmark::State& state, QImage::Format format, double zoom) {
  QImage picture = Scan(format);
  QImage frame(1600, 1000, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    ApplyMonochromeColors(picture, 0x00FF00, 0x000000);
    const auto r = PlaceTemplateImage(600, zoom, 0, 0, {400, 300}, frame.size(), picture.size());
    QPainter p(&frame);
    if (r) p.drawImage(r->Dest, picture, r->Source);
    p.end();
    benchmark::DoNotOptimize(frame.constBits());
  }
}

void BM_TemplateMonoWholeScan(benchmark::State& s) { PaintFrame(s, QImage::Format_Mono, 0.0003); }
void BM_TemplateMonoZoomedIn(benchmark::State& s) { PaintFrame(s, QImage::Format_Mono, 0.004); }
void BM_TemplateColourWholeScan(benchmark::State& s) { PaintFrame(s, QImage::Format_RGB32, 0.0003); }
void BM_TemplateColourZoomedIn(benchmark::State& s) { PaintFrame(s, QImage::Format_RGB32, 0.004); }

}  // namespace

BENCHMARK(BM_TemplateMonoWholeScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateMonoZoomedIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateColourWholeScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateColourZoomedIn)->Unit(benchmark::kMillisecond);
