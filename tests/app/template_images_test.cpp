/*
 * Tests the scanned pictures that lie behind a board as a template, from reading a file's
 * resolution to the painted main window. The first half calls the free functions and a TVorlageDlg
 * on its own: pictures are encoded by Qt, patched at known header offsets and loaded through
 * DateiLaden, with TDialogRig recording what the dialog reports. The second half runs the real
 * main window, where the dialog holds the current board's two pictures and StoreTemplateState
 * copies their state into a board record. Window tests that set context values directly then call
 * the form's update methods before they look at buttons or pixels.
 */
#include "app/template_dlg.h"
#include "app/template_image.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "form_fixture.h"
#include "model/layers.h"

namespace {

using form_test::TFormFixture;

// ---- fixtures: pictures written by Qt, then their header bytes patched

void PutLe32(QByteArray& b, int at, int32_t v) {
  // Lowest byte first, as BMP headers want it: 11811 is 0x2E23 and becomes 23 2E 00 00. The cast
  // to unsigned lets a negative value keep its two's complement bytes, which the case with -11811
  // needs.
  for (int i = 0; i < 4; ++i) b[at + i] = char(uint32_t(v) >> (8 * i));
}

// Highest byte first, the order of JPEG fields: 300 becomes 01 2C.
void PutBe16(QByteArray& b, qsizetype at, int v) {
  b[at] = char(v >> 8);
  b[at + 1] = char(v);
}

// A void function of its own because ASSERT can only return from such a function. A failed open
// ends this function, not the test that called it.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// The buffer writes straight into the returned array, so the picture has no file until the caller,
// perhaps after patching bytes, writes one.
QByteArray Encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes;
}

QImage ColourPicture(int w = 64, int h = 48) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 40));
  return image;
}

// Left half dark, right half light; which palette index is the dark one is
// the caller's choice.
QImage MonoPicture(int w, int h, bool blackFirst) {
  QImage image(w, h, QImage::Format_Mono);
  image.setColorTable(blackFirst ? QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}
                                 : QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)});
  // Pixels of a one-bit image are set by palette index, not by colour. With white first, index 1
  // is black, so the left half gets 1 and the right half 0.
  const int dark = blackFirst ? 0 : 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, x < w / 2 ? dark : 1 - dark);
  return image;
}

// A BMP with biXPelsPerMeter patched.
QByteArray BmpWithPpm(const QImage& image, int32_t ppm) {
  // A BMP starts with a 14-byte file header and a 40-byte info header, together the 54 bytes
  // checked below. The horizontal resolution lies 24 bytes into the second one, at 14 + 24 = 38.
  QByteArray b = Encode(image, "BMP");
  EXPECT_GE(b.size(), 54);
  PutLe32(b, 38, ppm);
  return b;
}

// A JPEG whose JFIF header gets the unit byte and both densities.
QByteArray JpegWithDensity(int unit, int density) {
  // The tag stands at byte 6, after the start marker, the segment marker and the segment length of
  // two bytes each. Five tag bytes and two version bytes follow, which puts the unit at tag + 7
  // and the two densities at tag + 8 and tag + 10.
  QByteArray b = Encode(ColourPicture(), "JPG");
  const qsizetype at = b.indexOf(QByteArray("JFIF\0", 5));
  EXPECT_EQ(at, 6);
  b[at + 7] = char(unit);
  PutBe16(b, at + 8, density);
  PutBe16(b, at + 10, density);
  return b;
}

// A comment segment before the JFIF header pushes its tag past byte 50.
QByteArray JpegWithLateTag(int density) {
  // The segment goes in right after the two-byte start marker. Its length field counts itself, so
  // 60 letters give 62, and with the marker the segment takes 64 bytes. The tag moves from byte 6
  // to byte 70.
  const QByteArray b = JpegWithDensity(1, density);
  QByteArray comment("\xFF\xFE", 2);
  const QByteArray text(60, 'c');
  comment.append(char(0)).append(char(text.size() + 2)).append(text);
  return b.left(2) + comment + b.mid(2);
}

// Returns the full path, so a fixture can be written and named in one expression.
QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  WriteBytes(path, bytes);
  return path;
}

// ---- a dialog on its own, with recorded messages

struct TDialogRig {
  // Runs the dialog without a main window: each callback only records its call. The callbacks
  // capture this object and the environment points to its context, so a rig must stay where it was
  // built. The dialog is the last member and is therefore destroyed first, while the things it
  // refers to still exist.
  TContext ctx;
  QStringList messages;
  int repaints = 0;
  QList<int> helpTopics;
  QString projectFile;
  std::unique_ptr<TVorlageDlg> dlg;

  explicit TDialogRig(int language = 1) {
    TVorlageEnv env;
    env.Language = language;
    env.Ctx = &ctx;
    // Asked through a function, so a test can change projectFile after the dialog is built. It is
    // empty by default, which means that only the stored path itself is searched.
    env.ProjectFile = [this] { return projectFile; };
    env.Message = [this](const QString& t) { messages << t; };
    env.RepaintView = [this] { ++repaints; };
    env.Help = [this](int topic) { helpTopics << topic; };
    dlg = std::make_unique<TVorlageDlg>(std::move(env));
  }
};

// The readers return what the header says, even when it is useless; the dialog then decides
// whether to take it. BMP values are pixels per metre: 11811 x 0.0254 is 299.9994 and rounds to
// 300. The dialog replaces a missing, negative, very low or very high result with 300: it refuses
// 20 and takes 21.
TEST(TemplateResolution, ReadersAndTheDpiTheDialogTakes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    int Read;        // what the reader gives
    int DialogDpi;   // what the dialog's edit shows after loading
  };
  const TCase cases[] = {
      {"a.bmp", BmpWithPpm(ColourPicture(), 11811), 300, 300},
      {"b.bmp", BmpWithPpm(ColourPicture(), 0), 0, 300},
      {"c.BMP", BmpWithPpm(ColourPicture(), 23622), 600, 600},
      {"d.bmp", BmpWithPpm(ColourPicture(), -11811), -300, 300},
      {"e.bmp", BmpWithPpm(ColourPicture(), 2000000), 50800, 300},  // above 6000
      {"f.jpg", JpegWithDensity(1, 72), 72, 72},
      {"g.jpg", JpegWithDensity(1, 10), 10, 300},
      {"h.jpg", JpegWithDensity(1, 20), 20, 300},
      {"i.jpg", JpegWithDensity(1, 21), 21, 21},
      {"j.jpeg", JpegWithDensity(0, 150), 150, 150},  // unit byte 0 (aspect only)
      {"k.jpg", JpegWithDensity(2, 118), 118, 118},   // dots per cm, taken as it is
      {"l.jpg", JpegWithDensity(1, 7000), 7000, 300},
      {"m.jpg", JpegWithLateTag(200), 0, 300},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = Write(dir, c.Name, c.Bytes);
    // The suffix is compared in upper case because one case is named c.BMP.
    const bool bmp = QFileInfo(path).suffix().toUpper() == "BMP";
    EXPECT_EQ(bmp ? ReadBmpResolution(path) : ReadJpegResolution(path), c.Read);
    TDialogRig rig;
    // A new rig per case, so no resolution left by the picture before can pass for the one
    // expected.
    rig.dlg->DateiLaden(1, path);
    EXPECT_TRUE(rig.messages.isEmpty()) << rig.messages.join('\n').toStdString();
    EXPECT_FALSE(rig.dlg->Bitmap1.isNull());
    EXPECT_EQ(rig.dlg->SE_DPI1->value(), c.DialogDpi);
    EXPECT_TRUE(rig.dlg->CB_Vorlage1->isChecked());
    EXPECT_EQ(rig.dlg->FileName1, path);
  }
}

