// Project files of every version from arbitrary bytes. A refusal must be a
// TReadError; anything accepted must write out and read back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "model/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TContext ctx;
  const auto bytes = std::as_bytes(std::span(data, size));
  TProjekt projekt;
  try {
    projekt = ReadProjectBytes(ctx, bytes, "fuzz.kvb6", TLoadOptions{});
  } catch (const TReadError&) {
    return 0;
  }
  // What we accepted and wrote, we must read again (a refusal now is a
  // finding), and reading it must change nothing more.
  const std::vector<std::byte> written = ProjectFileBytes(projekt);
  const TProjekt again = ReadProjectBytes(ctx, written, "again.kvb6", TLoadOptions{});
  if (ProjectFileBytes(again) != written) std::abort();
  return 0;
}
