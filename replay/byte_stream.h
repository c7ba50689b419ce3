/*
 * Writes and reads the fields of a binary recording one after another. ByteWriter appends to a
 * vector and ByteReader walks a span with a single offset. Nothing in the bytes tells a field's
 * type, so the reader must make the same calls in the same order as the writer.
 */
#pragma once
// Little-endian bytes, variable-length integers and IEEE floats: the recording's body. The
// reader checks every read against the end, so a cut or bent file is refused, never overread.
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace tw::replay {

// Thrown for data that ends too early, and also for a number or a text that is too long.
class TruncatedData : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ByteWriter {
 public:
  void Byte(uint8_t b) { bytes_.push_back(b); }
  // Seven bits a byte, lowest first, with the high bit set on all but the last. 300 becomes AC 02:
  // its low seven bits are 2C, plus 80 for more to come, then 300 >> 7 = 2.
  void Varint(uint64_t v) {
    while (v >= 0x80) {
      Byte(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    Byte(static_cast<uint8_t>(v));
  }
  // Small negative and positive numbers both in few bytes.
  void Signed(int64_t v) {
    // Folds the sign into the lowest bit: 0, -1, 1, -2 become 0, 1, 2, 3. Without it, -1 would
    // take ten bytes.
    Varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
  }
  void Fixed32(uint32_t v) {
    for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Fixed64(uint64_t v) {
    for (int i = 0; i < 8; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Float(float f) { Fixed32(BitsOf(f)); }
  void Double(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    Fixed64(bits);
  }
  void Text(const std::string& s) {
    Varint(s.size());
    bytes_.insert(bytes_.end(), s.begin(), s.end());
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

  static uint32_t BitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
  }

 private:
  std::vector<uint8_t> bytes_;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t Byte() {
    Need(1);
    return bytes_[at_++];
  }
  uint64_t Varint() {
    uint64_t v = 0;
    // Ten bytes at most, at shifts 0 to 63; a tenth that still has its high bit set is refused
    // below.
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = Byte();
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    throw TruncatedData("a number runs on past 64 bits");
  }
  int64_t Signed() {
    uint64_t v = Varint();
    // Undoes the folding: 3 gives 1 ^ -1 = -2, and 2 gives 1 ^ 0 = 1.
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
  }
  uint32_t Fixed32() {
    Need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[at_++]) << (8 * i);
    return v;
  }
  uint64_t Fixed64() {
    // Read in a statement of its own, since the order of two calls within one expression is not
    // fixed.
    uint64_t low = Fixed32();
    return low | static_cast<uint64_t>(Fixed32()) << 32;
  }
  float Float() { return FloatOf(Fixed32()); }
  double Double() {
    uint64_t bits = Fixed64();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  std::string Text(size_t maxLength) {
    uint64_t n = Varint();
    // The limit is checked before any memory is taken for the text.
    if (n > maxLength) throw TruncatedData("a text of " + std::to_string(n) + " bytes is too long");
    Need(n);
    std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), n);
    at_ += n;
    return s;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }
  size_t offset() const { return at_; }

  static float FloatOf(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }

 private:
  void Need(uint64_t n) const {
    // Compares with what is left rather than adding n to at_, as a huge n could wrap round. at_
    // never passes the size, so the subtraction cannot wrap.
    if (n > bytes_.size() - at_)
      throw TruncatedData("the data ends at byte " + std::to_string(bytes_.size()) +
                          " in the middle of a field");
  }
  // Not owned: the caller keeps the bytes alive while reading.
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

}  // namespace tw::replay
