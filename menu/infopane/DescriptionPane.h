#pragma once

#include <cstdint>

#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/Ucs2.h"
#include "menu/infopane/InfoPane.h"

// Links the pane's registration into a program that names it only in data.
void EnsureDescriptionPaneLinked();

class cDynamicTextComponent;
class cScrollableTextComponent;

// The info pane with the name and description of the table the player
// looks at, from the table list. With "Scrollable" the text scrolls in the
// pane's content clip area and drives the scroll bar. A grouped table that
// cannot be started shows its package's name and description. With no
// table the last one's texts stay.
class cDescriptionPane : public cInfoPane {
  RTI_DECLARE_CLASS(cDescriptionPane)

 public:
  // Header texts are cut to this many UTF-16 units, never inside a
  // surrogate pair.
  static constexpr std::int32_t kHeaderCapacity = 64;
  static constexpr std::int32_t kDescriptionId = 0;

  void OnInitialize(Jy::LoadRepository& repository) override;
  void OnPostInitialize() override;
  void Activate(std::int32_t mode) override;
  void Deactivate(std::int32_t mode) override { DeActivatePane(static_cast<std::uint32_t>(mode)); }
  void OnPreRender() override;
  void SetupNodes() override;
  void ProcessPane(bool online, std::int32_t contextId, std::int32_t tableIndex) override;
  void Activated() override;
  Jy::PureUcs2 GetHeaderText() const override { return Jy::PureUcs2(mHeader.data, mHeader.length); }

  void UpdateInfo(bool setHeader);
  void SetDescription(const Jy::PureUcs2& text);

  std::int32_t GetTableContextId() const { return mContextId; }
  // The longest prefix of at most `capacity` units that ends on a whole
  // character.
  static std::int32_t CutLength(const Jy::PureUcs2& text, std::int32_t capacity);

  // RTI property "Scrollable".
  bool mScrollable = false;

 private:
  cGUIJYMovieNodeOwner mScrollArea;
  cGUIJYMovieNodeOwner mClipArea;
  cGUIJYMovieNodeOwner mText;
  Jy::Ucs2 mHeader;
  std::int32_t mContextId = -1;
  cDynamicTextComponent* mPlain = nullptr;
  cScrollableTextComponent* mScrolling = nullptr;
};
