#pragma once

#include <cstdint>

#include "jy/core/Delegate.h"
#include "jy/core/String.h"
#include "menu/GUIMsgBox.h"

// A standard box with one more control beside its buttons: a link (a web
// page the player may read before choosing). Pressing the link runs its
// callback, which says whether the box closes; the legal-terms boxes keep
// theirs open. Channel 1, option flags 4.
class cSpecialMsgBoxInstance : public cGUIDefaultMsgBoxInstance {
 public:
  static constexpr std::uint32_t kDefaultFlags = 4;
  // True: the box closes with the link's id as its result.
  using LinkCallback = Jy::Delegate<bool(cSpecialMsgBoxInstance*)>;

  cSpecialMsgBoxInstance();

  void SetLink(std::int32_t id, const Jy::PureString& textKey, const LinkCallback& callback);
  bool HasLink() const { return mHasLink; }
  std::int32_t GetLinkID() const { return mLinkID; }
  const Jy::String& GetLinkTextKey() const { return mLinkTextKey; }

  // The player pressed the link; true when the box closed because of it.
  bool PressLink();

 protected:
  ~cSpecialMsgBoxInstance() override = default;

 private:
  LinkCallback mLinkCallback;
  Jy::String mLinkTextKey;
  std::int32_t mLinkID = -1;
  bool mHasLink = false;
};
