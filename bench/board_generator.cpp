/*
 * Builds seeded random lists of board objects, and projects made of them, as input for benchmarks.
 * A generator serves one list: it draws object kinds until the wanted count is reached and
 * remembers the pads it has placed, so that later pads and tracks can point at them. Those
 * pointers own nothing and the last component may be cut short, so pointers to destroyed objects
 * are removed before the list is handed out. All choices draw from one sequence, so adding or
 * reordering a draw changes what follows.
 */
#include "board_generator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/board_list.h"
#include "model/context.h"
#include "model/font.h"
#include "model/layers.h"

namespace {

// SplitMix64: tiny, fast and the same everywhere (std distributions are not).
class TRandom {
 public:
  explicit TRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  uint32_t Below(uint32_t n) { return uint32_t(Next() % n); }
  // Both ends are included: Between(0, 4) calls Below(5) and gives 0 to 4. hi must not be less
  // than lo, as hi = lo - 1 would make Below divide by zero.
  int32_t Between(int32_t lo, int32_t hi) { return lo + int32_t(Below(uint32_t(hi - lo + 1))); }
  bool Chance(uint32_t perMille) { return Below(1000) < perMille; }

 private:
  uint64_t state_;
};

// Positions snap to a 0.635 mm grid, as placed parts do.
constexpr int32_t Grid = 6350;

class TGenerator {
 public:
  TGenerator(uint64_t seed, const TBoardGeneratorOptions& options)
      : rnd_(seed), o_(options) {}

  // The pick is 0 to 99, so 12 in 100 ask for an SMD component and 76 for a track. An SMD
  // component needs room for its smallest full form: two pads, name and value. With less room the
  // pick falls through, so pick 5 with room 3 adds a track.
  TObjektList Run(size_t n) {
    list_.reserve(n);
    while (list_.size() < n) {
      const uint32_t pick = rnd_.Below(100);
      const size_t room = n - list_.size();
      if (pick < 12 && room >= 4) {
        SmdComponent();
      } else if (pick < 16 && room >= 5) {
        ThtComponent();
      } else if (pick < 92) {
        Track();
      } else if (pick < 95) {
        Zone();
      } else if (pick < 99) {
        Circle();
      } else {
        Text(Label(), 0, 0);
      }
    }
    list_.resize(n);  // a component may have overshot by a few objects
    return std::move(list_);
  }

 private:
  // Y is negative because the board reaches from 0 down to -BoardHeight. A width of 1600000 gives
  // grid steps 1 to 250, so X runs from 6350 to 1587500. Each side must be at least two grid steps
  // long.
  TFloatPoint Spot() {
    return {float(rnd_.Between(1, o_.BoardWidth / Grid - 1) * Grid),
            float(-rnd_.Between(1, o_.BoardHeight / Grid - 1) * Grid)};
  }
  uint8_t Copper() { return rnd_.Chance(600) ? LayerC2 : LayerC1; }
  std::string Label() {
    static const char* const kPrefix[] = {"R", "C", "U", "D", "Q", "J", "L", "TP"};
    return kPrefix[rnd_.Below(8)] + std::to_string(rnd_.Between(1, 999));
  }
  TObjekt& Push(TObjektPtr p) {
    p->Clearance = ctx_.GroundClearance;
    list_.push_back(std::move(p));
    return *list_.back();
  }
  // Rubber band to a recent pad, kept on both ends.
  void MaybeLink(TObjekt& pad) {
    // With Links off the draw is skipped too, so the same seed then gives a different board. With
    // 50 pads known, the index lies between 30 and 49; the new pad joins pads_ only afterwards.
    if (o_.Links && !pads_.empty() && rnd_.Chance(350)) {
      TObjekt* other = pads_[pads_.size() - 1 - rnd_.Below(uint32_t(std::min<size_t>(pads_.size(), 20)))];
      if (other != &pad) {
        pad.Links.push_back(other);
        other->Links.push_back(&pad);
      }
    }
    pads_.push_back(&pad);
  }
  void Component(TObjekt& p, uint16_t nr) {
    if (!o_.Components) return;
    p.BauteilNr = nr;
  }
  // Runs from 1 to 65000 and then starts again at 1, which leaves 0 for free texts.
  uint16_t NextComponent() { return uint16_t(1 + (components_++ % 65000)); }

