#include "app/template_image.h"

#include "app/board_tabs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QList>
#include <QStringDecoder>
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "model/project_file.h"

namespace {

constexpr int BmpHeaderBytes = 14 + 40;
constexpr int BmpXPelsPerMeterAt = 14 + 24;
constexpr int JpegSearchBytes = 50;

QByteArray FileHead(const QString& fileName, int bytes) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.read(bytes);
}

int32_t LeI32(const QByteArray& b, int at) {
  const auto u = [&](int i) { return uint32_t(uint8_t(b[at + i])); };
  return int32_t(u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24));
}

int BeU16(const QByteArray& b, qsizetype at) {
  return (int(uint8_t(b[at])) << 8) | int(uint8_t(b[at + 1]));
}

// Restores Qt's process-wide decoding limit on every way out.
class TAllocationLimit {
 public:
  explicit TAllocationLimit(int megabytes) : old_(QImageReader::allocationLimit()) {
    QImageReader::setAllocationLimit(megabytes);
  }
  ~TAllocationLimit() { QImageReader::setAllocationLimit(old_); }
  TAllocationLimit(const TAllocationLimit&) = delete;
  TAllocationLimit& operator=(const TAllocationLimit&) = delete;

 private:
  int old_;
};

int DepthOf(QImage::Format format) {
  // The reader may report a format for a file it cannot read; anything not
  // known here counts at 32 bits, the most a decoder here produces.
  switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8: return 8;
    case QImage::Format_Grayscale16:
    case QImage::Format_RGB16: return 16;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888: return 24;
    default: return 32;
  }
}

// Index 0 becomes the darker of the two colours, so that painting only has
// to write the table.
void NormalizeMonochrome(QImage& image) {
  QList<QRgb> table = image.colorTable();
  while (table.size() < 2) table.push_back(qRgb(255, 255, 255));
  if (qGray(table[0]) > qGray(table[1])) image.invertPixels();
  image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
}

// Width, height and the decoded depth from a BMP's information header, for
// sizes Qt's reader will not even report. Empty for other headers.
QSize BmpHeaderSize(const QString& fileName, int& depth) {
  const QByteArray head = FileHead(fileName, BmpHeaderBytes);
  if (head.size() < BmpHeaderBytes || LeI32(head, 14) < 40) return {};
  const int64_t w = LeI32(head, 18), h = std::abs(int64_t(LeI32(head, 22)));
  const int bits = uint8_t(head[28]) | (uint8_t(head[29]) << 8);
  depth = bits == 1 ? 1 : bits <= 8 ? 8 : 32;
  if (w <= 0 || h <= 0) return {};
  return QSize(int(std::min<int64_t>(w, std::numeric_limits<int>::max())),
               int(std::min<int64_t>(h, std::numeric_limits<int>::max())));
}

int ClampToInt(int64_t v) {
  return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));
}

}  // namespace

int BmpResolutionFromHeader(const QByteArray& head) {
  if (head.size() < BmpHeaderBytes) return 0;
  const int32_t ppm = LeI32(head, BmpXPelsPerMeterAt);
  return RoundHalfEven(double(ppm) * 2.54 / 100.0);
}

int ReadBmpResolution(const QString& fileName) {
  return BmpResolutionFromHeader(FileHead(fileName, BmpHeaderBytes));
}

int JpegResolutionFromHead(const QByteArray& head) {
  const QByteArray first = head.left(JpegSearchBytes);
  const qsizetype at = first.indexOf(QByteArray("JFIF\0", 5));
  if (at < 0) return 0;
  // Tag, version (2 bytes), unit byte, then X and Y density; the tag is
  // searched in the first 50 bytes only, the density may lie beyond them.
  const qsizetype unit = at + 7;
  if (head.size() < unit + 5) return 0;
  return BeU16(head, unit + 1);
}

int ReadJpegResolution(const QString& fileName) {
  return JpegResolutionFromHead(FileHead(fileName, JpegSearchBytes + 12));
}

QString StoredFileName(const QString& stored) {
  const qsizetype cut = std::max(stored.lastIndexOf('\\'), stored.lastIndexOf('/'));
  return stored.mid(cut + 1);
}

QString FindTemplateFile(const QString& stored, const QString& projectFile) {
  if (stored.isEmpty()) return {};
  if (QFileInfo(stored).isFile()) return stored;
  const QString name = StoredFileName(stored);
  if (name.isEmpty() || projectFile.isEmpty()) return {};
  const QDir folder = QFileInfo(projectFile).absoluteDir();
  if (QFileInfo(folder.filePath(name)).isFile()) return folder.filePath(name);
  // Names copied from Windows keep their letters but not always their case.
  const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden);
  for (const QString& entry : entries) {
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder.filePath(entry);
  }
  return {};
}