TEST(TemplateResolution, ShortOrTaglessHeadsGiveZero) {
  QByteArray bmp = BmpWithPpm(ColourPicture(), 11811);
  // The resolution field ends at byte 42, yet a header one byte short of the full 54 already
  // counts as having none.
  EXPECT_EQ(BmpResolutionFromHeader(bmp.left(54)), 300);
  EXPECT_EQ(BmpResolutionFromHeader(bmp.left(53)), 0);
  EXPECT_EQ(BmpResolutionFromHeader({}), 0);
  // A tag ending at byte 50 counts; its density lies beyond the 50 bytes.
  QByteArray head(45, 'x');
  head += QByteArray("JFIF\0\1\2\1\0\x64\0\x64", 12);
  // With 45 filler bytes the tag takes bytes 45 to 49 and the density bytes 53 and 54, which hold
  // 00 64, that is 100. Cutting the head to 54 bytes removes the low byte, and half a density must
  // give 0.
  EXPECT_EQ(JpegResolutionFromHead(head), 100);
  EXPECT_EQ(JpegResolutionFromHead(head.left(54)), 0);  // density cut off
  QByteArray late(46, 'x');
  late += QByteArray("JFIF\0\1\2\1\0\x64\0\x64", 12);
  // One filler byte more and the tag ends at byte 51, outside the range searched.
  EXPECT_EQ(JpegResolutionFromHead(late), 0);
  EXPECT_EQ(JpegResolutionFromHead(QByteArray("\xFF\xD8JFIF", 6)), 0);  // no zero byte
  EXPECT_EQ(ReadBmpResolution("/no/such/file.bmp"), 0);
}

// ImageMagick, where installed, must read the same stamps.
TEST(TemplateResolution, AgreesWithImageMagick) {
  const QString identify = QStandardPaths::findExecutable("identify");
  if (identify.isEmpty()) GTEST_SKIP() << "ImageMagick's identify is not installed";
  QTemporaryDir dir;
  // The stamps used here are valid ones, on which both programs should agree. Zero, negative and
  // aspect-only values are left to the table test, as their reading is a choice of this program.
  const QString files[] = {Write(dir, "a.bmp", BmpWithPpm(ColourPicture(), 11811)),
                           Write(dir, "b.bmp", BmpWithPpm(ColourPicture(), 23622)),
                           Write(dir, "c.jpg", JpegWithDensity(1, 72)),
                           Write(dir, "d.jpg", JpegWithDensity(1, 300))};
  for (const QString& f : files) {
    SCOPED_TRACE(f.toStdString());
    QProcess p;
    p.start(identify, {"-units", "PixelsPerInch", "-format", "%x", f});
    ASSERT_TRUE(p.waitForFinished(20000));
    // Only the first word is taken, in case a unit follows the number.
    const double theirs = QString::fromLatin1(p.readAllStandardOutput()).split(' ').first().toDouble();
    const bool bmp = f.endsWith(".bmp");
    // The other program may print a fraction such as 299.9994, so its value is rounded before the
    // comparison with the whole number.
    EXPECT_EQ(bmp ? ReadBmpResolution(f) : ReadJpegResolution(f), RoundHalfEven(theirs));
  }
}

TEST(TemplateLookup, StoredWindowsPathIsFoundBesideTheProject) {
  QTemporaryDir dir;
  // The project file itself is not created: the search needs only the folder it names.
  const QString project = dir.filePath("board.kvb6");
  const QString beside = Write(dir, "scan.bmp", BmpWithPpm(ColourPicture(), 11811));
  struct TCase {
    QString Stored;
    QString Found;
  };
  // The last part of the stored path is looked for in the project's folder, whichever slash
  // separates it and whatever its case. A path that exists is returned as it is. A path ending in
  // a separator has no file name left and finds nothing.
  const TCase cases[] = {
      {"C:\\Users\\Old\\Scans\\scan.bmp", beside},
      {"C:\\Users\\Old\\Scans\\SCAN.BMP", beside},  // Windows ignored the case
      {"D:/mixed\\folders/Scan.Bmp", beside},
      {"/home/gone/scan.bmp", beside},
      {beside, beside},
      {"C:\\Scans\\other.bmp", QString()},
      {"C:\\Scans\\", QString()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Stored.toStdString());
    EXPECT_EQ(FindTemplateFile(c.Stored, project), c.Found);
  }
  // Without a project file only the stored path itself counts.
  EXPECT_EQ(FindTemplateFile("C:\\Scans\\scan.bmp", QString()), QString());
}

// A path is stored in Windows-1252 when that can hold all its letters and in UTF-8 otherwise, and
// reading has to return the same path from either form. The single byte FC of the first case is
// not valid UTF-8, so the two forms differ.
TEST(TemplateLookup, StoredNamesKeepEveryLetter) {
  struct TCase {
    QString Path;
    std::string Bytes;
  };
  const TCase cases[] = {
      {"C:\\Scans\\Müller.bmp", std::string("C:\\Scans\\M\xFCller.bmp")},  // Windows-1252
      {"/tmp/Плата.bmp", QString("/tmp/Плата.bmp").toStdString()},          // 1252 cannot: UTF-8
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path.toStdString());
    EXPECT_EQ(TemplatePathToFile(c.Path), c.Bytes);
    EXPECT_EQ(TemplatePathFromFile(c.Bytes), c.Path);
  }
  // The record holds 200 bytes; a UTF-8 letter is not split.
  const QString longPath = "/" + QString(198, 'a') + "Я.bmp";
  // The slash and 198 letters take 199 bytes. The Cyrillic letter needs two in UTF-8 and would end
  // at 201, past the limit, so the cut falls before it and one byte stays unused.
  const std::string cut = TemplatePathToFile(longPath);
  EXPECT_EQ(cut.size(), 199u);
  EXPECT_EQ(TemplatePathFromFile(cut), "/" + QString(198, 'a'));
}

