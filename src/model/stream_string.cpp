/*
 * Turns numbers and raw bytes into a little-endian byte stream and back, and stores short strings
 * as a 32-bit count plus bytes. The wider put methods end in PutU8, lowest byte first, while
 * PutBytes copies a block as it is. On the reading side the whole width is checked through Need
 * before the data is touched, so a failed read leaves the cursor where it was.
 */
#include "model/stream_string.h"

#include <algorithm>
#include <bit>
#include <cstring>

void TByteWriter::PutU16(uint16_t v) {
  PutU8(uint8_t(v));
  PutU8(uint8_t(v >> 8));
}

void TByteWriter::PutU32(uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) PutU8(uint8_t(v >> shift));
}

void TByteWriter::PutI32(int32_t v) { PutU32(uint32_t(v)); }

void TByteWriter::PutF32(float v) { PutU32(std::bit_cast<uint32_t>(v)); }

void TByteWriter::PutF64(double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  for (int shift = 0; shift < 64; shift += 8) PutU8(uint8_t(bits >> shift));
}

void TByteWriter::PutBytes(const void* data, std::size_t n) {
  const auto* bytes = static_cast<const std::byte*>(data);
  buf_.insert(buf_.end(), bytes, bytes + n);
}

void TByteReader::Need(std::size_t n) const {
  // Compared with what is left rather than as pos_ + n, which could wrap around for a huge n.
  if (n > Remaining()) {
    throw TStreamError("unexpected end of data: " + std::to_string(n) + " bytes needed at offset " +
                           std::to_string(pos_) + ", " + std::to_string(Remaining()) + " left",
                       pos_);
  }
}

uint8_t TByteReader::GetU8() {
  Need(1);
  return uint8_t(data_[pos_++]);
}

uint16_t TByteReader::GetU16() {
  Need(2);
  const uint16_t v = uint16_t(uint8_t(data_[pos_]) | (uint8_t(data_[pos_ + 1]) << 8));
  pos_ += 2;
  return v;
}

uint32_t TByteReader::GetU32() {
  Need(4);
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(data_[pos_ + i])) << (8 * i);
  pos_ += 4;
  return v;
}

int32_t TByteReader::GetI32() { return int32_t(GetU32()); }

float TByteReader::GetF32() { return std::bit_cast<float>(GetU32()); }

double TByteReader::GetF64() {
  Need(8);
  uint64_t v = 0;
  // Widened before the shift: as a promoted int the byte could not be moved by 32 bits or more.
  for (int i = 0; i < 8; ++i) v |= uint64_t(uint8_t(data_[pos_ + i])) << (8 * i);
  pos_ += 8;
  return std::bit_cast<double>(v);
}

void TByteReader::GetBytes(void* out, std::size_t n) {
  Need(n);
  if (n > 0) std::memcpy(out, data_.data() + pos_, n);
  pos_ += n;
}

void TByteReader::Skip(std::size_t n) {
  Need(n);
  pos_ += n;
}

void WriteStreamString(TByteWriter& stream, const std::string& s) {
  // A longer string is cut without notice: 300 characters store a count of 255 and the first 255
  // bytes.
  const std::size_t n = std::min<std::size_t>(s.size(), MaxStreamStringLength);
  stream.PutI32(int32_t(n));
  stream.PutBytes(s.data(), n);
}

std::string ReadStreamString(TByteReader& stream) {
  // Taken before the count is read, so that the error points at the count itself.
  const std::size_t lengthAt = stream.Offset();
  const int32_t length = stream.GetI32();
  if (length <= 0) return {};
  // Our writer never stores more; a larger count means a damaged file, and
  // trusting it could ask for gigabytes.
  if (length > MaxStreamStringLength) {
    throw TStreamError("string length " + std::to_string(length) + " exceeds " +
                           std::to_string(MaxStreamStringLength),
                       lengthAt);
  }
  std::string s(std::size_t(length), '\0');
  stream.GetBytes(s.data(), s.size());
  // The bytes after a zero are padding: consumed, not kept.
  s.resize(std::strlen(s.c_str()));
  return s;
}
