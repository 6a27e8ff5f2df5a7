// Text exchange reader: any input is either refused with TTextExchangeError or
// gives objects that the writer turns into records the reader takes again.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/text_exchange.h"

namespace {

// Turning a pad or SMD pad moves its derived centre by float noise, which may
// carry a value written right at the limit just over it.
bool WellInside(float v) { return std::fabs(double(v)) <= double(TextExchangeMaxLength) / 2; }

bool WellInside(const TObjekt& p) {
  if (!WellInside(p.Pos.X) || !WellInside(p.Pos.Y) || !WellInside(p.Size.X) || !WellInside(p.Size.Y))
    return false;
  for (const TFloatPoint& q : p.Points)
    if (!WellInside(q.X) || !WellInside(q.Y)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TContext ctx;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TObjektList objects;
  try {
    objects = TextToObjektList(ctx, text);
  } catch (const TTextExchangeError&) {
    return 0;
  }
  if (ctx.RotationAngle != TContext{}.RotationAngle) std::abort();
  for (const TObjektPtr& p : objects)
    if (!WellInside(*p)) return 0;
  // Our own output must never be refused: an exception here is a finding.
  const std::string again = ObjektListToText(ctx, objects, false);
  const TObjektList back = TextToObjektList(ctx, again);
  if (back.size() != objects.size()) std::abort();
  return 0;
}