TPictureRead ReadTemplatePicture(const QString& fileName) {
  TPictureRead out;
  const bool bmp = QFileInfo(fileName).suffix().toUpper() == QLatin1String("BMP");
  QImageReader reader(fileName, bmp ? QByteArrayLiteral("bmp") : QByteArrayLiteral("jpeg"));
  reader.setAutoDetectImageFormat(false);
  out.Size = reader.size();
  int depth = DepthOf(reader.imageFormat());
  if (bmp) {
    // Qt does not report the size of a BMP it finds too large to read.
    int bmpDepth = 32;
    const QSize s = BmpHeaderSize(fileName, bmpDepth);
    if (!s.isEmpty() && (!out.Size.isValid() || out.Size.isEmpty())) {
      out.Size = s;
      depth = bmpDepth;
    }
  }
  if (!out.Size.isValid() || out.Size.isEmpty()) return out;
  const qint64 bytes = qint64(out.Size.width()) * out.Size.height() * depth / 8;
  if (bytes > MaxTemplateBytes) {
    out.Status = TPictureStatus::TooLarge;
    return out;
  }
  QImage image;
  {
    // Qt refuses more than 128 MB by default; the bound above is ours.
    TAllocationLimit limit(int(MaxTemplateBytes >> 20) + 64);
    image = reader.read();
  }
  if (image.isNull()) return out;
  if (image.depth() == 1) {
    NormalizeMonochrome(image);
  } else if (image.hasAlphaChannel()) {
    // The view copies the picture plainly: what it shows must be opaque.
    image.convertTo(QImage::Format_RGB32);
  }
  out.Image = std::move(image);
  out.Status = TPictureStatus::Loaded;
  return out;
}

bool IsMonochrome(const QImage& picture) { return !picture.isNull() && picture.depth() == 1; }

void ApplyMonochromeColors(QImage& picture, TColor foreground, TColor background) {
  if (!IsMonochrome(picture)) return;
  const QList<QRgb> table{ToQColor(foreground).rgb(), ToQColor(background).rgb()};
  if (picture.colorTable() != table) picture.setColorTable(table);
}

double TemplateScale(double dpi, double zoom) {
  if (!(zoom > 0)) return 0;
  return dpi / 25.4 / 10000.0 / zoom;
}

std::optional<TTemplateRects> PlaceTemplateImage(double dpi, double zoom, int32_t offsetX,
                                                 int32_t offsetY, TIntPoint scroll, QSize client,
                                                 QSize picture) {
  const double f = TemplateScale(dpi, zoom);
  if (!(f > 0) || picture.isEmpty() || client.isEmpty()) return std::nullopt;
  const int64_t dx = RoundHalfEven64(double(offsetX) * 1000.0 * zoom);
  const int64_t dy = RoundHalfEven64(double(offsetY) * 1000.0 * zoom);
  const int64_t sx = std::max<int64_t>(RoundHalfEven64(double(scroll.X - dx) * f) - 1, 0);
  const int64_t sy = std::max<int64_t>(RoundHalfEven64(double(scroll.Y - dy) * f) - 1, 0);
  // The part read is also kept inside the picture, so that a view reaching
  // past its edge keeps the scale instead of stretching what is left.
  const int64_t w = std::min<int64_t>(RoundHalfEven64(f * client.width()) + 2, picture.width() - sx);
  const int64_t h = std::min<int64_t>(RoundHalfEven64(f * client.height()) + 2, picture.height() - sy);
  if (w <= 0 || h <= 0) return std::nullopt;
  const int64_t left = RoundHalfEven64(double(sx) / f - double(scroll.X) + double(dx));
  const int64_t top = RoundHalfEven64(double(sy) / f - double(scroll.Y) + double(dy));
  const int64_t dw = RoundHalfEven64(double(w) / f);
  const int64_t dh = RoundHalfEven64(double(h) / f);
  if (dw <= 0 || dh <= 0) return std::nullopt;
  TTemplateRects r;
  r.Source = QRect(int(sx), int(sy), int(w), int(h));
  r.Dest = QRect(ClampToInt(left), ClampToInt(top), ClampToInt(dw), ClampToInt(dh));
  return r;
}

std::string TemplatePathToFile(const QString& path) {
  std::string bytes = BoardNameToFile(path);
  const bool unicode = BoardNameFromFile(bytes) != path;
  if (unicode) bytes = path.toStdString();
  // The record holds 200 bytes; a cut never splits a UTF-8 letter.
  if (bytes.size() > size_t(TemplateFileCapacity)) {
    size_t n = size_t(TemplateFileCapacity);
    while (unicode && n > 0 && (uint8_t(bytes[n]) & 0xC0) == 0x80) --n;
    bytes.resize(n);
  }
  return bytes;
}

QString TemplatePathFromFile(const std::string& bytes) {
  const QString ansi = BoardNameFromFile(bytes);
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString unicode = utf8(QByteArray::fromStdString(bytes));
  if (utf8.hasError() || unicode == ansi || QFileInfo::exists(ansi)) return ansi;
  return unicode;
}
