// Counted strings come straight from project files.
#include <cstddef>
#include <cstdint>
#include <span>

#include "model/stream_string.h"

// Strings are read until the input ends; TStreamError is an accepted refusal, while an overlong
// string or another exception stops the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TByteReader reader(std::as_bytes(std::span(data, size)));
  try {
    while (!reader.AtEnd()) {
      const std::string s = ReadStreamString(reader);
      if (s.size() > MaxStreamStringLength) __builtin_trap();
    }
  } catch (const TStreamError&) {
  }
  return 0;
}
