#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "menu/screens/MenuScreen.h"
#include "platformlib/core/Event.h"

// Links the table screens' registrations into a program that names them
// only in data.
void EnsureTableScreenClassesLinked();

// The menu screen of the table chosen in the collection (gActiveTableID):
// its menu list follows the table's record, list 0 for an installed table,
// 1 for an installed one with an update and none (-1, the set goes back)
// for any other. A base table with skins is shown as its selected skin,
// while the skin choice ("%n_SELECT_SKIN" with the base's short name)
// names the base. A change of the table list while the screen is up moves
// to the list of the new state through the change-over.
//
//   TableScreen = { Handler = { Class = cTableScreen  CustomInterface = cTableScreenMenuInterface
//                               MenuSet = { ... } }
//                   Movie = "table_screen.cfg" }
//
// Script functions: "IsSkinnedTable" (text, unused; bool),
// "GetSkinSelectorCaption" (text, unused; UTF-16 text, for options),
// "NavToSkinSelection". Main thread only.
class cTableScreen : public cMenuScreen {
  RTI_DECLARE_CLASS(cTableScreen)

 public:
  static constexpr std::int32_t kKeyCapacity = 64;

  cTableScreen();
  ~cTableScreen() override;

  void Activate(std::int32_t flags) override;
  void StartActivation() override;
  void Deactivate(std::int32_t flags) override;
  void Deactivated() override;
  void TriggerActivationEvent() const override;

  // Reads the table's state again; true when it differs from the one kept
  // (which it then replaces).
  virtual bool CheckTableState();
  // Lays out the menu list of the kept state: at once inside the
  // activation, else after the change-over.
  virtual void OnTableStateChanged();

  // The menu list the table's record asks for: 0 installed, 1 installed
  // with an update, -1 anything else or no record.
  std::int32_t GetTableState() const;
  // The table list changed: acted on only while the screen is fully up.
  void OnTIHDataStampEvent();

  // ---- the menu scripts' functions
  bool IsSkinnedTable(const Jy::PureString& /*unused*/) const { return mSkinned; }
  // The skin choice's text in the current string table.
  Jy::Ucs2 GetSkinSelectorCaption(const Jy::PureString& unused) const;
  void NavToSkinSelection();

  std::int32_t GetContextId() const { return mContextId; }
  std::int32_t GetStateNumber() const { return mStateNumber; }
  Jy::PureString GetSkinSelectKey() const { return mSkinSelectKey.view(); }
  // Nothing ever sets it: always empty.
  Jy::PureString GetSkinSelectTooltipKey() const { return mSkinSelectTooltipKey.view(); }
  bool IsDataStampRegistered() const { return mDataStamp.IsRegistered(); }

 protected:
  // Whether the screen is up and done with its activation.
  bool IsFullyActive() const;
  // Lays out list n: at once inside the activation, else after the
  // change-over.
  void ShowMenu(std::int32_t n);

  std::int32_t mContextId = -1;
  std::int32_t mStateNumber = -1;
  bool mSkinned = false;
  Jy::EmbeddedString<kKeyCapacity> mSkinSelectKey;
  Jy::EmbeddedString<kKeyCapacity> mSkinSelectTooltipKey;
  PlatformLib::EventHandler<void()> mDataStamp;
};

// "cTableScreenMenuInterface": the menu interface of a cTableScreen; an
// option naming "cTableScreen" (or "cMenuScreen") as its Target reaches
// the screen.
class cTableScreenMenuInterface : public tGUIMenuInterface<cTableScreen> {
  RTI_DECLARE_CLASS(cTableScreenMenuInterface)

 public:
  cTableScreenMenuInterface() = default;
};
