#include "menu/screens/BookScreen.h"

#include <algorithm>
#include <string>

#include "shell/StringTable.h"

namespace {

Jy::String withinCapacity(const Jy::PureString& text, std::int32_t capacity) {
  return text.length <= capacity ? Jy::String(text) : Jy::String();
}

// The chapter key in lower case with ".jyt": the chapter's illustration.
Jy::String imageFileOf(const Jy::PureString& chapterKey) {
  Jy::String file;
  file.format("%n.jyt", chapterKey);
  std::string lower(file.data, static_cast<std::size_t>(file.length));
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return Jy::String(Jy::PureString(lower.data(), static_cast<std::int32_t>(lower.size())));
}

}  // namespace

void BookInfo::Create(const Jy::PureString& prefix, const Jy::PureString& title,
                      const Jy::PureString& bookKey, const StringTable& table, std::int16_t horizontal,
                      std::int16_t vertical, bool leftToRight) {
  pages.clear();
  currentPage = -1;
  imagePrefix = withinCapacity(prefix, kPrefixCapacity);
  titleKey = withinCapacity(title, kKeyCapacity);
  horizontalAlignment = horizontal;
  verticalAlignment = vertical;
  for (std::int32_t chapter = 1;; ++chapter) {
    Jy::String heading;
    heading.format("%n_%n%n_HEAD", bookKey, chapter < 10 ? Jy::PureString("0") : Jy::PureString(""), chapter);
    if (heading.length > kKeyCapacity || table.getIndex(heading) < 0) break;
    const Jy::PureString chapterKey(heading.data, heading.length - 5);
    const Jy::String image = imageFileOf(chapterKey);
    bool fits = true;
    for (std::int32_t page = 1;; ++page) {
      Jy::String key;
      key.format("%n_%n", chapterKey, page);
      if (key.length > kKeyCapacity) {
        fits = false;
        break;
      }
      if (table.getIndex(key) < 0) break;
      pages.push_back(sPage{heading, key, image});
    }
    if (!fits) break;
  }
  if (!leftToRight && pages.size() >= 2) std::reverse(pages.begin(), pages.end());
}
