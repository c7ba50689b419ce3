/*
 * Turns a Recording into bytes and back. Encode writes an uncompressed preamble and then the
 * output of WriteBody, deflated; Decode checks the file's size, its magic and its versions,
 * inflates the rest under a limit and has ReadBody fill the Recording. The writers and readers
 * form pairs that must agree on the order of the fields, because the body has no tags to find a
 * field by. Bad input ends in a RecordingError on the reading side, while the writers take the
 * Recording as they find it.
 */
#include "replay/recording.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <span>

#include "replay/byte_stream.h"

namespace tw::replay {

namespace {

// A plain array of four chars, not a string literal, so Encode's loop over it writes no
// terminating zero.
constexpr char kMagic[4] = {'T', 'W', 'R', 'C'};
// Magic, format, engine and rules: 14 bytes, so the compressed body starts at offset 14. Encode
// and PeekVersions have to change together with this sum.
constexpr size_t kPreambleBytes = 4 + 2 + 4 + 4;
constexpr size_t kMaxText = 4096;
// A frame longer than this is no frame a front end hands on (scripts go up to 1 s).
constexpr float kLongestFrame = 1.0f;

// Folds the sign into the lowest bit so that small negative numbers stay small: 0, -1, 1, -2
// become 0, 1, 2, 3. For -3 the shift gives -6, and the XOR with all ones (v >> 63 of a negative)
// gives 5. The shift is done unsigned, where overflow is defined.
uint64_t ZigZag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
// The low bit says whether to flip all the others: 5 gives 2 XOR -1, which is -3.
int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// Being [[noreturn]], it works as a guard: the code after a failed check, such as a narrowing
// cast, is not reached.
[[noreturn]] void Damaged(const std::string& what) { throw RecordingError(Refusal::Damaged, what); }

// A count read from the file, checked against what is left of it (every element takes at least
// a byte), so that a bent count cannot make us reserve the machine's memory.
size_t Count(ByteReader& r, size_t remainingBytes, const char* what) {
  uint64_t n = r.Varint();
  // Compared as 64 bits before the cast, so a huge count cannot shrink into a small size_t. The
  // callers measure the remaining bytes before the count itself is read, so the bound is loose by
  // the count's own length.
  if (n > remainingBytes) Damaged(std::string("the count of ") + what + " runs past the file");
  return static_cast<size_t>(n);
}

// ---- frame lengths: each one the change in whole microseconds from the frame before (zero
// for a steady frame rate) shifted left, or an odd marker and the float's bits

void WriteFrames(ByteWriter& w, const std::vector<float>& frames) {
  w.Varint(frames.size());
  int64_t previous = 0;
  for (float length : frames) {
    // Tests whether there is a value, not whether it is nonzero: a frame of 0 microseconds takes
    // this branch too.
    if (auto us = WholeMicroseconds(length)) {
      // The final shift leaves the low bit clear, which marks this form. Two frames of 16667
      // microseconds give ZigZag(16667) << 1 = 66668 and then 0.
      w.Varint(ZigZag(static_cast<int64_t>(*us) - previous) << 1);
      previous = *us;
    } else {
      // `previous` stays as it was, so the next difference is taken from the last frame that had
      // whole microseconds. ReadFrames skips its update in the same case; if only one side did,
      // all later differences would be off.
      w.Varint(1);
      w.Float(length);
    }
  }
}

void ReadFrames(ByteReader& r, size_t remaining, std::vector<float>& frames) {
  const size_t n = Count(r, remaining, "frames");
  frames.reserve(n);
  int64_t previous = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint64_t token = r.Varint();
    float length;
    if (token & 1) {
      length = r.Float();
    } else {
      const int64_t us = previous + UnZigZag(token >> 1);
      // Keeps the cast below exact and `previous` within 32 bits. The shifted token decodes to at
      // most 62 bits of magnitude, so the sum above cannot overflow.
      if (us < 0 || us > UINT32_MAX) Damaged("frame " + std::to_string(i + 1) + " has no length");
      previous = us;
      length = FrameLengthOfMicroseconds(static_cast<uint32_t>(us));
    }
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well. It covers both forms: 1000000 microseconds still passes, 2000000 does not.
    if (!(length >= 0 && length <= kLongestFrame))
      Damaged("frame " + std::to_string(i + 1) + " lasts " + std::to_string(length) + " s");
    frames.push_back(length);
  }
}

// ---- events: the frame as a step from the event before, the kind, what the kind carries.
// A slider's value is written as its bits' difference (XOR) from the value before, since a
// steering slider moves a little at a time.

// What an event of each kind carries, in the order it is written.
enum class Part { Control, SliderValue, Flag, Text, Amount, Integer, Request };

// WriteEvents and ReadEvents both walk this table, so the layout of an event's payload is set in
// one place. Control has to come before SliderValue, whose handling looks up lastBits by
// e.control. The arrays are static because the returned span only points at them.
std::span<const Part> PartsOf(EventKind kind) {
  static constexpr Part kSlider[] = {Part::Control, Part::SliderValue},
                        kControl[] = {Part::Control}, kToggle[] = {Part::Control, Part::Flag},
                        kFlag[] = {Part::Flag}, kText[] = {Part::Text},
                        kReward[] = {Part::Text, Part::Amount},
                        kPaid[] = {Part::Integer, Part::Text},
                        kResult[] = {Part::Request, Part::Flag};
  // There is no default label, so a compiler that checks enum switches can report a new kind that
  // has no case here.
  switch (kind) {
    case EventKind::Slider:
      return kSlider;
    case EventKind::Button:
      return kControl;
    case EventKind::Toggle:
      return kToggle;
    case EventKind::AdInitialized:
    case EventKind::SignedIn:
      return kFlag;
    case EventKind::AdLoaded:
    case EventKind::AdLoadFailed:
    case EventKind::AdShowFailed:
      return kText;
    case EventKind::AdReward:
      return kReward;
    case EventKind::AdPaid:
      return kPaid;
    case EventKind::GamesResult:
      return kResult;
    case EventKind::Back:
    case EventKind::AdOpened:
    case EventKind::AdClosed:
    case EventKind::AdImpression:
    case EventKind::AdClicked:
      break;
  }
  // An empty span: such an event is just its frame step and its kind byte.
  return {};
}

// The kind of control an input of this kind goes to.
PlayerInput::Kind ControlKindOf(EventKind kind) {
  // PartsOf gives a Control part to Slider, Button and Toggle alone, so the last arm stands for
  // Button whenever ReadPart asks.
  return kind == EventKind::Slider   ? PlayerInput::Kind::Slider
         : kind == EventKind::Toggle ? PlayerInput::Kind::Toggle
                                     : PlayerInput::Kind::Button;
}

// `lastBits`: each control's slider value before, as bits.
void WritePart(ByteWriter& w, const Event& e, Part part, std::vector<uint32_t>& lastBits) {
  switch (part) {
    case Part::Control:
      w.Varint(e.control);
      break;
    case Part::SliderValue: {
      const uint32_t bits = ByteWriter::BitsOf(e.value);
      // Close values share their sign, exponent and upper mantissa bits, which cancel out. From
      // 0.5 (0x3F000000) to 0.50390625 (0x3F010000) the XOR is 0x10000, 17 bits instead of 30. A
      // control's first value is XORed with 0 and so written as it is. e.control must be a valid
      // index into the recording's controls.
      w.Varint(bits ^ lastBits[e.control]);
      lastBits[e.control] = bits;
      break;
    }
    case Part::Flag:
      w.Byte(e.flag);
      break;
    case Part::Text:
      w.Text(e.text);
      break;
    case Part::Amount:
      w.Double(e.amount);
      break;
    case Part::Integer:
      w.Signed(e.integer);
      break;
    case Part::Request:
      w.Varint(e.request);
      break;
  }
}

void WriteEvents(ByteWriter& w, const Recording& rec) {
  w.Varint(rec.events.size());
  uint32_t frame = 0;
  std::vector<uint32_t> lastBits(rec.controls.size(), 0);
  for (const Event& e : rec.events) {
    // Needs the events in ascending frame order, since the unsigned subtraction would wrap on a
    // step back. Events at frames 3, 3 and 10 are written as 3, 0 and 7.
    w.Varint(e.frame - frame);
    frame = e.frame;
    w.Byte(static_cast<uint8_t>(e.kind));
    for (Part part : PartsOf(e.kind)) WritePart(w, e, part, lastBits);
  }
}

// Needs rec.controls to be filled already, which is why the controls come before the events in the
// body. The index is checked before it is used or narrowed, and the kind check keeps a slider
// input from going to a button.
uint32_t ControlIndex(ByteReader& r, const Recording& rec, PlayerInput::Kind kind) {
  const uint64_t index = r.Varint();
  if (index >= rec.controls.size())
    Damaged("an input names control " + std::to_string(index) + " of " +
            std::to_string(rec.controls.size()));
  if (rec.controls[index].kind != kind) Damaged("an input goes to a control of another kind");
  return static_cast<uint32_t>(index);
}

// Takes only the two bytes a written bool can have instead of reading any nonzero byte as true, so
// a reader out of step with the data may be noticed here.
bool Flag(ByteReader& r) {
  const uint8_t b = r.Byte();
  if (b > 1) Damaged("a yes-or-no field holds " + std::to_string(b));
  return b == 1;
}

// e.kind must be set before the call, as the Control part checks the control against it, and
// e.control must be set before a SliderValue part is read.
void ReadPart(ByteReader& r, const Recording& rec, Event& e, Part part,
              std::vector<uint32_t>& lastBits) {
  switch (part) {
    case Part::Control:
      e.control = ControlIndex(r, rec, ControlKindOf(e.kind));
      break;
    case Part::SliderValue: {
      const uint64_t x = r.Varint();
      if (x > UINT32_MAX) Damaged("a slider value runs past 32 bits");
      // XOR undoes itself: the stored difference against the old bits gives the new bits, which
      // stay in the table for this control's next event. The table starts at zero, as in
      // WriteEvents.
      lastBits[e.control] ^= static_cast<uint32_t>(x);
      e.value = ByteReader::FloatOf(lastBits[e.control]);
      if (!std::isfinite(e.value)) Damaged("a slider is moved to a value that is no number");
      break;
    }
    case Part::Flag:
      e.flag = Flag(r);
      break;
    case Part::Text:
      e.text = r.Text(kMaxText);
      break;
    case Part::Amount:
      e.amount = r.Double();
      break;
    case Part::Integer:
      e.integer = r.Signed();
      break;
    case Part::Request: {
      const uint64_t request = r.Varint();
      if (request > UINT32_MAX) Damaged("a games-service reply names no request");
      e.request = static_cast<uint32_t>(request);
      break;
    }
  }
}

void ReadEvents(ByteReader& r, size_t remaining, Recording& rec) {
  const size_t n = Count(r, remaining, "events");
  rec.events.reserve(n);
  std::vector<uint32_t> lastBits(rec.controls.size(), 0);
  uint64_t frame = 0;
  for (size_t i = 0; i < n; ++i) {
    // A fresh Event each time, so the fields its kind does not carry keep their defaults.
    Event e;
    frame += r.Varint();
    // Equality is allowed, because e.frame counts the frames played before the event: with 3
    // frames, 3 means after the last one. The frames must have been read by now.
    if (frame > rec.frames.size())
      Damaged("an event comes after frame " + std::to_string(frame) + " of " +
              std::to_string(rec.frames.size()));
    e.frame = static_cast<uint32_t>(frame);
    const uint8_t kind = r.Byte();
    // The kinds run without gaps from Slider (1) to GamesResult, so two comparisons are enough. A
    // kind added after GamesResult has to move the upper bound.
    if (kind < static_cast<uint8_t>(EventKind::Slider) ||
        kind > static_cast<uint8_t>(EventKind::GamesResult))
      Damaged("event " + std::to_string(i + 1) + " is of no known kind (" + std::to_string(kind) +
              ")");
    e.kind = static_cast<EventKind>(kind);
    for (Part part : PartsOf(e.kind)) ReadPart(r, rec, e, part, lastBits);
    rec.events.push_back(std::move(e));
  }
}

// ---- the lists of the start state: a count, then each element

template <class T>
void WriteList(ByteWriter& w, const std::vector<T>& list, void (*writeOne)(ByteWriter&, const T&)) {
  w.Varint(list.size());
  for (const T& element : list) writeOne(w, element);
}

// Appends to the list, which must therefore start empty, as it does in Decode's new Recording. The
// count is read once, in the loop's initialiser.
template <class T>
void ReadList(ByteReader& r, size_t remaining, const char* what, std::vector<T>& list,
              T (*readOne)(ByteReader&)) {
  for (size_t i = 0, n = Count(r, remaining, what); i < n; ++i) list.push_back(readOne(r));
}

// isFloat goes first because it tells the reader which of the two numbers follows. The other one
// is not written and comes back as its default, 0.
void WriteStoredValue(ByteWriter& w, const StoredValue& v) {
  w.Text(v.key);
  w.Byte(v.isFloat);
  if (v.isFloat)
    w.Float(v.floatValue);
  else
    w.Signed(v.intValue);
}

StoredValue ReadStoredValue(ByteReader& r) {
  StoredValue v;
  v.key = r.Text(kMaxText);
  v.isFloat = Flag(r);
  if (v.isFloat) {
    v.floatValue = r.Float();
  } else {
    const int64_t value = r.Signed();
    // The file holds a 64-bit signed number but intValue is an int, so the range is checked before
    // narrowing.
    if (value < INT32_MIN || value > INT32_MAX)
      Damaged("stored \"" + v.key + "\" runs past 32 bits");
    v.intValue = static_cast<int>(value);
  }
  return v;
}

void WriteKeptField(ByteWriter& w, const KeptField& f) {
  w.Text(f.type);
  w.Text(f.field);
  w.Text(f.value);
}

KeptField ReadKeptField(ByteReader& r) {
  KeptField f;
  f.type = r.Text(kMaxText);
  f.field = r.Text(kMaxText);
  f.value = r.Text(kMaxText);
  return f;
}

void WriteControl(ByteWriter& w, const ControlRef& c) {
  w.Byte(static_cast<uint8_t>(c.kind));
  w.Text(c.path);
  w.Varint(c.occurrence);
}

ControlRef ReadControl(ByteReader& r) {
  ControlRef c;
  const uint8_t kind = r.Byte();
  // Checked before the cast, so that c.kind cannot hold a number above Back. ControlIndex later
  // compares this kind with the one each input needs.
  if (kind > static_cast<uint8_t>(PlayerInput::Kind::Back)) Damaged("a control of no known kind");
  c.kind = static_cast<PlayerInput::Kind>(kind);
  c.path = r.Text(kMaxText);
  const uint64_t occurrence = r.Varint();
  if (occurrence > UINT32_MAX) Damaged("a control's place runs past 32 bits");
  c.occurrence = static_cast<uint32_t>(occurrence);
  return c;
}

// ---- the body

std::vector<uint8_t> WriteBody(const Recording& rec) {
  // ReadBody takes these fields in the same order, and some rely on earlier ones: events need the
  // controls and the frames, and the number of checkpoints follows from the number of frames.
  ByteWriter w;
  w.Fixed64(rec.contentHash);
  w.Byte(static_cast<uint8_t>(rec.platform));
  w.Signed(rec.score);
  w.Byte(rec.reported);
  w.Fixed32(rec.seed);
  w.Varint(rec.draws);
  w.Double(rec.clock.time);
  w.Varint(static_cast<uint64_t>(rec.clock.frameCount));
  w.Float(rec.clock.accumulator);
  w.Byte(rec.signedIn);
  WriteList(w, rec.store, WriteStoredValue);
  WriteList(w, rec.kept, WriteKeptField);
  WriteList(w, rec.controls, WriteControl);
  WriteFrames(w, rec.frames);
  WriteEvents(w, rec);
  w.Varint(rec.checkpoints.size());
  for (uint32_t c : rec.checkpoints) w.Fixed32(c);
  return w.Take();
}

// After every kCheckpointFrames-th frame but the last (a run can end in the middle of it).
size_t ExpectedCheckpoints(size_t frames) {
  // 50 frames give 49 / 50 = 0 checkpoints, 51 give 1, 100 still 1 and 101 give 2. Zero is handled
  // apart because 0 - 1 would wrap to the largest size_t.
  return frames == 0 ? 0 : (frames - 1) / kCheckpointFrames;
}

void ReadBody(std::span<const uint8_t> body, Recording& rec) {
  ByteReader r(body);
  // Computed anew at each call, so each count is held against what is left at that point and not
  // against the whole body.
  auto left = [&] { return body.size() - r.offset(); };
  rec.contentHash = r.Fixed64();
  const uint8_t platform = r.Byte();
  if (platform > static_cast<uint8_t>(PlatformKind::Other)) Damaged("no known platform");
  rec.platform = static_cast<PlatformKind>(platform);
  const int64_t score = r.Signed();
  if (score < INT32_MIN || score > INT32_MAX) Damaged("the score runs past 32 bits");
  rec.score = static_cast<int32_t>(score);
  rec.reported = Flag(r);
  rec.seed = r.Fixed32();
  rec.draws = r.Varint();
  rec.clock.time = r.Double();
  const uint64_t frameCount = r.Varint();
  if (frameCount > static_cast<uint64_t>(INT64_MAX)) Damaged("the frame count runs past 63 bits");
  rec.clock.frameCount = static_cast<long long>(frameCount);
  rec.clock.accumulator = r.Float();
  // NaN and infinity are refused for both numbers: the time by isfinite, the accumulator by the
  // negated range, which NaN fails. The accumulator must also be less than one fixed step.
  if (!std::isfinite(rec.clock.time) || rec.clock.time < 0 ||
      !(rec.clock.accumulator >= 0 && rec.clock.accumulator < Engine::kFixedStep))
    Damaged("the engine's clock at the start is no clock a game has");
  rec.signedIn = Flag(r);
  ReadList(r, left(), "stored values", rec.store, ReadStoredValue);
  ReadList(r, left(), "kept fields", rec.kept, ReadKeptField);
  ReadList(r, left(), "controls", rec.controls, ReadControl);
  ReadFrames(r, left(), rec.frames);
  ReadEvents(r, left(), rec);
  const size_t checkpoints = Count(r, left(), "checksums");
  if (checkpoints != ExpectedCheckpoints(rec.frames.size()))
    Damaged(std::to_string(checkpoints) + " checksums for " + std::to_string(rec.frames.size()) +
            " frames");
  for (size_t i = 0; i < checkpoints; ++i) rec.checkpoints.push_back(r.Fixed32());
  // A body that parses but leaves bytes over does not fit this layout, so it is refused as a
  // whole.
  if (!r.AtEnd()) Damaged("bytes follow the end of the recording");
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& body) {
  // compressBound gives the worst case for this length. compress2 then overwrites `size` with the
  // real length, to which the buffer is cut below.
  uLongf size = compressBound(body.size());
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, body.data(), body.size(), Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("zlib could not compress a recording");
  out.resize(size);
  return out;
}

// Inflates at most `limit` bytes; more is a recording over the limit, not a bigger buffer.
std::vector<uint8_t> Inflate(std::span<const uint8_t> data, size_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw std::runtime_error("zlib could not start inflating");
  std::vector<uint8_t> out;
  std::vector<uint8_t> chunk(64 << 10);
  // zlib declares next_in without const, but inflate only reads from it.
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&z, Z_NO_FLUSH);
    // All the input is supplied at once, so when inflate can make no more progress before the
    // stream's end it returns Z_BUF_ERROR, which here means missing input. The zlib state is
    // released by hand before each throw.
    if (status != Z_OK && status != Z_STREAM_END) {
      inflateEnd(&z);
      Damaged(status == Z_BUF_ERROR ? "the compressed body is cut short"
                                    : "the compressed body is bent (zlib: " +
                                          std::string(z.msg ? z.msg : "no message") + ")");
    }
    out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
    // Checked after each chunk, so the output passes the limit by at most one chunk of 64 KiB
    // before the loop stops.
    if (out.size() > limit) {
      inflateEnd(&z);
      throw RecordingError(Refusal::OverLimit,
                           "the body inflates past " + std::to_string(limit) + " bytes");
    }
  }
  // inflate stops at the end of its stream and leaves whatever follows uncounted in avail_in.
  const bool trailing = z.avail_in != 0;
  inflateEnd(&z);
  if (trailing) Damaged("bytes follow the compressed body");
  return out;
}

}  // namespace