// ---- where the visible part of a picture goes

TEST(TemplatePlacement, ScaleAt600DpiAndZoom0001) {
  // The scale is picture pixels per view pixel. A board unit is 1/10000 mm, so 600 / 25.4 / 10000
  // / 0.001 gives 2.362. Zoom 0 has to return 0 rather than divide by it.
  EXPECT_NEAR(TemplateScale(600, 0.001), 2.362, 0.0005);
  EXPECT_NEAR(TemplateScale(300, 0.002), 0.5906, 0.0001);
  EXPECT_EQ(TemplateScale(600, 0), 0);
}

// PlaceTemplateImage returns the part of the picture to draw and the view rectangle it goes to, or
// nothing when there is nothing to draw. The checks compute the place again from the geometry and
// allow about one view pixel for rounding to whole picture pixels.
TEST(TemplatePlacement, VisiblePartAndItsPlace) {
  const double dpi = 600, zoom = 0.001;
  const double f = 600 / 25.4 / 10000 / zoom;
  const QSize client(800, 600);
  struct TCase {
    const char* Name;
    TIntPoint Scroll;
    int OffX, OffY;  // 1/10 mm
    QSize Picture;
    bool Visible;
  };
  // At this scale 8000 picture pixels cover about 3387 view pixels, so a scroll of 5000 lies past
  // them. An offset of -3000 puts a picture 254 view pixels wide wholly to the left and gives no
  // result, while +3000 starts it right of the 800-pixel view and a result is still expected.
  const TCase cases[] = {
      {"top left", {0, 0}, 0, 0, {8000, 6000}, true},
      {"scrolled", {100, 50}, 0, 0, {8000, 6000}, true},
      {"offset", {0, 0}, 100, -50, {8000, 6000}, true},
      {"small picture", {0, 0}, 0, 0, {300, 200}, true},
      {"right edge in view", {500, 0}, 0, 0, {2000, 6000}, true},
      {"scrolled past", {5000, 0}, 0, 0, {8000, 6000}, false},
      {"offset past", {0, 0}, 3000, 3000, {600, 600}, true},
      {"far offset left", {0, 0}, -3000, 0, {600, 600}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto r = PlaceTemplateImage(dpi, zoom, c.OffX, c.OffY, c.Scroll, client, c.Picture);
    ASSERT_EQ(r.has_value(), c.Visible);
    if (!r) continue;
    // Independent of the code: picture pixel i lies at i / f view pixels
    // from the board's corner moved by the offset (1/10 mm = 1000 units).
    const double ox = c.OffX * 1000.0 * zoom - c.Scroll.X;
    // An offset of 100 is 10 mm or 100000 units, and at zoom 0.001 that moves the picture by 100
    // view pixels.
    const double oy = c.OffY * 1000.0 * zoom - c.Scroll.Y;
    // The source must stay inside the picture, also where the extra pixels added around the
    // visible part would reach over its edge.
    EXPECT_TRUE(QRect(QPoint(0, 0), c.Picture).contains(r->Source));
    EXPECT_NEAR(r->Dest.left(), r->Source.left() / f + ox, 1.0);
    EXPECT_NEAR(r->Dest.top(), r->Source.top() / f + oy, 1.0);
    EXPECT_NEAR(r->Dest.width(), r->Source.width() / f, 0.5);
    EXPECT_NEAR(r->Dest.height(), r->Source.height() / f, 0.5);
    // The view is covered as far as the picture reaches.
    const double pictureLeft = ox, pictureRight = ox + c.Picture.width() / f;
    EXPECT_LE(r->Dest.left(), std::max(0.0, pictureLeft) + 1);
    EXPECT_GE(r->Dest.left() + r->Dest.width(), std::min(double(client.width()), pictureRight) - 1);
  }
  // One case by hand: f = 2.3622; sx = round(236.22) - 1; width round(1889.76) + 2.
  const auto r = PlaceTemplateImage(dpi, zoom, 0, 0, {100, 50}, client, {8000, 6000});
  ASSERT_TRUE(r);
  // The vertical values follow the same steps: round(50 x 2.3622) - 1 = 117 and round(600 x
  // 2.3622) + 2 = 1419.
  EXPECT_EQ(r->Source, QRect(235, 117, 1892, 1419));
  // The source starts a little before the view's corner: 235 / 2.3622 - 100 is -0.52 and rounds to
  // -1, while 117 / 2.3622 - 50 is -0.47 and rounds to 0. The size is 1892 / 2.3622 = 801 by 1419
  // / 2.3622 = 601.
  EXPECT_EQ(r->Dest, QRect(-1, 0, 801, 601));
}

// ---- reading pictures

TEST(TemplatePicture, MonochromeStaysOneBitWithItsDarkColourFirst) {
  QTemporaryDir dir;
  // Both palette orders have to give the same result on screen, since a scan may store either
  // black or white as index 0.
  for (bool blackFirst : {true, false}) {
    SCOPED_TRACE(blackFirst);
    const QString path = Write(dir, blackFirst ? "a.bmp" : "b.bmp", Encode(MonoPicture(40, 10, blackFirst), "BMP"));
    TPictureRead read = ReadTemplatePicture(path);
    ASSERT_EQ(read.Status, TPictureStatus::Loaded);
    EXPECT_EQ(read.Image.depth(), 1);
    EXPECT_TRUE(IsMonochrome(read.Image));
    // These colours have red in the lowest byte, unlike Qt's QRgb: 0x0000FF is pure red, as the
    // check below shows.
    ApplyMonochromeColors(read.Image, 0x0000FF, 0x202020);
    const QImage shown = read.Image.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(5, 5), qRgb(255, 0, 0));     // dark: the colour
    EXPECT_EQ(shown.pixel(35, 5), qRgb(32, 32, 32));   // light: the background
    // Painting again with the same colours must not copy the pixels.
    const uchar* bits = read.Image.constBits();
    ApplyMonochromeColors(read.Image, 0x0000FF, 0x202020);
    // constBits does not detach the image, so a different address would mean that the second call
    // had made a new pixel buffer.
    EXPECT_EQ(read.Image.constBits(), bits);
  }
}