  // form 1 is a component's name, 2 its value, 0 a free text. The place is drawn anew, so a label
  // does not sit by its pads. The strokes are made once the text is set up.
  TObjekt& Text(const std::string& s, uint8_t form, uint16_t nr) {
    TObjektPtr t = NewObjekt();
    const TFloatPoint at = Spot();
    InitText(*t, at, s, rnd_.Chance(200) ? 90 : 0, 10000 + 2500 * rnd_.Between(0, 4), 1, 1,
             rnd_.Chance(850) ? LayerS1 : LayerS2, false, false);
    t->Form = form;
    t->Fill = form != 2 || rnd_.Chance(300);  // value labels are mostly hidden
    TextToStrokes(ctx_, *t, false);
    TObjekt& ref = Push(std::move(t));
    Component(ref, nr);
    if (form == 1) {
      ref.Package = "0805";
      ref.PickRotation = 90.0 * rnd_.Between(0, 3);
      ref.PickPlace = rnd_.Chance(500);
    }
    return ref;
  }

  void SmdComponent() {
    const uint16_t nr = NextComponent();
    const TFloatPoint c = Spot();
    const uint8_t layer = rnd_.Chance(850) ? LayerC1 : LayerC2;
    const int pads = rnd_.Chance(700) ? 2 : rnd_.Between(3, 16);
    for (int i = 0; i < pads; ++i) {
      TObjektPtr p = NewObjekt();
      InitSmdPad(*p, {c.X + float(i * 2 * Grid), c.Y}, 12000, 14000, layer);
      TObjekt& ref = Push(std::move(p));
      Component(ref, nr);
      MaybeLink(ref);
    }
    if (o_.Components) {
      Text(Label(), 1, nr);
      if (rnd_.Chance(400)) Text("10k", 2, nr);
    }
  }

  void ThtComponent() {
    const uint16_t nr = NextComponent();
    const TFloatPoint c = Spot();
    const int pads = rnd_.Between(2, 14);
    const uint8_t shape = uint8_t(rnd_.Between(PadRound, PadRectV));
    for (int i = 0; i < pads; ++i) {
      TObjektPtr p = NewObjekt();
      // Seven pads to a row: i = 8 is column 1, row 1, so it lies 25400 right of and 76200 below
      // the first pad.
      InitPad(*p, {c.X + float((i % 7) * 4 * Grid), c.Y - float((i / 7) * 12 * Grid)},
              LayerC2, 8000, 4000, i == 0 ? PadSquare : shape);
      p->Via = true;
      TObjekt& ref = Push(std::move(p));
      Component(ref, nr);
      MaybeLink(ref);
    }
    if (o_.Components) {
      Text(Label(), 1, nr);
      if (rnd_.Chance(400)) Text("100n", 2, nr);
    }
  }

  void Track() {
    TObjektPtr t = NewObjekt();
    InitTrack(*t, 2540 * rnd_.Between(1, 4), Copper());
    TFloatPoint p = Spot();
    const int points = rnd_.Chance(600) ? 2 : rnd_.Between(3, 6);
    // The step drawn after the last point is not used. A step follows one axis and may be zero, so
    // neighbouring points can coincide.
    for (int i = 0; i < points; ++i) {
      t->Points.push_back(p);
      if (rnd_.Chance(500)) {
        p.X += float(rnd_.Between(-20, 20) * Grid);
      } else {
        p.Y += float(rnd_.Between(-20, 20) * Grid);
      }
    }
    TObjekt& ref = Push(std::move(t));
    if (o_.Links && pads_.size() >= 2 && rnd_.Chance(200)) {
      ref.Autorouted = true;
      ref.RouteStart = pads_[pads_.size() - 1];
      ref.RouteEnd = pads_[pads_.size() - 2];
    }
    if (o_.Components && rnd_.Chance(60)) ref.Groups = {int32_t(rnd_.Between(1, 500))};
  }

