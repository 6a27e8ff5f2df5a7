#pragma once
// Template images without a window: the resolution stamps of BMP and JPEG
// files read byte by byte, finding a stored picture again beside the project,
// reading a picture within a memory bound, the colours of a monochrome
// picture, and where the visible part of a picture goes on the view.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "model/color.h"
#include "model/types.h"

// dpi from the BMP information header's horizontal pixels per metre; 0 when
// the file has no complete header.
int ReadBmpResolution(const QString& fileName);
int BmpResolutionFromHeader(const QByteArray& head);
// The X density of the JFIF header found in the first 50 bytes, whatever its
// unit byte says; 0 without a "JFIF\0" tag there.
int ReadJpegResolution(const QString& fileName);
int JpegResolutionFromHead(const QByteArray& head);

// The stored path when it exists; else a file of the same name (case
// ignored) in the project file's folder; else empty. Stored paths may come
// from Windows projects, so both '\' and '/' separate folders.
QString FindTemplateFile(const QString& stored, const QString& projectFile);
// The last part of a stored path, split on both separators.
QString StoredFileName(const QString& stored);

// What a picture may cost decoded: larger ones are refused from their header,
// before any pixel is decoded. 1 GiB takes an A4 colour scan at 1200 dpi or a
// 500 mm square at 600 dpi.
inline constexpr qint64 MaxTemplateBytes = qint64(1) << 30;

enum class TPictureStatus : uint8_t { Loaded, Unreadable, TooLarge };

struct TPictureRead {
  TPictureStatus Status = TPictureStatus::Unreadable;
  QImage Image;  // opaque; monochrome pictures stay at 1 bit, index 0 the dark colour
  QSize Size;    // from the header, also when refused
};

// ".BMP" (any case) is read as BMP, every other name as JPEG.
TPictureRead ReadTemplatePicture(const QString& fileName);

// A 1-bit picture shows its dark pixels in foreground and its light ones in
// background; the table is only rewritten when it differs, so the pixels are
// never copied. Other pictures are left alone.
void ApplyMonochromeColors(QImage& picture, TColor foreground, TColor background);
bool IsMonochrome(const QImage& picture);

// Picture pixels per view pixel.
double TemplateScale(double dpi, double zoom);

// The part of the picture that shows in the view and where it goes, in pixels
// of the visible view (its top-left is the scroll position).
struct TTemplateRects {
  QRect Source;
  QRect Dest;
};
// Offsets in 1/10 mm; none when nothing of the picture is visible.
std::optional<TTemplateRects> PlaceTemplateImage(double dpi, double zoom, int32_t offsetX,
                                                 int32_t offsetY, TIntPoint scroll, QSize client,
                                                 QSize picture);

// Stored names in the board record: Windows-1252 as the file format has
// them, UTF-8 for a name that 1252 cannot hold (a Linux path), so that no
// letter becomes '?'. At most 200 bytes, as the record keeps.
std::string TemplatePathToFile(const QString& path);
QString TemplatePathFromFile(const std::string& bytes);