TEST(TemplatePicture, WrongContentAndHugeHeadersAreRefused) {
  QTemporaryDir dir;
  // A BMP header that claims 100000 x 100000 pixels: refused from the header.
  QByteArray huge = BmpWithPpm(ColourPicture(4, 4), 11811);
  // Width and height lie at bytes 18 and 22 of a BMP. Only these numbers are raised; the pixel
  // data stays that of a 4 x 4 picture, so the file is tiny while its header claims billions of
  // pixels.
  PutLe32(huge, 18, 100000);
  PutLe32(huge, 22, 100000);
  // A JPEG whose frame header claims 60000 x 60000.
  QByteArray hugeJpeg = Encode(ColourPicture(), "JPG");
  // FF C0 opens the baseline frame header. Two length bytes and one precision byte follow the
  // marker, so the height starts at +5 and the width at +7.
  const qsizetype sof = hugeJpeg.indexOf(QByteArray("\xFF\xC0", 2));
  ASSERT_GT(sof, 0);
  PutBe16(hugeJpeg, sof + 5, 60000);
  PutBe16(hugeJpeg, sof + 7, 60000);
  // The extension decides which format is expected. Content of another format is refused even if
  // Qt could decode it, as with the PNG named .jpg and the JPEG named .bmp.
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    TPictureStatus Status;
  };
  const TCase cases[] = {
      {"huge.bmp", huge, TPictureStatus::TooLarge},
      {"huge.jpg", hugeJpeg, TPictureStatus::TooLarge},
      {"garbage.jpg", QByteArray(500, 'x'), TPictureStatus::Unreadable},
      {"png-named.jpg", Encode(ColourPicture(), "PNG"), TPictureStatus::Unreadable},
      {"jpeg-named.bmp", Encode(ColourPicture(), "JPG"), TPictureStatus::Unreadable},
      {"empty.bmp", QByteArray(), TPictureStatus::Unreadable},
  };
  // The allocation limit is one setting for the whole process. If reading changed it for good,
  // later image loads elsewhere would be affected, so its value is compared after all cases,
  // including those that fail.
  const int limit = QImageReader::allocationLimit();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPictureRead read = ReadTemplatePicture(Write(dir, c.Name, c.Bytes));
    EXPECT_EQ(read.Status, c.Status);
    EXPECT_TRUE(read.Image.isNull());
  }
  EXPECT_EQ(QImageReader::allocationLimit(), limit);  // Qt's limit is left as it was
}

// An A4 scan at 600 dpi decodes to more than Qt's default 128 MB.
TEST(TemplatePicture, PictureAboveQtsDefaultLimitLoads) {
  QTemporaryDir dir;
  // At four bytes a pixel this picture needs 144000000 bytes, more than the 134217728 of the 128
  // MB limit, though the JPEG file itself is far smaller.
  QImage big(6000, 6000, QImage::Format_RGB32);
  big.fill(QColor(10, 120, 200));
  const QString path = dir.filePath("big.jpg");
  ASSERT_TRUE(big.save(path, "JPG", 50));
  // Frees the source picture, so that it and the decoded copy do not take up memory together.
  big = QImage();
  const TPictureRead read = ReadTemplatePicture(path);
  ASSERT_EQ(read.Status, TPictureStatus::Loaded);
  EXPECT_EQ(read.Image.size(), QSize(6000, 6000));
  EXPECT_GT(read.Image.sizeInBytes(), qsizetype(128) << 20);
}

// ---- the dialog

TEST(TemplateDialog, FailedLoadsKeepThePreviousPictureAndSay) {
  QTemporaryDir dir;
  const QString good = Write(dir, "good.bmp", BmpWithPpm(ColourPicture(), 11811));
  const QString broken = Write(dir, "broken.jpg", QByteArray(300, 'z'));
  QByteArray hugeBytes = BmpWithPpm(ColourPicture(4, 4), 11811);
  PutLe32(hugeBytes, 18, 90000);
  PutLe32(hugeBytes, 22, 90000);
  const QString huge = Write(dir, "huge.bmp", hugeBytes);
  const QString missing = dir.filePath("missing.bmp");
  struct TCase {
    int Language;
    QString File;
    QString Message;
  };
  const TCase cases[] = {
      {1, missing, "Can not find the scanned-copy-bitmap: " + missing},
      {2, missing, "Erreur de chargement de l´image de la copie scannée: " + missing},
      {0, missing, "Die Vorlage wurde nicht gefunden: " + missing},
      {1, broken, "Can not load the scanned-copy-bitmap: " + broken},
      {2, broken, "Erreur de chargement de l´image de la copie scannée: " + broken},
      {1, huge, "The scanned-copy-bitmap is too large (90000 x 90000 pixels, at most 1024 MB in memory): " + huge},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File.toStdString());
    TDialogRig rig(c.Language);
    // A good picture is loaded first, then its resolution and check box are moved away from what
    // loading sets (300 and checked). A failed load that reset even part of the side would show in
    // one of the checks below.
    rig.dlg->DateiLaden(2, good);
    rig.dlg->SE_DPI2->setValue(450);
    rig.dlg->CB_Vorlage2->setChecked(false);
    const QImage before = rig.dlg->Bitmap2;
    rig.dlg->DateiLaden(2, c.File);
    // The whole list is compared, so a second message for the same failure would fail too.
    EXPECT_EQ(rig.messages, QStringList{c.Message});
    EXPECT_EQ(rig.dlg->Bitmap2, before);
    EXPECT_EQ(rig.dlg->FileName2, good);
    EXPECT_EQ(rig.dlg->SE_DPI2->value(), 450);
    EXPECT_FALSE(rig.dlg->CB_Vorlage2->isChecked());
    EXPECT_TRUE(rig.dlg->SE_DPI2->isEnabled());
  }
}

