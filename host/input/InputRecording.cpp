/*
 * Reads and writes the per-frame input text. parse cuts each line into fields with Split, checks
 * every field with Number, Word, Integer, Button and Extras, and fills entries_ in strictly rising
 * frame order, plus an optional seed; any failure clears both and names the line. at finds the
 * sample in force by binary search. record appends only samples that differ from what at gives.
 * text writes the entries back in the format-2 form that parse reads, so text, parse and at agree
 * on every sample.
 */
#include "host/input/InputRecording.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace Host {

namespace {

// Fields of a frame line in the two formats.
constexpr std::size_t kFieldsFormat1 = 8;
// Format 2 adds three things to format 1's eight fields: the gamepad word, the four axes and the
// key word.
constexpr std::size_t kFields = 14;
// The fields the extras may add: every touch, the pointer and the wheel.
constexpr std::size_t kExtraFields = 4 * InputSample::kMaxTouches + 3 + 2;

// A '\n' is never a separator, since lines are cut at it before splitting; skipping '\r' lets CRLF
// files split the same way.
bool Space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The fields of one line, at most `max`; false past it.
bool Split(const char* begin, const char* end, std::vector<std::pair<const char*, const char*>>& fields,
           std::size_t max) {
  fields.clear();
  const char* p = begin;
  while (p < end) {
    while (p < end && Space(*p)) ++p;
    if (p == end) break;
    const char* start = p;
    while (p < end && !Space(*p)) ++p;
    // The check runs only when one more field begins, so exactly max fields pass and blanks
    // trailing after them do not count; a field is never empty, as each starts at a non-blank
    // character.
    if (fields.size() == max) return false;
    fields.emplace_back(start, p);
  }
  return true;
}

bool Number(const std::pair<const char*, const char*>& field, float low, float high, float& out) {
  // from_chars accepts no leading '+' or blanks, and the whole field must be used, so "0.5x"
  // fails; "inf" and "nan" parse but fail isfinite; both ends of the range are allowed.
  const auto [ptr, ec] = std::from_chars(field.first, field.second, out);
  return ec == std::errc() && ptr == field.second && std::isfinite(out) && out >= low && out <= high;
}

bool Word(const std::pair<const char*, const char*>& field, std::uint32_t& out) {
  // At most 8 hexadecimal digits fit in 32 bits; no sign or "0x" prefix is read, so "0x1" stops at
  // the 'x' and fails.
  if (field.second - field.first > 8) return false;
  const auto [ptr, ec] = std::from_chars(field.first, field.second, out, 16);
  return ec == std::errc() && ptr == field.second;
}

bool Integer(const std::pair<const char*, const char*>& field, std::int64_t low, std::int64_t high,
             std::int32_t& out) {
  // The value is read into 64 bits so that one just past the 32-bit range fails the range test
  // instead of wrapping; a value past 64 bits fails with an error code.
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(field.first, field.second, value);
  if (ec != std::errc() || ptr != field.second || value < low || value > high) return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

bool Tag(const std::pair<const char*, const char*>& field, char tag) {
  return field.second - field.first == 1 && *field.first == tag;
}

// The extras from fields[first] on; null, or what is wrong.
const char* Extras(const std::vector<std::pair<const char*, const char*>>& fields, std::size_t first,
                   InputSample& s) {
  // "W 0" is allowed and leaves s.wheel at 0, so a repeat is caught by this flag rather than by
  // the value; the pointer uses s.pointer itself.
  bool wheel = false;
  for (std::size_t i = first; i < fields.size();) {
    // This counts the fields after the tag: a trailing "T 3 0.5" leaves 2, fewer than the id and
    // two places a touch needs.
    const std::size_t left = fields.size() - i - 1;
    if (Tag(fields[i], 'T')) {
      if (left < 3) return "a touch has an id and two places";
      if (s.touchCount == InputSample::kMaxTouches) return "more than 10 touches";
      InputSample::Touch& t = s.touches[static_cast<std::size_t>(s.touchCount)];
      if (!Integer(fields[i + 1], 0, 2147483647, t.id))
        return "a touch id is not a whole number from 0 to 2147483647";
      // The new id is compared with the touches already read on this line, before the count grows,
      // so its own slot is never compared with itself.
      for (std::int32_t k = 0; k < s.touchCount; ++k) {
        if (s.touches[static_cast<std::size_t>(k)].id == t.id) return "a touch id is given twice";
      }
      if (!Number(fields[i + 2], 0.0f, 1.0f, t.x) || !Number(fields[i + 3], 0.0f, 1.0f, t.y))
        return "a place is not a number from 0 to 1";
      ++s.touchCount;
      i += 4;
    } else if (Tag(fields[i], 'P')) {
      if (left < 2) return "the pointer has two places";
      if (s.pointer) return "the pointer is given twice";
      if (!Number(fields[i + 1], 0.0f, 1.0f, s.pointerX) || !Number(fields[i + 2], 0.0f, 1.0f, s.pointerY))
        return "a place is not a number from 0 to 1";
      s.pointer = true;
      i += 3;
    } else if (Tag(fields[i], 'W')) {
      if (left < 1) return "the wheel has a count";
      if (wheel) return "the wheel is given twice";
      if (!Integer(fields[i + 1], -InputSample::kMaxWheel, InputSample::kMaxWheel, s.wheel))
        return "the wheel's count is not a whole number from -64 to 64";
      wheel = true;
      i += 2;
    } else {
      return "an extra field is not T, P or W";
    }
  }
  return nullptr;
}

bool Keyword(const std::pair<const char*, const char*>& field, std::string_view word) {
  return std::string_view(field.first, static_cast<std::size_t>(field.second - field.first)) == word;
}

// Only a single '0' or '1' is read; "true" and "01" both fail.
bool Button(const std::pair<const char*, const char*>& field, bool& out) {
  if (field.second - field.first != 1 || (*field.first != '0' && *field.first != '1')) return false;
  out = *field.first == '1';
  return true;
}

}  // namespace

bool InputRecording::parse(const char* text, std::size_t size, std::string& error) {
  // Both are cleared first, so a reused recording keeps nothing from its last text.
  entries_.clear();
  seed_.reset();
  const char* p = text;
  const char* const end = text + size;
  std::size_t line = 0;
  std::vector<std::pair<const char*, const char*>> fields;
  std::size_t fieldCount = kFields;
  // Every error goes through here, so a failed parse leaves no entries and no seed, never a
  // partial recording.
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(line) + ": " + what;
    entries_.clear();
    seed_.reset();
    return false;
  };
  while (p < end) {
    ++line;
    const char* lineEnd = std::find(p, end, '\n');
    const char* next = lineEnd < end ? lineEnd + 1 : end;
    // The length leaves out the '\n' and is checked before the header test, so an overlong first
    // line fails as too long.
    if (static_cast<std::size_t>(lineEnd - p) > kMaxLineLength) return fail("the line is too long");
    if (line == 1) {
      std::string first(p, lineEnd);
      // This lets the header of a CRLF file still match.
      if (!first.empty() && first.back() == '\r') first.pop_back();
      if (first == kHeader) {
        fieldCount = kFields;
      } else if (first == kHeaderFormat1) {
        fieldCount = kFieldsFormat1;
      } else {
        return fail("not a recording (the first line is not \"pinball-input 2\" or \"pinball-input 1\")");
      }
      p = next;
      continue;
    }
    const char* first = p;
    while (first < lineEnd && Space(*first)) ++first;
    // A '#' after leading blanks makes the line a comment; a '#' in a later field is just a bad
    // field.
    const bool comment = first < lineEnd && *first == '#';
    // A format-1 line may have at most 8 fields, so a format-1 file carrying gamepad fields fails
    // here as too many.
    const std::size_t most = fieldCount == kFields ? kFields + kExtraFields : kFieldsFormat1;
    if (!comment && !Split(p, lineEnd, fields, most))
      return fail(fieldCount == kFields ? "more fields than 14 and the extras" : "more than 8 fields");
    p = next;
    // A blank or all-blank line yields no fields and is skipped like a comment.
    if (comment || fields.empty()) continue;
    // Only format 2 knows the seed line; in a format-1 file "seed 5" fails as a frame line with 2
    // fields.
    if (fieldCount == kFields && Keyword(fields[0], "seed")) {
      if (fields.size() != 2) return fail("a seed line is \"seed N\"");
      if (seed_) return fail("the seed is given twice");
      if (!entries_.empty()) return fail("the seed comes before the first frame line");
      std::uint32_t value = 0;
      // The seed is parsed straight into 32 bits, so "4294967296" fails with an out-of-range
      // error.
      const auto [end2, ec2] = std::from_chars(fields[1].first, fields[1].second, value);
      if (ec2 != std::errc() || end2 != fields[1].second)
        return fail("the seed is not a whole number from 0 to 4294967295");
      seed_ = value;
      continue;
    }
    // A format-2 line needs at least 14 fields, and the rest are extras; a format-1 line needs
    // exactly 8.
    if (fieldCount == kFields ? fields.size() < kFields : fields.size() != fieldCount)
      return fail("a frame line has " + std::to_string(fields.size()) +
                  (fields.size() == 1 ? " field" : " fields") +
                  (fieldCount == kFields ? "; it needs 14, then any extras" : "; it needs 8"));
    Entry entry;
    // The frame is read into 64 bits and then bounded, so 4294967296 parses but fails against
    // kMaxFrame.
    const auto [ptr, ec] = std::from_chars(fields[0].first, fields[0].second, entry.frame);
    if (ec != std::errc() || ptr != fields[0].second || entry.frame > kMaxFrame)
      return fail("the frame number is not a whole number from 0 to 4294967295");
    // Equal frames fail too; strictly rising frames keep entries_ sorted for the binary search in
    // at.
    if (!entries_.empty() && entry.frame <= entries_.back().frame)
      return fail("the frame numbers do not rise");
    InputSample& s = entry.sample;
    if (!Number(fields[1], 0.0f, 1.0f, s.leftFlipper) || !Number(fields[2], 0.0f, 1.0f, s.rightFlipper) ||
        !Number(fields[3], 0.0f, 1.0f, s.launch))
      return fail("a pressure is not a number from 0 to 1");
    if (!Number(fields[4], -1.0f, 1.0f, s.nudgeX) || !Number(fields[5], -1.0f, 1.0f, s.nudgeY))
      return fail("a nudge is not a number from -1 to 1");
    if (!Button(fields[6], s.start) || !Button(fields[7], s.view)) return fail("a button is not 0 or 1");
    // A format-1 sample keeps zero buttons, axes and keys, and no touches, pointer or wheel.
    if (fieldCount == kFields) {
      if (!Word(fields[8], s.buttons) || !Word(fields[13], s.keys))
        return fail("a gamepad word is not hexadecimal of up to 8 digits");
      for (std::size_t axis = 0; axis < s.axes.size(); ++axis) {
        if (!Number(fields[9 + axis], -1.0f, 1.0f, s.axes[axis]))
          return fail("an axis is not a number from -1 to 1");
      }
      if (const char* wrong = Extras(fields, kFields, s)) return fail(wrong);
    }
    // The count is checked before the push, so no more than kMaxEntries entries are ever kept.
    if (entries_.size() == kMaxEntries) return fail("more frame lines than a recording may hold");
    entries_.push_back(entry);
  }
  // line stays 0 only when size is 0; a text holding just the header parses as a recording with no
  // entries.
  if (line == 0) return fail("not a recording (the file is empty)");
  error.clear();
  return true;
}

