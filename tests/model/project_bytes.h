/*
 * Assembles binary project data for tests in two ways: TBytes appends values to a growing string,
 * TRecord writes them at given offsets into a zeroed block of fixed size. Both split numbers by
 * shifting, low byte first, so the host's byte order plays no part, and both return themselves so
 * that calls chain. A finished record joins a stream by passing its Bytes to Append.
 */
#pragma once
// Builds project files byte by byte for the reader tests, straight from the
// layout tables, without any of the writer's code.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace testbytes {

// A growing little-endian byte string.
class TBytes {
 public:
  TBytes& U8(uint8_t v) {
    b_.push_back(std::byte(v));
    return *this;
  }
  TBytes& I16(int16_t v) { return U16(uint16_t(v)); }
  // Low byte first: 0x1234 is stored as 34 12.
  TBytes& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
  TBytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(uint8_t(v >> (8 * i)));
    return *this;
  }
  TBytes& I32(int32_t v) { return U32(uint32_t(v)); }
  TBytes& F32(float v) { return U32(std::bit_cast<uint32_t>(v)); }
  TBytes& F64(double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) U8(uint8_t(bits >> (8 * i)));
    return *this;
  }
  TBytes& Zeros(size_t n) {
    b_.insert(b_.end(), n, std::byte{0});
    return *this;
  }
  // ShortString[capacity]: length byte, then capacity bytes.
  TBytes& Short(const std::string& s, size_t capacity) {
    U8(uint8_t(s.size()));
    for (char c : s) U8(uint8_t(c));
    // The text must not be longer than capacity, because the unsigned subtraction would wrap to a
    // huge count. "R1" with capacity 4 gives 02, the two letters and two zeros.
    return Zeros(capacity - s.size());
  }
  // Int32 length and the characters.
  TBytes& Str(const std::string& s) {
    I32(int32_t(s.size()));
    for (char c : s) U8(uint8_t(c));
    return *this;
  }
  TBytes& Append(const std::vector<std::byte>& more) {
    b_.insert(b_.end(), more.begin(), more.end());
    return *this;
  }
  const std::vector<std::byte>& Bytes() const { return b_; }
  // A view into the vector; appending more may reallocate and invalidate it.
  std::span<const std::byte> Span() const { return b_; }
  size_t Size() const { return b_.size(); }

 private:
  std::vector<std::byte> b_;
};

// A fixed-size record (old head, board record) filled at the table's offsets.
class TRecord {
 public:
  explicit TRecord(size_t size) : b_(size, std::byte{0}) {}
  TRecord& U8(size_t at, uint8_t v) {
    // at() throws for an offset outside the record, so a wrong table offset cannot write past the
    // block.
    b_.at(at) = std::byte(v);
    return *this;
  }
  TRecord& I16(size_t at, int16_t v) { return U8(at, uint8_t(v)).U8(at + 1, uint8_t(uint16_t(v) >> 8)); }
  TRecord& U16(size_t at, uint16_t v) { return I16(at, int16_t(v)); }
  TRecord& I32(size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) U8(at + size_t(i), uint8_t(uint32_t(v) >> (8 * i)));
    return *this;
  }
  TRecord& F32(size_t at, float v) { return I32(at, int32_t(std::bit_cast<uint32_t>(v))); }
  TRecord& F64(size_t at, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) U8(at + size_t(i), uint8_t(bits >> (8 * i)));
    return *this;
  }
  // Writes no padding: the rest of the field keeps its earlier bytes, zero after construction. The
  // caller must keep the text within the field, or it runs into the next one.
  TRecord& Short(size_t at, const std::string& s) {
    U8(at, uint8_t(s.size()));
    for (size_t i = 0; i < s.size(); ++i) U8(at + 1 + i, uint8_t(s[i]));
    return *this;
  }
  const std::vector<std::byte>& Bytes() const { return b_; }

 private:
  std::vector<std::byte> b_;
};

inline uint32_t Header(int version) { return 0xFFAA3300u + uint32_t(version); }

}  // namespace testbytes
