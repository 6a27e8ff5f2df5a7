#pragma once
// Counted 8-bit strings of the project file: an Int32 length, then the bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

inline constexpr int32_t MaxStreamStringLength = 255;

// Thrown by the byte readers on truncated or impossible data.
class TStreamError : public std::runtime_error {
 public:
  TStreamError(const std::string& what, std::size_t offset)
      : std::runtime_error(what), Offset(offset) {}
  std::size_t Offset;
};

// Little-endian writer into a growing buffer.
class TByteWriter {
 public:
  void PutU8(uint8_t v) { buf_.push_back(static_cast<std::byte>(v)); }
  void PutU16(uint16_t v);
  void PutI32(int32_t v);
  void PutU32(uint32_t v);
  void PutF32(float v);
  void PutF64(double v);
  void PutBytes(const void* data, std::size_t n);
  const std::vector<std::byte>& Bytes() const { return buf_; }
  std::vector<std::byte>& Bytes() { return buf_; }
  std::size_t Size() const { return buf_.size(); }

 private:
  std::vector<std::byte> buf_;
};

// Bounds-checked little-endian cursor; every read past the end throws.
class TByteReader {
 public:
  explicit TByteReader(std::span<const std::byte> data) : data_(data) {}
  uint8_t GetU8();
  uint16_t GetU16();
  int32_t GetI32();
  uint32_t GetU32();
  float GetF32();
  double GetF64();
  void GetBytes(void* out, std::size_t n);
  void Skip(std::size_t n);
  std::size_t Offset() const { return pos_; }
  std::size_t Remaining() const { return data_.size() - pos_; }
  bool AtEnd() const { return pos_ == data_.size(); }

 private:
  void Need(std::size_t n) const;
  std::span<const std::byte> data_;
  std::size_t pos_ = 0;
};

// Writes at most the first 255 characters.
void WriteStreamString(TByteWriter& stream, const std::string& s);
// A length <= 0 gives the empty string; the string ends at the first zero byte.
// A length above 255 cannot have been written by us: the file is refused
// (TStreamError), as is a length beyond the end of the data.
std::string ReadStreamString(TByteReader& stream);
