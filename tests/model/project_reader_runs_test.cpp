// Lists big enough to be read in runs on several threads: the result, and
// every refusal, must be what reading them in one go gives.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/font.h"
#include "model/layers.h"
#include "model/project_file.h"
#include "model/project_reader_detail.h"

namespace {

// Well above the size from which the reader splits a list.
constexpr int Blocks = 20000;

TObjekt& Add(TObjektList& list, TObjektPtr p) {
  list.push_back(std::move(p));
  return *list.back();
}

// Blocks of a pad pair with a rubber band, an autorouted track, a mask-only
// zone, an arc and every so often a component label. Links also reach back
// from late blocks to early ones, across any split. The last component has
// no members, so its hidden label is an orphan that loading removes.
TProjekt MakeBigProject() {
  TContext ctx;
  TProjekt projekt;
  auto board = std::make_unique<TBoard>();
  board->TabText = "Big ";
  TObjektList& list = board->Platine.ObjektList;
  std::vector<TObjekt*> pads;
  for (int b = 0; b < Blocks; ++b) {
    const float x = float(10000 + (b % 100) * 6350), y = float(-10000 - (b / 100) * 6350);
    TObjektPtr pad = NewObjekt();
    InitPad(*pad, {x, y}, LayerC2, 8000, 4000, uint8_t(PadRound + b % 9));
    pad->Groups = {b % 7 + 1};
    pad->BauteilNr = uint16_t(1 + b % 3000);
    TObjekt& a = Add(list, std::move(pad));
    TObjektPtr smd = NewObjekt();
    InitSmdPad(*smd, {x + 3000, y}, 1200, 1400, LayerC1);
    TObjekt& s = Add(list, std::move(smd));
    a.Links.push_back(&s);
    s.Links.push_back(&a);
    if (b >= Blocks / 2) {  // a band from the second half into the first
      TObjekt* early = pads[size_t(b - Blocks / 2)];
      s.Links.push_back(early);
      early->Links.push_back(&s);
    }
    pads.push_back(&a);
    TObjektPtr track = NewObjekt();
    InitTrack(*track, 2540, LayerC1);
    track->Points = {{x, y}, {x + 3000, y}, {x + 3000, y - 3000}};
    track->Autorouted = true;
    track->RouteStart = &a;
    track->RouteEnd = b > 0 ? pads[size_t(b - 1)] : &s;
    Add(list, std::move(track));
    TObjektPtr zone = NewObjekt();
    InitZone(*zone, 0, LayerC2);
    zone->MaskOnly = true;
    zone->Points = {{x, y}, {x + 100, y}, {x + 100, y - 100}};
    Add(list, std::move(zone));
    TObjektPtr arc = NewObjekt();
    InitCircle(*arc, {x, y}, 9000, 7000, LayerS1);
    arc->Spokes = 45000;
    arc->Width = 270000;
    Add(list, std::move(arc));
    if (b % 40 == 0 || b == Blocks - 1) {
      TObjektPtr label = NewObjekt();
      InitText(*label, {x, y - 5000}, "U" + std::to_string(b), 0, 10000, 1, 1, LayerS1, false,
               false);
      TextToStrokes(ctx, *label, false);
      label->Form = 1;
      label->Fill = b != Blocks - 1;  // a hidden orphan goes
      label->BauteilNr = b == Blocks - 1 ? uint16_t(4000) : uint16_t(1 + b % 3000);
      label->Package = "SO-8";
      label->PickRotation = 90.0;
      Add(list, std::move(label));
    }
  }
  projekt.BoardList.push_back(std::move(board));
  projekt.BoardIndex = 0;
  return projekt;
}

// Byte offsets of every object record in a written version-6 file of one board.
std::vector<size_t> RecordOffsets(const TProjekt& projekt) {
  constexpr size_t FirstHeadAt = 4 + 4 + 31 + 499 + 4;
  std::vector<size_t> at;
  size_t pos = FirstHeadAt;
  for (const TObjektPtr& p : projekt.BoardList[0]->Platine.ObjektList) {
    at.push_back(pos);
    TByteWriter w;
    WriteObjekt(*p, w);
    pos += w.Size();
  }
  return at;
}

TProjekt Read(const std::vector<std::byte>& bytes) {
  TContext ctx;
  return ReadProjectBytes(ctx, bytes, "big.kvb6", TLoadOptions{});
}

class ProjectReaderRuns : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    projekt_ = new TProjekt(MakeBigProject());
    bytes_ = new std::vector<std::byte>(ProjectFileBytes(*projekt_));
    offsets_ = new std::vector<size_t>(RecordOffsets(*projekt_));
  }
  static void TearDownTestSuite() {
    delete projekt_;
    delete bytes_;
    delete offsets_;
  }
  static TProjekt* projekt_;
  static std::vector<std::byte>* bytes_;
  static std::vector<size_t>* offsets_;
};
TProjekt* ProjectReaderRuns::projekt_ = nullptr;
std::vector<std::byte>* ProjectReaderRuns::bytes_ = nullptr;
std::vector<size_t>* ProjectReaderRuns::offsets_ = nullptr;

