#include "host/input/InputRecording.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace Host {

namespace {

// Fields of a frame line in the two formats.
constexpr std::size_t kFieldsFormat1 = 8;
constexpr std::size_t kFields = 14;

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
    if (fields.size() == max) return false;
    fields.emplace_back(start, p);
  }
  return true;
}

bool Number(const std::pair<const char*, const char*>& field, float low, float high, float& out) {
  const auto [ptr, ec] = std::from_chars(field.first, field.second, out);
  return ec == std::errc() && ptr == field.second && std::isfinite(out) && out >= low && out <= high;
}

bool Word(const std::pair<const char*, const char*>& field, std::uint32_t& out) {
  if (field.second - field.first > 8) return false;
  const auto [ptr, ec] = std::from_chars(field.first, field.second, out, 16);
  return ec == std::errc() && ptr == field.second;
}

bool Button(const std::pair<const char*, const char*>& field, bool& out) {
  if (field.second - field.first != 1 || (*field.first != '0' && *field.first != '1')) return false;
  out = *field.first == '1';
  return true;
}

}  // namespace

bool InputRecording::parse(const char* text, std::size_t size, std::string& error) {
  entries_.clear();
  const char* p = text;
  const char* const end = text + size;
  std::size_t line = 0;
  std::vector<std::pair<const char*, const char*>> fields;
  std::size_t fieldCount = kFields;
  auto fail = [&](const char* what) {
    error = "line " + std::to_string(line) + ": " + what;
    entries_.clear();
    return false;
  };
  while (p < end) {
    ++line;
    const char* lineEnd = std::find(p, end, '\n');
    const char* next = lineEnd < end ? lineEnd + 1 : end;
    if (static_cast<std::size_t>(lineEnd - p) > kMaxLineLength) return fail("the line is too long");
    if (line == 1) {
      std::string first(p, lineEnd);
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
    const bool comment = first < lineEnd && *first == '#';
    if (!comment && !Split(p, lineEnd, fields, fieldCount))
      return fail(fieldCount == kFields ? "more than 14 fields" : "more than 8 fields");
    p = next;
    if (comment || fields.empty()) continue;
    if (fields.size() != fieldCount)
      return fail(fieldCount == kFields ? "a frame line has 14 fields" : "a frame line has 8 fields");
    Entry entry;
    const auto [ptr, ec] = std::from_chars(fields[0].first, fields[0].second, entry.frame);
    if (ec != std::errc() || ptr != fields[0].second || entry.frame > kMaxFrame)
      return fail("the frame number is not a whole number from 0 to 4294967295");
    if (!entries_.empty() && entry.frame <= entries_.back().frame)
      return fail("the frame numbers do not rise");
    InputSample& s = entry.sample;
    if (!Number(fields[1], 0.0f, 1.0f, s.leftFlipper) || !Number(fields[2], 0.0f, 1.0f, s.rightFlipper) ||
        !Number(fields[3], 0.0f, 1.0f, s.launch))
      return fail("a pressure is not a number from 0 to 1");
    if (!Number(fields[4], -1.0f, 1.0f, s.nudgeX) || !Number(fields[5], -1.0f, 1.0f, s.nudgeY))
      return fail("a nudge is not a number from -1 to 1");
    if (!Button(fields[6], s.start) || !Button(fields[7], s.view)) return fail("a button is not 0 or 1");
    if (fieldCount == kFields) {
      if (!Word(fields[8], s.buttons) || !Word(fields[13], s.keys))
        return fail("a gamepad word is not hexadecimal of up to 8 digits");
      for (std::size_t axis = 0; axis < s.axes.size(); ++axis) {
        if (!Number(fields[9 + axis], -1.0f, 1.0f, s.axes[axis]))
          return fail("an axis is not a number from -1 to 1");
      }
    }
    if (entries_.size() == kMaxEntries) return fail("more frame lines than a recording may hold");
    entries_.push_back(entry);
  }
  if (line == 0) return fail("not a recording (the file is empty)");
  error.clear();
  return true;
}

InputSample InputRecording::at(std::uint64_t frame) const {
  const auto after = std::upper_bound(entries_.begin(), entries_.end(), frame,
                                      [](std::uint64_t f, const Entry& e) { return f < e.frame; });
  return after == entries_.begin() ? InputSample() : std::prev(after)->sample;
}

bool InputRecording::record(std::uint64_t frame, const InputSample& sample) {
  if (frame > kMaxFrame || (!entries_.empty() && frame <= entries_.back().frame)) return false;
  if (at(frame) == sample) return true;
  if (entries_.size() == kMaxEntries) return false;
  entries_.push_back(Entry{frame, sample});
  return true;
}

std::string InputRecording::text() const {
  std::string out =
      std::string(kHeader) +
      "\n# frame left right launch nudge-x nudge-y start view buttons axis0 axis1 axis2 axis3 keys\n";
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
  }
  return out;
}

}  // namespace Host
