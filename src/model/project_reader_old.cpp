// Readers of the project file versions 0 to 5: old heads and board records,
// the unit change from 10 um to 0.1 um, and the merge of the pad pairs by
// which versions 3 and 4 stored a through-hole pad (one pad per side).

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "model/layers.h"
#include "model/project_reader_detail.h"
#include "model/repairs.h"

namespace projectfile {
namespace {

// The bound is in the old 10 um units, so it is tested before scaling: 10000000 * 100 is
// 1000000000, which still fits an int32_t.
constexpr double OldValueLimit = 10000000.0;

bool IsPadOrSmd(uint8_t kind) { return kind == PAD || kind == SMDPAD; }

// The length byte sits at the given address and the characters follow it. The length is cut to the
// capacity, so a length byte of 255 in a 200-byte field reads 200 characters and stays inside the
// field.
std::string OldShortString(const std::byte* at, size_t capacity) {
  return std::string(reinterpret_cast<const char*>(at + 1), std::min<size_t>(LeU8(at), capacity));
}

// An old text becomes a stream string, which ends at a zero byte.
std::string OldText(const std::byte* at) {
  std::string s = OldShortString(at, 15);
  // Without a zero byte find gives npos, the largest size_t, so min keeps the full length.
  s.resize(std::min(s.size(), s.find('\0')));
  return s;
}

// What the heads of versions 2 to 4 share once their fields are in place.
void FinishOldHead(TObjekt& p) {
  // Runs last in a converter: the mask flag and the scaling both depend on Kind, and the scaling
  // multiplies in place, so a second pass would scale the record twice.
  p.Name.clear();
  p.SolderMask = IsPadOrSmd(p.Kind);
  ScaleOldObjekt(p);
}

// Narrow lists hold a 16-bit count and 16-bit ids, the others 32-bit ones. Either way the ids end
// up as 32-bit values in Groups.
void ReadGroups(TReadState& st, TObjekt& p, bool narrow) {
  const int32_t n = narrow ? st.Count16("group count", 2) : st.Count("group count", 4);
  const std::byte* b = st.Take(size_t(n) * (narrow ? 2 : 4));
  p.Groups.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i)
    p.Groups[size_t(i)] = narrow ? LeI16(b + 2 * i) : LeI32(b + 4 * i);
}

// head is the record's offset in the file and at the place of the text's length byte within the
// record, so the failure is reported at that very byte. The converters cut the length to 15
// themselves, which is why this looks at the raw head.
void CheckOldText(TReadState& st, size_t head, const std::byte* h, size_t at) {
  if (LeU8(h) == TTFTEXT && LeU8(h + at) > 15)
    st.Fail(head + at, "text length " + std::to_string(LeU8(h + at)) + ", allowed 0..15");
}

// Per-kind settings that versions 3 and 4 did not store.
void DefaultsV34(TObjekt& p) {
  // Called after the head is converted, so it overrides what version 4 took from its flag bytes
  // for zones and tracks. Texts are left alone: their mirror flags and rotation live in Thermal,
  // HatchAuto and SpokeWidth. The spoke width of 60 is set after scaling and is not multiplied.
  switch (p.Kind) {
    case ZONE:
      p.Thermal = false;
      p.HatchAuto = true;
      p.SpokeWidth = 60;
      break;
    case TRACK:
      p.Thermal = false;
      p.HatchAuto = false;
      p.Form = 0;
      break;
    case PAD:
    case SMDPAD: ResetThermalDefaults(p); break;
    default: break;
  }
}

// Keeps the first of each link and none to the pad itself: merging two sides
// must not leave a pad linked twice to one partner, or to itself.
void TidyLinks(TObjekt& p) {
  auto& links = p.Links;
  std::unordered_set<const TObjekt*> seen;
  // Up to 16 links, searching the kept ones is enough; longer lists use the set, so the work does
  // not grow with the square of the length.
  const bool small = links.size() <= 16;
  size_t out = 0;
  for (TObjekt* q : links) {
    if (q == &p) continue;
    const bool dup = small ? std::find(links.begin(), links.begin() + out, q) != links.begin() + out
                           : !seen.insert(q).second;
    // Compacts in place: out never passes the entry being read, so no unread link is overwritten.
    // For pad p with links A, p, B, A, the kept part grows to A, then A B, the second A is
    // dropped, and the list is cut to 2.
    if (!dup) links[out++] = q;
  }
  links.resize(out);
}

// Step 2 of the pad-pair merge for pad i, run as its link list comes up.
void MergePadPair(TObjektList& list, size_t i) {
  TObjekt& pad = *list[i];
  pad.Via = false;
  const int32_t partner = pad.PartnerIndex;
  // A pad cannot pair with itself, and only a pad can be its partner.
  if (partner >= 0 && size_t(partner) < list.size() && size_t(partner) != i && pad.Mark == 0) {
    TObjekt& other = *list[size_t(partner)];
    // Both pads must name each other. If pads 3 and 7 do, the turn of 3 makes it the through pad
    // and marks 7; at the turn of 7 its mark skips the test, so it stays without Via. The lower
    // index survives, and a survivor is not marked later, since its one partner is already marked.
    if (other.Kind == PAD && other.PartnerIndex == int32_t(i)) {
      pad.Via = true;
      other.Mark = 1;
    }
  }
  pad.Fill = false;
}

// Pad link section of versions 3 and 4, interleaved with the merge.
void ReadPadLinksMerging(TReadState& st, TObjektList& list, bool smdPadsToo) {
  // The heads carry a stored Mark byte, while the merge reads a nonzero Mark as "this pad goes".
  // Leftover values would remove objects that have no partner.
  for (auto& p : list) p->Mark = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    TObjekt& p = *list[i];
    if (p.Kind != PAD && !(smdPadsToo && p.Kind == SMDPAD)) continue;
    st.Object = int(i);
    if (p.Kind == PAD) MergePadPair(list, i);
    // The list of a marked pad is read too: its bytes are in the stream, and its links are handed
    // over later.
    ReadLinkList(st, list, p);
  }
  st.Object = -1;
}