InputSample InputRecording::at(std::uint64_t frame) const {
  // upper_bound finds the first entry after the frame, so the one before it is the last at or
  // before it. With entries at 10 and 20, at(15) gives entry 10, at(20) gives entry 20 and at(5)
  // gives a sample at rest.
  const auto after = std::upper_bound(entries_.begin(), entries_.end(), frame,
                                      [](std::uint64_t f, const Entry& e) { return f < e.frame; });
  if (after == entries_.begin()) return InputSample();
  const Entry& entry = *std::prev(after);
  InputSample sample = entry.sample;
  // Notches are events of their frame, not a state that holds.
  if (entry.frame != frame) sample.wheel = 0;
  return sample;
}

bool InputRecording::record(std::uint64_t frame, const InputSample& sample) {
  // A frame equal to the last noted one fails as well, even when its sample matches.
  if (frame > kMaxFrame || (!entries_.empty() && frame <= entries_.back().frame)) return false;
  // The sample is compared with what at gives, so unchanged input adds nothing, and a rest sample
  // before the first entry is never stored; because at zeroes the wheel away from its own frame, a
  // sample with notches always differs and is kept.
  if (at(frame) == sample) return true;
  // A changed sample is refused once kMaxEntries entries are held.
  if (entries_.size() == kMaxEntries) return false;
  entries_.push_back(Entry{frame, sample});
  return true;
}