TEST_F(ProjectReaderRuns, WriteReadWriteGivesTheSameBytesAndLinksAcrossTheList) {
  const TProjekt back = Read(*bytes_);
  const TObjektList& src = projekt_->BoardList[0]->Platine.ObjektList;
  const TObjektList& list = back.BoardList[0]->Platine.ObjektList;
  // The orphan label is gone; everything else is there in order.
  ASSERT_EQ(list.size(), src.size() - 1);
  EXPECT_EQ(list.back()->Kind, CIRCLE);
  const std::vector<std::byte> again = ProjectFileBytes(back);
  TProjekt withoutOrphan = MakeBigProject();
  withoutOrphan.BoardList[0]->Platine.ObjektList.pop_back();
  EXPECT_TRUE(again == ProjectFileBytes(withoutOrphan));

  std::unordered_map<const TObjekt*, size_t> indexOf;
  for (size_t i = 0; i < list.size(); ++i) indexOf[list[i].get()] = i;
  std::unordered_map<const TObjekt*, size_t> srcIndexOf;
  for (size_t i = 0; i < src.size(); ++i) srcIndexOf[src[i].get()] = i;
  for (size_t i = 0; i + 1 < src.size(); ++i) {
    const TObjekt& s = *src[i];
    const TObjekt& r = *list[i];
    ASSERT_EQ(r.Links.size(), s.Links.size()) << i;
    for (size_t k = 0; k < s.Links.size(); ++k)
      ASSERT_EQ(indexOf.at(r.Links[k]), srcIndexOf.at(s.Links[k])) << i;
    if (s.Kind == TRACK) {
      ASSERT_EQ(indexOf.at(r.RouteStart), srcIndexOf.at(s.RouteStart)) << i;
      ASSERT_EQ(indexOf.at(r.RouteEnd), srcIndexOf.at(s.RouteEnd)) << i;
    }
  }
}

TEST_F(ProjectReaderRuns, RefusalsAreThoseOfAReadInOneGo) {
  const std::vector<size_t>& at = *offsets_;
  const TObjektList& src = projekt_->BoardList[0]->Platine.ObjektList;
  size_t late = at.size() * 3 / 4;  // an SMD pad far from the list's start
  while (src[late]->Kind != SMDPAD) ++late;
  ASSERT_TRUE(src[late]->Groups.empty() && src[late]->Text.empty() && src[late]->Name.empty());
  struct Case {
    const char* name;
    size_t offset;          // where the damage goes
    std::vector<uint8_t> bytes;
    size_t reportedAt;
    std::string message;
  };
  const size_t countAt = at[late] + 77 + 4 + 4 + 4;  // head, text, name, no groups
  const std::vector<Case> cases = {
      {"bad field in a late object", at[late] + 22, {8}, at[late] + 22,
       "layer 8, allowed 1..7 (0 is dropped)"},
      {"negative count, the runs cannot be found", countAt, {0xFF, 0xFF, 0xFF, 0xFF},
       countAt, "point count -1, allowed 0 or more"},
      {"pad with three corners", countAt, {3, 0, 0, 0}, at[late],
       "SMD pad with 3 corners, allowed 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::byte> bad = *bytes_;
    for (size_t k = 0; k < c.bytes.size(); ++k) bad.at(c.offset + k) = std::byte{c.bytes[k]};
    try {
      Read(bad);
      FAIL() << "accepted";
    } catch (const TReadError& e) {
      EXPECT_EQ(e.Offset, c.reportedAt);
      EXPECT_EQ(e.BoardIndex, 0);
      EXPECT_EQ(e.ObjectIndex, int(late));
      EXPECT_EQ(e.Message, c.message);
    }
  }
}

// Files big enough to be read in slices on several threads, and small ones,
// come into memory byte for byte.
TEST(ProjectFileBuffer, HoldsTheFileByteForByte) {
  QTemporaryDir dir;
  for (const size_t size : {size_t(0), size_t(5), size_t(9) << 20, (size_t(70) << 20) + 12345}) {
    SCOPED_TRACE(size);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      bytes[i] = char(x);
    }
    const QString path = dir.filePath("f.bin");
    {
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(out.write(bytes), bytes.size());
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    projectfile::TFileBuffer buffer;
    ASSERT_TRUE(buffer.ReadAll(in));
    const std::span<const std::byte> got = buffer.Bytes();
    ASSERT_EQ(got.size(), size);
    EXPECT_TRUE(size == 0 || std::memcmp(got.data(), bytes.constData(), size) == 0);
  }
}

}  // namespace
