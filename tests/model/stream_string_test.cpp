/*
 * Tests a little-endian byte writer and reader, and the string format built on them: a four-byte
 * signed length followed by at most 255 bytes of text. Writer tests compare exact bytes or sizes,
 * while reader tests feed in either freshly written data or hand-built input whose length may
 * disagree with its body. Offsets are checked along with values, because several strings can share
 * one stream and each read must stop where the next one begins.
 */
#include "model/stream_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

std::vector<std::byte> Bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (int v : values) out.push_back(std::byte(v));
  return out;
}

// The length is written as given and never checked against data.size(), so callers can build
// negative, oversized or truncated strings.
std::vector<std::byte> LengthThen(int32_t length, const std::string& data) {
  TByteWriter w;
  w.PutI32(length);
  w.PutBytes(data.data(), data.size());
  return w.Bytes();
}

TEST(ByteWriter, WritesLittleEndian) {
  TByteWriter w;
  w.PutU8(0xAB);
  w.PutU16(0x1234);
  w.PutI32(0x01020304);
  w.PutI32(-2);
  w.PutU32(0xDEADBEEF);
  w.PutF32(1.0f);
  w.PutF64(-2.0);
  // Multi-byte values come out lowest byte first: -2 becomes FE FF FF FF, and 1.0f, whose bits are
  // 0x3F800000, becomes 00 00 80 3F.
  EXPECT_EQ(w.Bytes(), Bytes({0xAB, 0x34, 0x12, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF,
                              0xEF, 0xBE, 0xAD, 0xDE, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0,
                              0x00, 0xC0}));
}

TEST(ByteReader, ReadsBackAndRefusesToReadPastTheEnd) {
  TByteWriter w;
  w.PutU8(7);
  w.PutU16(0xFFFE);
  w.PutI32(-123456);
  w.PutU32(4000000000u);
  w.PutF32(-0.25f);
  w.PutF64(12345.678);
  w.PutBytes("xyz", 3);
  TByteReader r(w.Bytes());
  EXPECT_EQ(r.GetU8(), 7);
  EXPECT_EQ(r.GetU16(), 0xFFFE);
  EXPECT_EQ(r.GetI32(), -123456);
  EXPECT_EQ(r.GetU32(), 4000000000u);
  EXPECT_EQ(r.GetF32(), -0.25f);
  EXPECT_EQ(r.GetF64(), 12345.678);
  char tail[2];
  // Takes two of the three tail bytes, leaving one, so the four-byte read below must fail with
  // data still remaining.
  r.GetBytes(tail, 2);
  EXPECT_EQ(std::string(tail, 2), "xy");
  EXPECT_EQ(r.Remaining(), 1u);
  const std::size_t before = r.Offset();
  try {
    r.GetI32();
    FAIL() << "read past the end";
  } catch (const TStreamError& e) {
    EXPECT_EQ(e.Offset, before);
  }
  EXPECT_EQ(r.Offset(), before);  // a failed read consumes nothing
  EXPECT_THROW(r.Skip(2), TStreamError);
  r.Skip(1);
  EXPECT_TRUE(r.AtEnd());
  EXPECT_THROW(r.GetU8(), TStreamError);
}

TEST(StreamString, LongStringsAreCutTo255) {
  std::string s;
  for (int i = 0; i < 300; ++i) s += char('a' + i % 26);
  TByteWriter w;
  WriteStreamString(w, s);
  ASSERT_EQ(w.Size(), 4u + 255u);
  // A separate reader checks the prefix, so the one below still starts at offset 0 for the full
  // read.
  TByteReader lengthReader(w.Bytes());
  EXPECT_EQ(lengthReader.GetI32(), 255);
  EXPECT_EQ(std::memcmp(w.Bytes().data() + 4, s.data(), 255), 0);
  TByteReader r(w.Bytes());
  EXPECT_EQ(ReadStreamString(r), s.substr(0, 255));
  EXPECT_TRUE(r.AtEnd());
}

TEST(StreamString, RoundTripsSeveralStringsInARow) {
  const std::string texts[] = {"", "R1", std::string(255, 'z'), "\xE4\x80\xFF"};
  TByteWriter w;
  for (const std::string& t : texts) WriteStreamString(w, t);
  // Four prefixes of 4 bytes plus the texts give 16 + 260 = 276 bytes.
  EXPECT_EQ(w.Size(), 4u * 4 + 0 + 2 + 255 + 3);
  TByteReader r(w.Bytes());
  for (const std::string& t : texts) EXPECT_EQ(ReadStreamString(r), t);
  EXPECT_TRUE(r.AtEnd());
}

TEST(StreamString, EmptyIsTheLengthAlone) {
  TByteWriter w;
  WriteStreamString(w, "");
  EXPECT_EQ(w.Bytes(), Bytes({0, 0, 0, 0}));
}

TEST(StreamString, ReaderCases) {
  struct Case {
    const char* name;
    std::vector<std::byte> data;
    std::string text;
    std::size_t endOffset;
  };
  // A length of zero or less ends at offset 4, right after the prefix. Otherwise the whole body is
  // consumed even if a zero byte cuts the text short: length 5 ends at 4 + 5 = 9. The explicit
  // sizes keep std::string from stopping at the embedded zeros.
  const Case cases[] = {
      {"zero length", LengthThen(0, "abc"), "", 4},
      {"negative length reads nothing more", LengthThen(-5, "abcdef"), "", 4},
      {"most negative", LengthThen(INT32_MIN, "abcdef"), "", 4},
      {"embedded zero ends the text but all bytes are consumed", LengthThen(5, std::string("ab\0cd", 5)),
       "ab", 9},
      {"leading zero", LengthThen(3, std::string("\0xy", 3)), "", 7},
      {"exactly 255", LengthThen(255, std::string(255, 'q')), std::string(255, 'q'), 259},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TByteReader r(c.data);
    EXPECT_EQ(ReadStreamString(r), c.text);
    EXPECT_EQ(r.Offset(), c.endOffset);
  }
}

TEST(StreamString, DamagedLengthsAreRefused) {
  {
    // All 256 bytes are present, so only the limit can cause the refusal, reported at the prefix's
    // offset.
    const auto data = LengthThen(256, std::string(300, 'x'));
    TByteReader r(data);
    try {
      ReadStreamString(r);
      FAIL() << "accepted a length of 256";
    } catch (const TStreamError& e) {
      EXPECT_STREQ(e.what(), "string length 256 exceeds 255");
      EXPECT_EQ(e.Offset, 0u);
    }
  }
  {
    // A huge count must not turn into a huge allocation.
    const auto data = LengthThen(INT32_MAX, "abc");
    TByteReader r(data);
    EXPECT_THROW(ReadStreamString(r), TStreamError);
  }
  {
    // Length 10 is within the limit, so the failure comes from the body, which starts at offset 4
    // and holds three bytes.
    const auto data = LengthThen(10, "abc");
    TByteReader r(data);
    try {
      ReadStreamString(r);
      FAIL() << "accepted a truncated string";
    } catch (const TStreamError& e) {
      EXPECT_EQ(e.Offset, 4u);
    }
  }
  {
    const auto data = Bytes({5, 0});  // the length itself is cut off
    TByteReader r(data);
    EXPECT_THROW(ReadStreamString(r), TStreamError);
  }
}

}  // namespace
