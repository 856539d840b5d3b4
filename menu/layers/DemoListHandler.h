#pragma once

#include <cstdint>
#include <memory>

#include "jy/core/SharedPointer.h"
#include "menu/layers/BasicGUILayer.h"

class cGUIListBox;
class cGUIScrollBar;
class cScrollableTextComponent;
class cGUIAreaLayoutComponent;
class cSimpleLabelComponent;
class cDemoListRows;
class cDemoOptionDial;
class cDemoListTitle;

// Links the list demo's registration (see EnsureMenuLayerClassesLinked).
void EnsureDemoListHandlerLinked();

// The GUI viewer's list demo (pinball --view-gui gui_demo_list_layers.cfg)
// on the list screen's movie: a list box of kItems rows with its scroll
// bar, a scrolling text, a titled area laid out by a layout container and
// a dial of options. Touch, wheel, keys and pad scroll and turn them.
class cDemoListHandler : public cBasicGUILayerHandler {
  RTI_DECLARE_CLASS(cDemoListHandler)

 public:
  static constexpr std::int32_t kItems = 20;
  static constexpr std::int32_t kTextLines = 30;
  // Component ids.
  static constexpr std::int32_t kListId = 10;
  static constexpr std::int32_t kBarId = 20;
  static constexpr std::int32_t kTextId = 30;
  static constexpr std::int32_t kDialId = 40;
  static constexpr std::int32_t kLayoutId = 50;
  static constexpr std::int32_t kTitleId = 60;

  cDemoListHandler();
  ~cDemoListHandler() override;

  void CreateComponents(GUI::cGUIComponentGroup& group, Jy::SharedPointer<cGUIJYMovie> movie) override;
  void AddTouchableComponents(GUI::cGUIComponentGroup& group, GUI::cGUITouchHandler& touch) override;
  void StartActivation() override;
  void Update(float dt) override;

  // Owned by the layer's component group.
  cGUIListBox* GetList() const { return mList; }
  cGUIScrollBar* GetBar() const { return mBar; }
  cScrollableTextComponent* GetText() const { return mText; }
  cDemoOptionDial* GetDial() const { return mDial; }
  cGUIAreaLayoutComponent* GetLayout() const { return mLayout; }
  const cDemoListTitle* GetTitle() const { return mTitleObject.get(); }

 private:
  Jy::SharedPointer<cDemoListRows> mRows;
  cGUIListBox* mList = nullptr;
  cGUIScrollBar* mBar = nullptr;
  cScrollableTextComponent* mText = nullptr;
  cDemoOptionDial* mDial = nullptr;
  cGUIAreaLayoutComponent* mLayout = nullptr;
  // The layout container holds its children without owning them.
  std::unique_ptr<cDemoListTitle> mTitleObject;
  cSimpleLabelComponent* mTitle = nullptr;
};