const char* RefusalName(Refusal refusal) {
  switch (refusal) {
    case Refusal::AnotherScore:
      return "another score";
    case Refusal::Diverged:
      return "diverged";
    case Refusal::UnknownContent:
      return "unknown content";
    case Refusal::OverLimit:
      return "over a limit";
    case Refusal::Damaged:
      return "damaged";
    case Refusal::UnsupportedVersion:
      return "unsupported version";
  }
  return "refused";
}

float FrameLengthOfMicroseconds(uint32_t microseconds) {
  // Divides in double and rounds to float once. ReadFrames and the test in WholeMicroseconds both
  // use this function, so a length written as microseconds comes back as the same float.
  return static_cast<float>(static_cast<double>(microseconds) / 1e6);
}

std::optional<uint32_t> WholeMicroseconds(float frameLength) {
  // 4000 s is 4000000000 microseconds, which still fits 32 bits. NaN fails the test as well and
  // has no whole value.
  if (!(frameLength >= 0 && frameLength <= 4000)) return std::nullopt;
  const auto us = static_cast<uint32_t>(std::llround(static_cast<double>(frameLength) * 1e6));
  // Accepts a length only if converting back gives it again. 0.016667f passes as 16667; 1/60 s
  // also rounds to 16667 but comes back as 0.016667, so WriteFrames stores its float bits.
  if (FrameLengthOfMicroseconds(us) != frameLength) return std::nullopt;
  return us;
}

