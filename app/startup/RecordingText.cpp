/*
 * Scans a recording's text line by line without reading its input lines. namedFrames finds the
 * first valid "# frames N" comment, and foundOnLine quotes the line that a parse error names. Both
 * read numbers with std::from_chars and answer 0 or empty on any bad input instead of failing.
 */
#include "app/startup/RecordingText.h"

#include <charconv>
#include <string_view>
#include <system_error>

namespace RecordingText {

// A matching line with a bad number is skipped and the search goes on. Example: "# frames 12x" is
// passed over, "# frames 12: intro" returns 12, and a trailing "\r" from CRLF text is accepted.
std::uint64_t namedFrames(const std::string& text) {
  static constexpr std::string_view kComment = "# frames ";
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (!line.starts_with(kComment)) continue;
    std::uint64_t frames = 0;
    const char* first = line.data() + kComment.size();
    const char* last = line.data() + line.size();
    const auto [after, ec] = std::from_chars(first, last, frames);
    if (ec != std::errc() || after == first || frames == 0 || frames > kMaxNamedFrames) continue;
    if (after == last || *after == ' ' || *after == ':' || *after == '\r') return frames;
  }
  return 0;
}

std::string foundOnLine(const std::string& text, const std::string& why) {
  static constexpr std::string_view kLine = "line ";
  if (!std::string_view(why).starts_with(kLine)) return "";
  std::uint64_t number = 0;
  const char* first = why.data() + kLine.size();
  const auto [after, ec] = std::from_chars(first, why.data() + why.size(), number);
  if (ec != std::errc() || after == first || number == 0) return "";
  std::size_t start = 0;
  for (std::uint64_t line = 1; line < number; ++line) {
    start = text.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  std::size_t end = text.find('\n', start);
  if (end == std::string::npos) end = text.size();
  std::string found = text.substr(start, end - start);
  // A CRLF line's "\r" is dropped so it is not shown as '?'.
  if (!found.empty() && found.back() == '\r') found.pop_back();
  // A long line is shown by its start; a line of any bytes in printable ones.
  constexpr std::size_t kShown = 80;
  const bool cut = found.size() > kShown;
  if (cut) found.resize(kShown);
  for (char& c : found)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
  return " (it reads \"" + found + (cut ? "...\")" : "\")");
}

}  // namespace RecordingText
