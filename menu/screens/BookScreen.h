#pragma once

#include <cstdint>
#include <vector>

#include "jy/core/String.h"

class StringTable;

// The book a book screen shows: pages in reading order, grouped in chapters
// that each have a heading and an illustration, all named by string-table
// keys built from the book key:
//
//     HTP_GENERAL_01_HEAD   the first chapter's heading (its illustration
//                           is htp_general_01.jyt)
//     HTP_GENERAL_01_1      its first page, HTP_GENERAL_01_2 the next ...
//     HTP_GENERAL_02_HEAD   the next chapter ...
//
// A missing heading ends the book, a missing page key its chapter. In a
// language written right to left the pages run the other way.
struct BookInfo {
  static constexpr std::int32_t kPrefixCapacity = 128;
  static constexpr std::int32_t kKeyCapacity = 64;

  struct sPage {
    Jy::String headingKey;
    Jy::String textKey;
    Jy::String imageFile;
  };

  Jy::String imagePrefix;
  std::vector<sPage> pages;
  std::int32_t currentPage = -1;
  std::int16_t horizontalAlignment = 0;
  std::int16_t verticalAlignment = 0;
  Jy::String titleKey;

  // Builds the book from the table. Names over their capacity are refused
  // rather than cut (a cut key or path names something else): a prefix or
  // title key that is too long is left empty, and a chapter or page key
  // that would be too long ends the book there.
  void Create(const Jy::PureString& prefix, const Jy::PureString& title, const Jy::PureString& bookKey,
              const StringTable& table, std::int16_t horizontal, std::int16_t vertical, bool leftToRight);

  std::int32_t GetPageCount() const { return static_cast<std::int32_t>(pages.size()); }
};