// Steps 3 to 5: the side that goes hands its links to the through pad.
void CompletePadMerge(TObjektList& list) {
  bool any = false;
  std::unordered_set<TObjekt*> grown;
  for (auto& p : list) {
    if (p->Mark == 0 || !IsPadKind(*p)) continue;
    any = true;
    // The index needs no range check here: a mark is set only on a pad whose PartnerIndex names
    // the pad that marked it. It counts positions in file order, so nothing may be removed from
    // the list before this function is done with it.
    TObjekt& partner = *list[size_t(p->PartnerIndex)];
    if (p->Links.empty()) continue;
    // The partner is a different object, as a pad cannot pair with itself, so the inserted range
    // does not lie in the vector that grows.
    partner.Links.insert(partner.Links.end(), p->Links.begin(), p->Links.end());
    grown.insert(&partner);
  }
  if (!any) return;
  auto partnerOf = [&](TObjekt* q) { return list[size_t(q->PartnerIndex)].get(); };
  for (auto& p : list) {
    // Pads that go are skipped. If 7 goes into 3, a link from 3 to 7 turns into a link from 3 to
    // itself, and a pad linked to both now names 3 twice; TidyLinks removes both kinds. Pads that
    // neither gained nor changed links keep their list untouched.
    if (p->Mark == 0 && IsPadKind(*p)) {
      bool changed = grown.count(p.get()) > 0;
      for (TObjekt*& q : p->Links) {
        if (q->Mark == 0) continue;
        q = partnerOf(q);
        changed = true;
      }
      if (changed) TidyLinks(*p);
    }
    // Route ends follow the pad they named.
    if (p->RouteStart != nullptr && p->RouteStart->Mark != 0) p->RouteStart = partnerOf(p->RouteStart);
    if (p->RouteEnd != nullptr && p->RouteEnd->Mark != 0) p->RouteEnd = partnerOf(p->RouteEnd);
  }
  // Removal comes last because the loops above still read the marks and partner indices of the
  // pads that go, and because surviving pads' links and route ends must first point elsewhere.
  RemoveObjekts(list, [](const TObjekt& p) { return p.Mark != 0; });
}