  void Zone() {
    TObjektPtr z = NewObjekt();
    InitZone(*z, 2540, Copper());
    const TFloatPoint c = Spot();
    const int corners = rnd_.Between(4, 12);
    const float r = float(rnd_.Between(5, 40) * Grid);
    for (int i = 0; i < corners; ++i) {
      // A rough star-free polygon about c.
      const double a = 6.283185307179586 * i / corners;
      z->Points.push_back({float(c.X + r * std::cos(a)), float(c.Y + r * std::sin(a))});
    }
    z->Thermal = rnd_.Chance(200);
    z->MaskOnly = rnd_.Chance(50);
    Push(std::move(z));
  }

  void Circle() {
    TObjektPtr p = NewObjekt();
    const int32_t r = rnd_.Between(2, 30) * Grid;
    InitCircle(*p, Spot(), r, r - 2540, rnd_.Chance(800) ? LayerS1 : LayerOutline);
    if (rnd_.Chance(300)) {
      p->Spokes = 90000 * rnd_.Between(0, 3);
      p->Width = p->Spokes + 90000;
    }
    Push(std::move(p));
  }

  TRandom rnd_;
  TBoardGeneratorOptions o_;
  TContext ctx_;
  TObjektList list_;
  std::vector<TObjekt*> pads_;
  uint32_t components_ = 0;
};

}  // namespace

TObjektList GenerateObjekts(uint64_t seed, size_t n, const TBoardGeneratorOptions& options) {
  // With 96 of 100 objects present, a component of five pads and a name makes 102, and the resize
  // destroys the fifth pad and the name. An earlier pad may still link to that fifth pad.
  TObjektList list = TGenerator(seed, options).Run(n);
  // Links and route ends into the part cut off by the final resize would dangle.
  std::vector<const TObjekt*> kept;
  kept.reserve(list.size());
  for (const auto& p : list) kept.push_back(p.get());
  std::sort(kept.begin(), kept.end());
  // Compares addresses only and never follows q, which may point to a destroyed object. The binary
  // search relies on the sort above.
  auto inList = [&](const TObjekt* q) { return std::binary_search(kept.begin(), kept.end(), q); };
  for (auto& p : list) {
    std::erase_if(p->Links, [&](TObjekt* q) { return !inList(q); });
    if (p->RouteStart && !inList(p->RouteStart)) p->RouteStart = nullptr;
    if (p->RouteEnd && !inList(p->RouteEnd)) p->RouteEnd = nullptr;
  }
  return list;
}

TProjekt GenerateProjekt(uint64_t seed, size_t n, int boards, const TBoardGeneratorOptions& options) {
  TProjekt projekt;
  boards = std::max(boards, 1);
  for (int i = 0; i < boards; ++i) {
    auto board = std::make_unique<TBoard>();
    board->TabText = TabTextFor("Board " + std::to_string(i + 1));
    board->Platine.Width = options.BoardWidth;
    board->Platine.Height = options.BoardHeight;
    board->Platine.OriginY = -options.BoardHeight;
    // The first n % boards boards take one object more: 10 objects on 3 boards are shared 4, 3, 3.
    const size_t share = n / size_t(boards) + (size_t(i) < n % size_t(boards) ? 1 : 0);
    board->Platine.ObjektList = GenerateObjekts(seed + uint64_t(i), share, options);
    projekt.BoardList.push_back(std::move(board));
  }
  projekt.BoardIndex = 0;
  return projekt;
}
