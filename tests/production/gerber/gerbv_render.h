#pragma once
// gerbv as the outside judge of our Gerber files: it renders a file into a
// PNG of a fixed window, and the tests probe pixels at millimetre positions.
// gerbv exits 0 even when it cannot read a file, so its messages and the
// image itself are checked too.

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <cmath>

struct TGerbvWindow {
  double X0 = 0;  // lower-left corner, mm
  double Y0 = 0;
  double W = 20;  // size, mm
  double H = 20;
  int Dpi = 1000;
};

inline bool HaveGerbv() { return !QStandardPaths::findExecutable("gerbv").isEmpty(); }

class TGerbvImage {
 public:
  // Renders file (copper white on black); failures are test failures.
  TGerbvImage(const QString& file, const TGerbvWindow& w = {}) : w_(w) {
    const QString png = file + ".png";
    const auto inch = [](double mm) { return QString::number(mm / 25.4, 'f', 6); };
    QProcess p;
    p.start("gerbv", {"-x", "png", "-B", "0", "--origin=" + inch(w.X0) + "x" + inch(w.Y0),
                      "--window_inch=" + inch(w.W) + "x" + inch(w.H), "-D", QString::number(w.Dpi),
                      "-b", "#000000", "-f", "#FFFFFFFF", "-o", png, file});
    if (!p.waitForFinished(60000)) {
      ADD_FAILURE() << "gerbv did not finish";
      return;
    }
    messages_ = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(messages_.contains("CRITICAL") || messages_.contains("WARNING") ||
                 messages_.contains("ERROR", Qt::CaseInsensitive))
        << messages_.toStdString();
    img_ = QImage(png);
    EXPECT_FALSE(img_.isNull()) << "no image from gerbv";
  }

  bool Valid() const { return !img_.isNull(); }
  const QString& Messages() const { return messages_; }

  // Copper at (x, y) mm of the file's coordinates.
  bool Dark(double x, double y) const {
    const double s = w_.Dpi / 25.4;
    const int px = int(std::floor((x - w_.X0) * s));
    const int py = img_.height() - 1 - int(std::floor((y - w_.Y0) * s));
    if (!img_.valid(px, py)) {
      ADD_FAILURE() << "probe outside the image: " << x << ", " << y;
      return false;
    }
    return qGray(img_.pixel(px, py)) > 128;
  }

  // Share of lit pixels: an empty or fully lit image shows a broken file.
  double LitShare() const {
    if (img_.isNull()) return 0;
    long lit = 0;
    for (int y = 0; y < img_.height(); ++y)
      for (int x = 0; x < img_.width(); ++x) lit += qGray(img_.pixel(x, y)) > 128;
    return double(lit) / (double(img_.width()) * img_.height());
  }

 private:
  TGerbvWindow w_;
  QString messages_;
  QImage img_;
};

// Probe table entry: expected copper at (x, y) mm.
struct TProbe {
  double X;
  double Y;
  bool Dark;
  const char* What;
};

inline void ExpectProbes(const TGerbvImage& img, std::initializer_list<TProbe> probes) {
  for (const TProbe& p : probes) {
    SCOPED_TRACE(p.What);
    EXPECT_EQ(img.Dark(p.X, p.Y), p.Dark) << "at " << p.X << ", " << p.Y << " mm";
  }
}