void ReadStrokesV4(TReadState& st, TObjekt& p) {
  // The smallest stroke is a head and a 4-byte point count. Strokes carry no text or group list of
  // their own.
  const int32_t n = st.Count("stroke count", HeadSizeV4 + 4);
  p.Strokes.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    const size_t off = st.Offset();
    TObjektPtr s = NewReadObjekt();
    ConvertObjektV4(st.Take(HeadSizeV4), *s);
    s->Selected = false;
    s->Form = 0;
    CheckStrokeHead(st, off, *s);
    // The offset is taken in a statement of its own: reading the count moves the cursor, and the
    // order in which call arguments are evaluated is not fixed.
    const size_t countOffset = st.Offset();
    ReadIntPoints(st, *s, st.I32(), countOffset, false);
    p.Strokes.push_back(std::move(s));
  }
}

// Same layout as in version 4 but with the version 5 head and float points, which are scaled by
// the factor 100 passed along.
void ReadStrokesV5(TReadState& st, TObjekt& p) {
  const int32_t n = st.Count("stroke count", HeadSizeV5 + 4);
  p.Strokes.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    const size_t off = st.Offset();
    TObjektPtr s = NewReadObjekt();
    ConvertObjektV5(st.Take(HeadSizeV5), *s);
    s->Selected = false;
    s->Form = 0;
    CheckStrokeHead(st, off, *s);
    const size_t countOffset = st.Offset();
    ReadFloatPoints(st, *s, st.I32(), countOffset, 100.0f);
    p.Strokes.push_back(std::move(s));
  }
}

// Versions 3 and 4 share their record up to byte 482.
void ConvertPlatineCommon(const std::byte* r, TPlatine& b) {
  b.Width = LeI32(r + 4);
  b.Height = LeI32(r + 8);
  // Two flags are stored: byte 12 goes to entry 0 and byte 13 to entry 2, the rest stay 0.
  b.AutoGroundPlane.fill(0);
  b.AutoGroundPlane[0] = LeU8(r + 12);
  b.AutoGroundPlane[2] = LeU8(r + 13);
  b.GridPitch = LeF64(r + 14);
  b.Zoom = LeF64(r + 22);
  b.ScrollX = LeI32(r + 30);
  b.ScrollY = LeI32(r + 34);
  b.ActiveLayer = LeU8(r + 38);
  // Every layer starts visible; version 4 then overwrites the first four entries with its stored
  // flags.
  b.LayerVisible.fill(1);
  b.Vorlage1Shown = LeU8(r + 46);
  b.Vorlage2Shown = LeU8(r + 47);
  // Each name takes a length byte and 200 characters: 48 + 201 = 249 starts the second, 249 + 201
  // = 450 the fields after it.
  b.Vorlage1File = OldShortString(r + 48, 200);
  b.Vorlage2File = OldShortString(r + 249, 200);
  b.Vorlage1Dpi = LeI32(r + 450);
  b.Vorlage2Dpi = LeI32(r + 454);
  b.Vorlage1OffsetX = LeI32(r + 458);
  b.Vorlage2OffsetX = LeI32(r + 462);
  b.Vorlage1OffsetY = LeI32(r + 466);
  b.Vorlage2OffsetY = LeI32(r + 470);
  b.Vorlage1Color = LeU32(r + 474);
  b.Vorlage2Color = LeU32(r + 478);
  b.OriginX = 0;
  b.OriginY = 0;
  b.InnerLayers = 0;
}

}  // namespace

