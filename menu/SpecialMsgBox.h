#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Delegate.h"
#include "jy/core/String.h"
#include "menu/GUIMsgBox.h"

// A standard box with link-style option buttons beside its buttons: a web
// page the player may read before choosing (the legal terms), or one option
// per account the player may pick. Pressing a link runs its callback with the
// link's value; the callback says whether the box closes. Channel 1, option
// flags 4.
class cSpecialMsgBoxInstance : public cGUIDefaultMsgBoxInstance {
 public:
  static constexpr std::uint32_t kDefaultFlags = 4;
  static constexpr std::int32_t kMaxLinks = 8;
  // True: the box closes (with the link's id as its result when that is a
  // result at all, else without a choice).
  using LinkCallback = Jy::Delegate<bool(cSpecialMsgBoxInstance*, std::int32_t)>;

  struct sLink {
    std::int32_t id = -1;
    Jy::String textKey;
    std::int32_t value = 0;
    LinkCallback callback;
  };

  cSpecialMsgBoxInstance();

  // Appends a link; beyond kMaxLinks it is not added (false).
  bool AddLink(std::int32_t id, const Jy::PureString& textKey, const LinkCallback& callback,
               std::int32_t value = 0);
  std::int32_t GetLinkCount() const { return mLinks.count; }
  // The link at an index; an index outside is the fatal stop.
  const sLink& GetLink(std::int32_t index) const;

  // The player pressed the link at an index; true when the box closed
  // because of it. An index outside does nothing.
  bool PressLink(std::int32_t index);

 protected:
  ~cSpecialMsgBoxInstance() override = default;

 private:
  Jy::DynamicArray<sLink> mLinks;
};
