#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "jy/core/String.h"

// What a menu opens a book with ("NavToBookScreen"): a general book of the
// menus' graphics (the screen "BookScreen") or, with TableGuide, the rule
// sheet of the running table (the screen "TableGuide"), whose page prefix
// then names the table: "%n_RULES" on table "abc" reads ABC_RULES.
//
//   { Class = cParamOwnerMenuEventHandler  Event = 0  Target = cMenuScreen  Function = NavToBookScreen
//     Param = { Class = cBookScreenOpenParams  Prefix = "HTP_GENERAL"  Title = "HOWTOPLAY" } }
class cBookScreenOpenParams {
  RTI_DECLARE_ROOT_CLASS(cBookScreenOpenParams)

 public:
  static constexpr std::int32_t kTextCapacity = 32;

  cBookScreenOpenParams() = default;
  virtual ~cBookScreenOpenParams() = default;

  // Longer texts keep their first 32 bytes that end on a character
  // boundary, so no character is cut in two.
  void SetPrefix(const Jy::PureString& prefix);
  void SetTitle(const Jy::PureString& title);
  Jy::PureString GetPrefix() const { return mPrefix.view(); }
  Jy::PureString GetTitle() const { return mTitle.view(); }

  bool mTableGuide = false;
  signed char mHAlign = 4;
  signed char mVAlign = 1;

 private:
  Jy::EmbeddedString<kTextCapacity> mPrefix;
  Jy::EmbeddedString<kTextCapacity> mTitle;
};