void ScaleOldObjekt(TObjekt& p) {
  // NaN needs its own test because it compares false with both limits. Values out of range become
  // 0 and are not clamped.
  auto sane = [](float& v) {
    if (std::isnan(v) || v < -OldValueLimit || v > OldValueLimit) v = 0;
  };
  sane(p.Pos.X);
  sane(p.Pos.Y);
  sane(p.Size.X);
  sane(p.Size.Y);
  if (p.Clearance < -OldValueLimit || p.Clearance > OldValueLimit) p.Clearance = 0;
  p.Pos.X = float(double(p.Pos.X) * 100);
  p.Pos.Y = float(double(p.Pos.Y) * 100);
  p.Size.X = float(double(p.Size.X) * 100);
  // A text's Size.Y is its thickness class.
  if (p.Kind != TEXT) p.Size.Y = float(double(p.Size.Y) * 100);
  p.Clearance *= 100;
  // A circle's width is its stop angle, a text's its style.
  if (p.Kind != CIRCLE && p.Kind != TEXT && std::abs(int64_t(p.Width)) < 10000000) p.Width *= 100;
}

void ConvertObjektV2(const std::byte* h, TObjekt& p) {
  p.Kind = LeU8(h);
  p.Pos = {float(LeI16(h + 1)), float(LeI16(h + 3))};
  p.Size = {float(LeI16(h + 5)), float(LeI16(h + 7))};
  p.Width = LeI16(h + 9);
  p.Selected = LeU8(h + 11) != 0;
  p.Layer = LeU8(h + 12);
  p.Form = LeU8(h + 13);
  p.Text = p.Kind == TTFTEXT ? OldText(h + 14) : std::string();
  p.BauteilNr = LeU16(h + 34);
  p.Mark = LeU8(h + 36);
  p.Spokes = LeI16(h + 37);
  p.Reserved1 = LeU8(h + 43);
  FinishOldHead(p);
}

void ConvertObjektV3(const std::byte* h, TObjekt& p) {
  p.Kind = LeU8(h);
  p.Pos = {float(LeI32(h + 1)), float(LeI32(h + 5))};
  p.Size = {float(LeI32(h + 9)), float(LeI32(h + 13))};
  p.Width = LeI32(h + 17);
  p.Selected = LeU8(h + 21) != 0;
  p.Layer = LeU8(h + 22);
  p.Form = LeU8(h + 23);
  p.Text = p.Kind == TTFTEXT ? OldText(h + 24) : std::string();
  p.Mark = LeU8(h + 46);
  p.Spokes = LeI32(h + 47);
  p.Reserved1 = LeU8(h + 55);
  p.Fill = LeU8(h + 56) != 0;
  p.Clearance = LeI32(h + 57);
  FinishOldHead(p);
}

void ConvertObjektV4(const std::byte* h, TObjekt& p) {
  p.Kind = LeU8(h);
  p.Pos = {float(LeI32(h + 1)), float(LeI32(h + 5))};
  p.Size = {float(LeI32(h + 9)), float(LeI32(h + 13))};
  p.Width = LeI32(h + 17);
  p.Selected = LeU8(h + 21) != 0;
  p.Layer = LeU8(h + 22);
  p.Form = LeU8(h + 23);
  p.Text.clear();
  p.Mark = LeU8(h + 30);
  p.Spokes = LeI32(h + 31);
  p.Reserved1 = LeU8(h + 39);
  p.Fill = LeU8(h + 40) != 0;
  p.Clearance = LeI32(h + 41);
  p.Autorouted = LeU8(h + 53) != 0;
  p.Thermal = LeU8(h + 54) != 0;    // texts: mirrored horizontally
  p.HatchAuto = LeU8(h + 55) != 0;  // texts: mirrored vertically
  p.Cutout = LeU8(h + 56) != 0;
  if (p.Kind == TEXT) {
    // The rotation was stored in quarter turns.
    static constexpr int32_t kQuarter[] = {0, 90, 180, 270};
    p.SpokeWidth = p.Spokes >= 0 && p.Spokes <= 3 ? kQuarter[p.Spokes] : 0;
  }
  FinishOldHead(p);
}