float RoundToMicroseconds(float frameLength) {
  // Lengths that cannot be converted, NaN among them, are returned unchanged. Others move to the
  // nearest microsecond, so 1/60 s becomes 0.016667, which WholeMicroseconds accepts.
  if (!(frameLength >= 0 && frameLength <= 4000)) return frameLength;
  return FrameLengthOfMicroseconds(
      static_cast<uint32_t>(std::llround(static_cast<double>(frameLength) * 1e6)));
}

std::vector<uint8_t> Encode(const Recording& rec) {
  ByteWriter w;
  for (char c : kMagic) w.Byte(static_cast<uint8_t>(c));
  w.Byte(static_cast<uint8_t>(rec.versions.format));
  w.Byte(static_cast<uint8_t>(rec.versions.format >> 8));
  w.Fixed32(rec.versions.engine);
  w.Fixed32(rec.versions.rules);
  std::vector<uint8_t> file = w.Take();
  std::vector<uint8_t> body = Deflate(WriteBody(rec));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

Versions PeekVersions(std::span<const uint8_t> file) {
  // The length is tested first, so neither memcmp nor the reads below can run past a short file.
  if (file.size() < kPreambleBytes || std::memcmp(file.data(), kMagic, 4) != 0)
    Damaged("not a recording (it does not start with TWRC)");
  ByteReader r(file.subspan(4));
  Versions v;
  v.format = static_cast<uint16_t>(r.Byte() | r.Byte() << 8);
  v.engine = r.Fixed32();
  v.rules = r.Fixed32();
  return v;
}

Recording Decode(std::span<const uint8_t> file, const SizeLimits& limits) {
  if (file.size() > limits.maxFileBytes)
    throw RecordingError(Refusal::OverLimit, "the file has " + std::to_string(file.size()) +
                                                 " bytes, more than " +
                                                 std::to_string(limits.maxFileBytes));
  Recording rec;
  rec.versions = PeekVersions(file);
  // A default Versions holds this build's own constants.
  const Versions ours;
  // Settled before the body is touched, since ReadBody knows only this build's layout.
  if (rec.versions != ours)
    throw RecordingError(Refusal::UnsupportedVersion,
                         "made by format " + std::to_string(rec.versions.format) + ", engine " +
                             std::to_string(rec.versions.engine) + ", rules " +
                             std::to_string(rec.versions.rules) + "; this build replays format " +
                             std::to_string(ours.format) + ", engine " +
                             std::to_string(ours.engine) + ", rules " + std::to_string(ours.rules));
  // PeekVersions has already refused files shorter than the preamble, so the subspan starts within
  // the file.
  const std::vector<uint8_t> body = Inflate(file.subspan(kPreambleBytes), limits.maxBodyBytes);
  // Running out of bytes is reported as Damaged too, so callers need not know TruncatedData. A
  // RecordingError from ReadBody passes through unchanged.
  try {
    ReadBody(body, rec);
  } catch (const TruncatedData& e) {
    Damaged(e.what());
  }
  return rec;
}

}  // namespace tw::replay