// A side's controls are enabled only while it has a picture, and its colour controls show only for
// a one-bit picture. The two sides are independent: removing the first must leave the second
// checked.
TEST(TemplateDialog, ControlsFollowWhatIsLoaded) {
  QTemporaryDir dir;
  const QString mono = Write(dir, "mono.bmp", Encode(MonoPicture(32, 32, true), "BMP"));
  const QString colour = Write(dir, "colour.jpg", JpegWithDensity(1, 300));
  TDialogRig rig;
  TVorlageDlg& d = *rig.dlg;
  // Nothing loaded: everything off, the colour hidden.
  for (QWidget* w : std::initializer_list<QWidget*>{d.B_Entfernen1, d.CB_Vorlage1, d.SE_DPI1, d.SE_XOffset1, d.SE_YOffset2})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(d.P_Farbe1->isHidden());
  d.DateiLaden(1, mono);
  d.DateiLaden(2, colour);
  EXPECT_TRUE(d.SE_XOffset1->isEnabled());
  EXPECT_EQ(d.L_Dateiname1->text(), mono);
  EXPECT_EQ(d.L_Dateiname1->toolTip(), mono);
  EXPECT_FALSE(d.P_Farbe1->isHidden());   // monochrome: its colour can be chosen
  EXPECT_FALSE(d.Label21->isHidden());
  EXPECT_TRUE(d.P_Farbe2->isHidden());    // a colour picture has none
  d.RemoveTemplate(1);
  EXPECT_TRUE(d.Bitmap1.isNull());
  EXPECT_TRUE(d.FileName1.isEmpty());
  EXPECT_FALSE(d.CB_Vorlage1->isChecked());
  EXPECT_FALSE(d.SE_DPI1->isEnabled());
  EXPECT_TRUE(d.P_Farbe1->isHidden());
  EXPECT_TRUE(d.CB_Vorlage2->isChecked());
  // The limits of the edits.
  EXPECT_EQ(d.SE_DPI2->minimum(), 20);
  // The offsets below are in tenths of a millimetre, so their limits of 3000 mean 300 mm either
  // way.
  EXPECT_EQ(d.SE_DPI2->maximum(), 2400);
  EXPECT_EQ(d.SE_XOffset2->minimum(), -3000);
  EXPECT_EQ(d.SE_YOffset2->maximum(), 3000);
}

// The file and colour choosers are replaced by functions that answer at once, so no window waits
// for input and the test can see what the dialog passed to them.
TEST(TemplateDialog, ChooserColourAndRepaintOfTheShownSide) {
  QTemporaryDir dir;
  const QString mono = Write(dir, "mono.bmp", Encode(MonoPicture(32, 32, true), "BMP"));
  TDialogRig rig;
  TVorlageDlg& d = *rig.dlg;
  TFileRequest asked;
  d.Env().OpenFile = [&](QWidget*, const TFileRequest& r) {
    asked = r;
    return mono;
  };
  d.Env().ChooseColor = [](QWidget*, TColor preset) -> std::optional<TColor> {
    EXPECT_EQ(preset, TemplateDefaultColor);
    return TColor(0x0000FF);
  };
  d.Folder = "/start/here";
  // Index 1 is the page of board side 2. The load button is shared by both pages and has to fill
  // the side whose page is shown.
  d.PageControl1->setCurrentIndex(1);
  d.B_SuchenClick();
  EXPECT_EQ(asked.Folder, "/start/here");
  EXPECT_TRUE(asked.Filter.contains("*.jpg *.jpeg *.bmp"));
  EXPECT_TRUE(d.Bitmap1.isNull());
  EXPECT_FALSE(d.Bitmap2.isNull());  // the shown page's side
  // The start folder moves on to the folder of the chosen file, so the next search begins there.
  EXPECT_EQ(d.Folder, dir.path());
  d.P_FarbeClick(d.P_Farbe2);
  EXPECT_EQ(d.P_Farbe2->Color(), 0x0000FFu);
  // Page 1 shown: only an active layer of side 2 repaints the view.
  struct TCase {
    uint8_t Layer;
    bool Repaints;
  };
  for (const TCase c : {TCase{LayerC1, false}, TCase{LayerS1, false}, TCase{LayerC2, true}, TCase{LayerS2, true}}) {
    SCOPED_TRACE(int(c.Layer));
    rig.ctx.ActiveLayer = c.Layer;
    const int before = rig.repaints;
    // The value has to differ on every pass, because a spin box sends no change signal when it is
    // set to the value it already has. A single change must cause exactly one repaint or none.
    d.SE_XOffset2->setValue(d.SE_XOffset2->value() + 1);
    EXPECT_EQ(rig.repaints - before, c.Repaints ? 1 : 0);
  }
}

TEST(TemplateDialog, CaptionsPerLanguage) {
  TDialogRig en(1), fr(2);
  EXPECT_EQ(en.dlg->windowTitle(), "Scanned copy");
  EXPECT_EQ(fr.dlg->windowTitle(), "Copie scannée");
  EXPECT_EQ(en.dlg->PageControl1->tabText(1), "Board side 2 (Bottom)");
  EXPECT_EQ(fr.dlg->PageControl1->tabText(0), "Carte face 1");
  EXPECT_EQ(en.dlg->B_Suchen->text(), "&Load bitmap...");
  EXPECT_EQ(fr.dlg->B_Entfernen2->text(), "Effacer bitmap");
  EXPECT_EQ(fr.dlg->CB_Vorlage1->text(), "&Montrer bitmap");
  EXPECT_EQ(fr.dlg->Label11->text(), "Résolution:");
  EXPECT_EQ(en.dlg->Label12->text(), "Color:");
  EXPECT_EQ(en.dlg->Label1->text(), "Load a scanned copy to the background to trace it.");
  // Context help: topic 33.
  QTest::keyClick(en.dlg.get(), Qt::Key_F1);
  EXPECT_EQ(en.helpTopics, QList<int>{33});
}

}  // namespace

// ---- the templates in the real main window