void ConvertObjektV5(const std::byte* h, TObjekt& p) {
  p.Kind = LeU8(h);
  p.Pos = {LeF32(h + 1), LeF32(h + 5)};
  p.Size = {LeF32(h + 9), LeF32(h + 13)};
  p.Width = LeI32(h + 17);
  p.Selected = LeU8(h + 21) != 0;
  p.Layer = LeU8(h + 22);
  p.Form = LeU8(h + 23);
  p.Mark = LeU8(h + 30);
  p.Spokes = LeI32(h + 31);
  p.Reserved1 = LeU8(h + 39);
  p.Fill = LeU8(h + 40) != 0;
  p.Clearance = LeI32(h + 41);
  p.Autorouted = LeU8(h + 49) != 0;
  p.Thermal = LeU8(h + 50) != 0;
  p.HatchAuto = LeU8(h + 51) != 0;
  p.Cutout = LeU8(h + 52) != 0;
  p.SpokeWidth = LeI32(h + 53);
  p.Via = LeU8(h + 57) != 0;
  p.SolderMask = LeU8(h + 58) != 0;
  p.ThermalMarker = LeI32(h + 62);
  p.Text.clear();
  p.Name.clear();
  ScaleOldObjekt(p);
}

void ConvertPlatineV3(const std::byte* r, TPlatine& b) { ConvertPlatineCommon(r, b); }

void ConvertPlatineV4(const std::byte* r, TPlatine& b) {
  ConvertPlatineCommon(r, b);
  for (size_t i = 0; i < 4; ++i) b.LayerVisible[i] = LeU8(r + 42 + i);
  b.OriginX = LeI32(r + 482);
  b.OriginY = LeI32(r + 486);
}

void ReadIntPoints(TReadState& st, TObjekt& p, int32_t count, size_t countOffset, bool narrow) {
  const size_t each = narrow ? 4 : 8;
  st.CheckCount("point count", count, each, countOffset);
  const size_t off = st.Offset();
  const std::byte* b = st.Take(size_t(count) * each);
  p.Points.resize(size_t(count));
  for (int32_t i = 0; i < count; ++i, b += each) {
    const double x = narrow ? LeI16(b) : LeI32(b);
    const double y = narrow ? LeI16(b + 2) : LeI32(b + 4);
    p.Points[size_t(i)] = {float(x * 100), float(y * 100)};
  }
  CheckPoints(st, off, p.Points);
}

void ReadObjektListV2(TReadState& st, TObjektList& list) {
  const bool withGroups = st.Version == 2;
  const int32_t n = st.Count16("object count", HeadSizeV2 + (withGroups ? 2 : 0));
  list.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    st.Object = i;
    const size_t off = st.Offset();
    const std::byte* h = st.Take(HeadSizeV2);
    CheckOldText(st, off, h, 14);
    TObjektPtr p = NewReadObjekt();
    ConvertObjektV2(h, *p);
    p->Selected = false;
    CheckObjektHead(st, off, *p);
    if (withGroups) ReadGroups(st, *p, true);
    if (p->Kind == ZONE || p->Kind == TRACK) {
      const size_t countOffset = st.Offset();
      ReadIntPoints(st, *p, LeI16(st.Take(2)), countOffset, true);
    }
    switch (p->Kind) {
      case CIRCLE:
        p->Width = 0;
        p->Spokes = 0;
        p->Fill = false;
        break;
      case ZONE:
        p->Thermal = false;
        p->HatchAuto = true;
        p->SpokeWidth = 60;
        break;
      case PAD:
        ResetThermalDefaults(*p);
        p->Fill = false;
        break;
      case SMDPAD: ResetThermalDefaults(*p); break;
      case TRACK: p->Form = 0; break;
      default: break;
    }
    p->Clearance = 4000;
    p->Via = false;
    list.push_back(std::move(p));
  }
  st.Object = -1;
  SwapCopperLayers(list);
  BuildPadOutlines(list);
  CheckMadeGeometry(st, list);
  ScaleOldArcAngles(list);
}