std::string InputRecording::text() const {
  // The format-2 header is always written, so a format-1 recording comes back as format 2 with
  // zero gamepad fields.
  std::string out =
      std::string(kHeader) +
      "\n# frame left right launch nudge-x nudge-y start view buttons axis0 axis1 axis2 axis3 keys\n";
  if (seed_) out += "seed " + std::to_string(*seed_) + "\n";
  // kMaxLineLength bytes hold the 14 fields at their widest, and also each extra piece, which is
  // written on its own.
  char line[kMaxLineLength];
  for (const Entry& e : entries_) {
    const InputSample& s = e.sample;
    // %.9g gives back every float bit for bit.
    std::snprintf(line, sizeof line, "%llu %.9g %.9g %.9g %.9g %.9g %d %d %x %.9g %.9g %.9g %.9g %x\n",
                  static_cast<unsigned long long>(e.frame), static_cast<double>(s.leftFlipper),
                  static_cast<double>(s.rightFlipper), static_cast<double>(s.launch),
                  static_cast<double>(s.nudgeX), static_cast<double>(s.nudgeY), s.start ? 1 : 0,
                  s.view ? 1 : 0, static_cast<unsigned>(s.buttons), static_cast<double>(s.axes[0]),
                  static_cast<double>(s.axes[1]), static_cast<double>(s.axes[2]),
                  static_cast<double>(s.axes[3]), static_cast<unsigned>(s.keys));
    out += line;
    // This drops the '\n' at the end of the format, so the extras join the same line; it is added
    // again after them.
    out.pop_back();
    // The extras only when there are any: older recordings write back alike.
    for (std::int32_t k = 0; k < s.touchCount && k < InputSample::kMaxTouches; ++k) {
      const InputSample::Touch& t = s.touches[static_cast<std::size_t>(k)];
      std::snprintf(line, sizeof line, " T %d %.9g %.9g", t.id, static_cast<double>(t.x),
                    static_cast<double>(t.y));
      out += line;
    }
    if (s.pointer) {
      std::snprintf(line, sizeof line, " P %.9g %.9g", static_cast<double>(s.pointerX),
                    static_cast<double>(s.pointerY));
      out += line;
    }
    // The wheel is written only on its own frame, since at reads it as zero everywhere else.
    if (s.wheel != 0) {
      std::snprintf(line, sizeof line, " W %d", s.wheel);
      out += line;
    }
    out += '\n';
  }
  return out;
}

}  // namespace Host