namespace {

using form_test::Track;

// Share of the pixels of a frame rectangle that have one colour.
double Share(const QImage& frame, const QRect& r, QRgb colour) {
  // Counts over both edges of the rectangle and ignores the alpha byte, so frames with and without
  // alpha compare alike. An empty rectangle gives 0 instead of a division by zero.
  int hits = 0, all = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      ++all;
      hits += (frame.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
  return all ? double(hits) / all : 0;
}

// A one-board project whose side-1 template is stored as given.
void WriteTemplateProject(const QString& file, const std::string& stored, bool shown) {
  // Builds the project in a context of its own, apart from the form under test, which gets to know
  // it only through the saved file. The offsets, the resolution and the colour are unusual values,
  // so a test can tell a restored field from a default one.
  TContext ctx;
  TProjekt projekt;
  NewBoard(ctx, projekt, "Main", 1200000, 800000);
  ctx.ActiveLayer = LayerC1;
  StoreBoardState(ctx, projekt);
  TPlatine& r = projekt.BoardList[0]->Platine;
  r.Vorlage1File = stored;
  r.Vorlage1Shown = shown ? 1 : 0;
  r.Vorlage1Dpi = 300;
  r.Vorlage1OffsetX = 25;
  r.Vorlage1OffsetY = -40;
  r.Vorlage1Color = 0x0000FF;
  const TSaveResult saved = SaveBoardFile(projekt, file, false, 1);
  ASSERT_TRUE(saved.Succeeded) << saved.ErrorText.toStdString();
}

// Adds to the form fixture a window of fixed size, a one-bit scan and a way to paint at once.
// Tests that look at pixels use ShownForm; those that need only buttons or the dialog can take the
// form without showing it.
class TTemplateForm : public TFormFixture {
 protected:
  TForm1& ShownForm() {
    TForm1& f = MakeForm();
    // The window state is set to normal before resizing, since a maximised start would otherwise
    // win over the fixed size. Processing the events lets the layout settle before a test measures
    // it.
    f.setWindowState(Qt::WindowNoState);
    f.resize(900, 600);
    f.show();
    QCoreApplication::processEvents();
    return f;
  }
  // 300 x 200 pixels at 600 dpi, left half black, the palette with white first.
  QString MonoScan() { return Write(dir, "scan.bmp", BmpWithPpm(MonoPicture(300, 200, false), 23622)); }
  static void Paint(TForm1& f) {
    // grab renders the window right away, whether or not a paint event is waiting, so ViewFrame
    // can be read directly afterwards.
    f.grab();
    QCoreApplication::processEvents();
  }
  static QToolButton* Button(TForm1& f, const char* name) { return f.findChild<QToolButton*>(name); }
};

TEST_F(TTemplateForm, MonochromePictureShowsItsColourOnTheBackground) {
  const QString scan = MonoScan();
  TForm1& f = ShownForm();
  TContext& ctx = f.Context();
  ctx.ActiveLayer = LayerC1;
  TVorlageDlg& d = *f.VorlageDlg();
  d.DateiLaden(1, scan);
  ASSERT_FALSE(d.Bitmap1.isNull());
  d.P_Farbe1->SetColor(0x0000FF);
  // At this zoom the scale is 600 / 25.4 / 10000 / 0.002 = 1.181 picture pixels per view pixel.
  // The zoom and scroll position are written straight into the context, so the form has to be told
  // by the two calls that follow.
  ctx.ViewZoom = 0.002;  // 600 dpi: a picture pixel is 0.847 view pixels
  f.UpdateViewSize();
  ctx.MainScrollPos = {0, 0};
  f.ApplyScrollPosition();
  const QRgb red = qRgb(255, 0, 0);
  const QRgb background = ToQColor(ctx.LayerColors[0]).rgb();
  // The picture covers 254 x 169 view pixels from the board's corner; its
  // black half ends at 127.
  const QRect black(10, 10, 105, 150), white(140, 10, 105, 150), beyond(300, 10, 100, 150);
  for (bool aa : {true, false}) {
    SCOPED_TRACE(aa ? "anti-aliased" : "plain");
    ctx.Antialiasing = aa;
    Paint(f);
    const QImage& frame = f.ViewFrame();
    // The test rectangles reach to x = 400, and pixels outside the frame could not be read.
    ASSERT_GE(frame.width(), 400);
    // The share need not be 1, which leaves room for other things drawn over the picture.
    EXPECT_GT(Share(frame, black, red), 0.8);
    EXPECT_GT(Share(frame, white, background), 0.8);
    EXPECT_EQ(Share(frame, white, red), 0);
    EXPECT_EQ(Share(frame, beyond, red), 0);
    EXPECT_EQ(d.Bitmap1.format(), QImage::Format_Mono);  // painted at one bit
  }
  // Over the active layer's automatic ground plane as well.
  ctx.Antialiasing = true;
  ctx.AutoGroundPlane[LayerC1] = true;
  Paint(f);
  EXPECT_GT(Share(f.ViewFrame(), black, red), 0.8);
  ctx.AutoGroundPlane[LayerC1] = false;
  // The offsets move it: 0.5 mm right is 10 view pixels at this zoom.
  d.SE_XOffset1->setValue(5);
  Paint(f);
  // The strip covers x from 0 to 8, left of the moved edge at 10. The wide rectangle below runs
  // from 12 to 131, inside the black half, which now ends at 137.
  EXPECT_EQ(Share(f.ViewFrame(), QRect(0, 10, 9, 150), red), 0);
  EXPECT_GT(Share(f.ViewFrame(), QRect(12, 10, 120, 150), red), 0.8);
  d.SE_XOffset1->setValue(0);
  // Not shown, or the other side active: nothing of it.
  d.CB_Vorlage1->setChecked(false);
  Paint(f);
  EXPECT_EQ(Share(f.ViewFrame(), black, red), 0);
  d.CB_Vorlage1->setChecked(true);
  // The side follows the active layer: LayerC2 belongs to side 2, which has no picture here, and
  // LayerS1 further down brings side 1 back.
  ctx.ActiveLayer = LayerC2;
  Paint(f);
  EXPECT_EQ(Share(f.ViewFrame(), black, red), 0);
  ctx.ActiveLayer = LayerS1;
  Paint(f);
  EXPECT_GT(Share(f.ViewFrame(), black, red), 0.8);
  // The photo view leaves the template out, even though its check box is on and its side is
  // active.
  ctx.PhotoViewActive = true;
  Paint(f);
  EXPECT_EQ(Share(f.ViewFrame(), black, red), 0);
  ctx.PhotoViewActive = false;
}

TEST_F(TTemplateForm, HoldButtonsOnlyForThePictureOfTheActiveSide) {
  const QString scan = MonoScan();
  TForm1& f = MakeForm();
  TVorlageDlg& d = *f.VorlageDlg();
  QToolButton* only = Button(f, "SB_NurVorlage");
  QToolButton* hide = Button(f, "SB_HideVorlage");
  QWidget* panel = f.findChild<QWidget*>("StatusPanel3");
  ASSERT_TRUE(only && hide && panel);
  struct TCase {
    uint8_t Layer;
    bool Side1, Side2, Shown;
  };
  // The buttons appear when the side of the active layer has a picture, whatever the other side
  // holds. The inner layer LayerI1 belongs to neither side and shows none, even with both pictures
  // loaded.
  const TCase cases[] = {
      {LayerC1, false, true, false}, {LayerS1, false, true, false}, {LayerC2, false, true, true},
      {LayerS2, false, true, true},  {LayerC1, true, false, true},  {LayerC2, true, false, false},
      {LayerI1, true, true, false},  {LayerC1, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Layer) << c.Side1 << c.Side2);
    for (int side : {1, 2}) {
      // Both sides are emptied before loading, because the dialog is shared by all cases and would
      // keep the picture of the one before.
      d.RemoveTemplate(side);
      if (side == 1 ? c.Side1 : c.Side2) d.DateiLaden(side, scan);
    }
    f.Context().ActiveLayer = c.Layer;
    f.UpdateTemplateButtons();
    // isHidden tells whether the button itself was hidden. isVisible would be false here in all
    // cases, since the form is never shown.
    EXPECT_EQ(!only->isHidden(), c.Shown);
    EXPECT_EQ(!hide->isHidden(), c.Shown);
    EXPECT_EQ(panel->maximumWidth(), c.Shown ? 92 : 0);
  }
}

TEST_F(TTemplateForm, ElementsOnlyHidesTheTemplatesWhileHeld) {
  const QString scan = MonoScan();
  TForm1& f = ShownForm();
  TContext& ctx = f.Context();
  ctx.ActiveLayer = LayerC1;
  TVorlageDlg& d = *f.VorlageDlg();
  d.DateiLaden(1, scan);
  d.DateiLaden(2, scan);
  // The two sides start with different states, so the checks can tell a restored state from both
  // boxes simply being switched on or off.
  d.CB_Vorlage2->setChecked(false);
  d.P_Farbe1->SetColor(0x0000FF);
  ctx.ViewZoom = 0.002;
  f.UpdateViewSize();
  f.UpdateTemplateButtons();
  QToolButton* hide = Button(f, "SB_HideVorlage");
  ASSERT_FALSE(hide->isHidden());
  const QRect black(10, 10, 105, 150);
  const QRgb red = qRgb(255, 0, 0);

  QTest::mousePress(hide, Qt::LeftButton);
  // Holding the button inverts both check boxes, so side 2 becomes checked as side 1 goes off.
  // With LayerC1 active, only side 1 counts for the view, and its picture disappears.
  EXPECT_FALSE(d.CB_Vorlage1->isChecked());
  EXPECT_TRUE(d.CB_Vorlage2->isChecked());
  Paint(f);
  EXPECT_EQ(Share(f.ViewFrame(), black, red), 0);
  // Meanwhile the board record gets the real state.
  TPlatine record;
  // Storing during the hold must write the state from before the press; otherwise a save at that
  // moment would keep the inverted boxes in the project.
  f.StoreTemplateState(record);
  EXPECT_EQ(record.Vorlage1Shown, 1);
  EXPECT_EQ(record.Vorlage2Shown, 0);
  QTest::mouseRelease(hide, Qt::LeftButton);
  EXPECT_TRUE(d.CB_Vorlage1->isChecked());
  EXPECT_FALSE(d.CB_Vorlage2->isChecked());
  Paint(f);
  EXPECT_GT(Share(f.ViewFrame(), black, red), 0.8);

  // Other buttons do nothing.
  QTest::mousePress(hide, Qt::RightButton);
  EXPECT_TRUE(d.CB_Vorlage1->isChecked());
  QTest::mouseRelease(hide, Qt::RightButton);
  EXPECT_TRUE(d.CB_Vorlage1->isChecked());

  // A release that never comes: losing the window or the button ends the hold.
  for (QEvent::Type lost : {QEvent::WindowDeactivate, QEvent::Hide}) {
    SCOPED_TRACE(int(lost));
    QTest::mousePress(hide, Qt::LeftButton);
    EXPECT_FALSE(d.CB_Vorlage1->isChecked());
    QEvent e(lost);
    // The event is sent straight to the button, so the test needs no real change of focus. The
    // hold must end here, and the late release below must not invert the boxes a second time.
    QCoreApplication::sendEvent(hide, &e);
    EXPECT_TRUE(d.CB_Vorlage1->isChecked());
    EXPECT_FALSE(d.CB_Vorlage2->isChecked());
    QTest::mouseRelease(hide, Qt::LeftButton);  // late: changes nothing
    EXPECT_TRUE(d.CB_Vorlage1->isChecked());
  }

  // A board switch while held: the new board's state is taken as it is.
  QTest::mousePress(hide, Qt::LeftButton);
  // Switching away stores the real state of the first board, and selecting it again loads that
  // state. If the release still ended the old hold, it would invert the freshly loaded boxes.
  f.NewBoard("Second", 500000, 400000);
  f.SelectBoard(0);
  QTest::mouseRelease(hide, Qt::LeftButton);
  EXPECT_TRUE(d.CB_Vorlage1->isChecked());
  EXPECT_FALSE(d.CB_Vorlage2->isChecked());
}

TEST_F(TTemplateForm, TemplateOnlyShowsThePictureWithoutTheLayers) {
  const QString scan = MonoScan();
  TForm1& f = ShownForm();
  TContext& ctx = f.Context();
  ctx.ActiveLayer = LayerC1;
  // A wide C1 track across the picture's black half, 40 view pixels wide.
  CurrentObjektList(f.Projekt())->push_back(Track(LayerC1, {{10000, -60000}, {50000, -60000}}, 20000));
  TVorlageDlg& d = *f.VorlageDlg();
  d.DateiLaden(1, scan);
  d.P_Farbe1->SetColor(0x0000FF);
  ctx.ViewZoom = 0.002;
  f.UpdateViewSize();
  f.UpdateTemplateButtons();
  // At zoom 0.002 the track runs from x = 20 to 100 and, 40 pixels wide around y = 120, from y =
  // 100 to 140. This rectangle lies inside it and inside the picture's black half, so it shows
  // either the track's colour or red.
  const QRect onTrack(40, 112, 50, 16);
  const QRgb trackColour = ToQColor(ctx.LayerColors[LayerC1]).rgb();
  const QRgb red = qRgb(255, 0, 0);
  Paint(f);
  ASSERT_GT(Share(f.ViewFrame(), onTrack, trackColour), 0.8);

  // A copy taken before the press, to compare with once the layers have been left out of the
  // painting.
  const auto visible = CurrentBoard(f.Projekt())->Platine.LayerVisible;
  QToolButton* only = Button(f, "SB_NurVorlage");
  QTest::mousePress(only, Qt::LeftButton);
  // Painted at once without the layers; the record has its entries back.
  EXPECT_EQ(Share(f.ViewFrame(), onTrack, trackColour), 0);
  EXPECT_GT(Share(f.ViewFrame(), onTrack, red), 0.8);
  EXPECT_EQ(CurrentBoard(f.Projekt())->Platine.LayerVisible, visible);
  QTest::mouseRelease(only, Qt::LeftButton);
  Paint(f);
  EXPECT_GT(Share(f.ViewFrame(), onTrack, trackColour), 0.8);
}

TEST_F(TTemplateForm, MissingTemplateIsReportedAndTheProjectOpens) {
  const QString file = Path("board.kvb6");
  WriteTemplateProject(file, "C:\\Scans\\gone.bmp", true);
  TForm1& f = MakeForm();
  // The file is opened while the form is shown and its events are processed, so nothing is checked
  // before that.
  f.SetCommandLine({file});
  f.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(BoardCount(f.Projekt()), 1);
  EXPECT_EQ(f.BoardFileName, file);
  QStringList texts;
  // The fixture collects the messages instead of showing them, so the test is not held up by a
  // message box.
  for (const TMessageRequest& m : script.Messages) texts << m.Text;
  EXPECT_TRUE(texts.contains("Can not find the scanned-copy-bitmap: C:\\Scans\\gone.bmp")) << texts.join('\n').toStdString();
  TVorlageDlg& d = *f.VorlageDlg();
  EXPECT_TRUE(d.Bitmap1.isNull());
  EXPECT_TRUE(Button(f, "SB_NurVorlage")->isHidden());
  // Saving the project keeps the reference and the settings.
  TPlatine record;
  f.StoreTemplateState(record);
  // The path stays in its stored form although no file was found, so the project can find its
  // picture again once the file is back.
  EXPECT_EQ(record.Vorlage1File, "C:\\Scans\\gone.bmp");
  EXPECT_EQ(record.Vorlage1Shown, 1);
  EXPECT_EQ(record.Vorlage1Dpi, 300);
  EXPECT_EQ(record.Vorlage1OffsetX, 25);
  EXPECT_EQ(record.Vorlage1OffsetY, -40);
  EXPECT_EQ(record.Vorlage1Color, 0x0000FFu);
}

TEST_F(TTemplateForm, TemplateWithAnOldWindowsPathIsFoundBesideTheProject) {
  const QString file = Path("board.kvb6");
  // The scan is stamped 600 dpi while the project record says 300, so the resolution shown later
  // tells which of the two was used.
  const QString scan = MonoScan();
  WriteTemplateProject(file, "C:\\Users\\Old\\Scans\\SCAN.BMP", true);
  TForm1& f = MakeForm();
  f.SetCommandLine({file});
  f.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(script.Messages.empty());
  TVorlageDlg& d = *f.VorlageDlg();
  ASSERT_FALSE(d.Bitmap1.isNull());
  EXPECT_EQ(d.FileName1, scan);
  // The record's settings win over the file's resolution.
  EXPECT_EQ(d.SE_DPI1->value(), 300);
  EXPECT_EQ(d.SE_XOffset1->value(), 25);
  EXPECT_EQ(d.SE_YOffset1->value(), -40);
  EXPECT_EQ(d.P_Farbe1->Color(), 0x0000FFu);
  EXPECT_TRUE(d.CB_Vorlage1->isChecked());
  EXPECT_FALSE(Button(f, "SB_NurVorlage")->isHidden());
  TPlatine record;
  f.StoreTemplateState(record);
  // The record now holds the path where the file was found, not the old Windows one, so the next
  // save writes the new place.
  EXPECT_EQ(record.Vorlage1File, scan.toStdString());
}

TEST_F(TTemplateForm, BoardSwitchStoresAndReloadsTheTemplates) {
  const QString scan = MonoScan();
  TForm1& f = MakeForm();
  TVorlageDlg& d = *f.VorlageDlg();
  d.DateiLaden(1, scan);
  // Loading the scan sets 600, so 1200 can only come back from the stored board and not from
  // reading the file again.
  d.SE_DPI1->setValue(1200);
  d.SE_XOffset1->setValue(-15);
  d.P_Farbe1->SetColor(0xFF0000);
  // Making a board stores the current one and shows the new one, whose template side is empty: no
  // picture, no name, 600 dpi and the default colour.
  f.NewBoard("Second", 500000, 400000);
  EXPECT_TRUE(d.Bitmap1.isNull());
  EXPECT_TRUE(d.FileName1.isEmpty());
  EXPECT_EQ(d.SE_DPI1->value(), 600);
  EXPECT_EQ(d.P_Farbe1->Color(), TemplateDefaultColor);
  f.SelectBoard(0);
  EXPECT_FALSE(d.Bitmap1.isNull());
  EXPECT_EQ(d.FileName1, scan);
  EXPECT_EQ(d.SE_DPI1->value(), 1200);
  EXPECT_EQ(d.SE_XOffset1->value(), -15);
  EXPECT_EQ(d.P_Farbe1->Color(), 0xFF0000u);
  EXPECT_TRUE(d.CB_Vorlage1->isChecked());
}

TEST_F(TTemplateForm, CommandOpensThePageOfTheActiveSideAndKeepsTheFolder) {
  QDir().mkpath(Path("scans"));
  const QString scan = Write(dir, "scans/top.bmp", BmpWithPpm(MonoPicture(40, 40, true), 11811));
  TForm1& f = MakeForm();
  TVorlageDlg& d = *f.VorlageDlg();
  f.Context().ActiveLayer = LayerC2;
  f.LastLayoutFolder = dir.path();
  // Cleared so that the flag checked at the end can only have been set by the command.
  f.Projekt().BoardModified = false;
  script.OpenNames.push_back(scan);
  int page = -1;
  QString folder;
  // The command runs the dialog modally, so trigger returns only after the dialog is closed. The
  // timer is queued beforehand and fires inside the dialog's event loop, where it reads the page
  // and folder, loads a file and clicks OK. Without it the test would hang at trigger.
  QTimer::singleShot(0, &d, [&] {
    page = d.PageControl1->currentIndex();
    folder = d.Folder;
    d.B_SuchenClick();
    d.OKBtn->click();
  });
  QAction* item = f.findChild<QAction*>("Vorlage1");
  ASSERT_TRUE(item);
  item->trigger();
  EXPECT_EQ(page, 1);
  EXPECT_EQ(folder, dir.path());
  EXPECT_FALSE(d.Bitmap2.isNull());
  EXPECT_EQ(d.SE_DPI2->value(), 300);
  // The folder of the chosen file becomes the form's last layout folder. The dialog had started
  // from the old one, as the check of the folder above shows.
  EXPECT_EQ(f.LastLayoutFolder, Path("scans"));
  EXPECT_TRUE(f.Projekt().BoardModified);
  EXPECT_FALSE(Button(f, "SB_HideVorlage")->isHidden());
  // The tool button runs the same command.
  f.Context().ActiveLayer = LayerS1;
  QTimer::singleShot(0, &d, [&] {
    page = d.PageControl1->currentIndex();
    d.OKBtn->click();
  });
  QAction* tool = f.findChild<QAction*>("TB_Vorlage");
  ASSERT_TRUE(tool);
  tool->trigger();
  // LayerS1 belongs to side 1, so the page changes from index 1 of the first run to index 0.
  EXPECT_EQ(page, 0);
}

}  // namespace