void ReadObjektListV3(TReadState& st, TObjektList& list) {
  const int32_t n = st.Count("object count", HeadSizeV3 + 4);
  list.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    st.Object = i;
    const size_t off = st.Offset();
    const std::byte* h = st.Take(HeadSizeV3);
    CheckOldText(st, off, h, 24);
    TObjektPtr p = NewReadObjekt();
    ConvertObjektV3(h, *p);
    p->Selected = false;
    CheckObjektHead(st, off, *p);
    ReadGroups(st, *p, false);
    if (p->Kind == ZONE || p->Kind == TRACK) {
      const size_t countOffset = st.Offset();
      ReadIntPoints(st, *p, st.I32(), countOffset, false);
    }
    if (p->Kind == TEXT) {
      p->Form = 0;
      p->Fill = true;
    }
    if (p->Kind == PAD) p->PartnerIndex = st.I32();
    DefaultsV34(*p);
    list.push_back(std::move(p));
  }
  st.Object = -1;
  ReadPadLinksMerging(st, list, false);
  SwapCopperLayers(list);
  CompletePadMerge(list);
  BuildPadOutlines(list);
  CheckMadeGeometry(st, list);
  ScaleOldArcAngles(list);
}

void ReadObjektListV4(TReadState& st, TObjektList& list) {
  const int32_t n = st.Count("object count", HeadSizeV4 + 8);
  list.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    st.Object = i;
    const size_t off = st.Offset();
    TObjektPtr p = NewReadObjekt();
    ConvertObjektV4(st.Take(HeadSizeV4), *p);
    p->Selected = false;
    CheckObjektHead(st, off, *p);
    p->Text = st.StreamString("text");
    ReadGroups(st, *p, false);
    if (p->Kind == ZONE || p->Kind == TRACK) {
      const size_t countOffset = st.Offset();
      ReadIntPoints(st, *p, st.I32(), countOffset, false);
    }
    if (p->Kind == TEXT) {
      p->Form = 0;
      p->Fill = true;
      ReadStrokesV4(st, *p);
    }
    if (p->Kind == PAD) p->PartnerIndex = st.I32();
    DefaultsV34(*p);
    list.push_back(std::move(p));
  }
  st.Object = -1;
  ReadPadLinksMerging(st, list, true);
  ReadTrackLinks(st, list);
  CompletePadMerge(list);
  BuildPadOutlines(list);
  CheckMadeGeometry(st, list);
  ScaleOldArcAngles(list);
}

void ReadObjektListV5(TReadState& st, TObjektList& list) {
  const int32_t n = st.Count("object count", HeadSizeV5 + 12);
  list.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    st.Object = i;
    const size_t off = st.Offset();
    TObjektPtr p = NewReadObjekt();
    ConvertObjektV5(st.Take(HeadSizeV5), *p);
    p->Selected = false;
    CheckObjektHead(st, off, *p);
    p->Text = st.StreamString("text");
    p->Name = st.StreamString("name");
    ReadGroups(st, *p, false);
    switch (p->Kind) {
      case PAD:
      case ZONE:
      case TRACK:
      case SMDPAD: {
        // Version 5 knew no mask-only zones: the count is the count.
        const size_t countOffset = st.Offset();
        ReadFloatPoints(st, *p, st.I32(), countOffset, 100.0f);
        break;
      }
      case TEXT:
        p->Form = 0;
        p->Fill = true;
        ReadStrokesV5(st, *p);
        break;
      default: break;
    }
    if (p->Kind == PAD) p->Fill = false;
    if (p->Kind == TRACK) p->Form = 0;
    CheckObjektPoints(st, off, *p);
    list.push_back(std::move(p));
  }
  st.Object = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!IsPadKind(*list[i])) continue;
    st.Object = int(i);
    ReadLinkList(st, list, *list[i]);
  }
  st.Object = -1;
  ApplyThermalMarkerRule(list);
  ReadTrackLinks(st, list);
  ScaleOldArcAngles(list);
}

}  // namespace projectfile
