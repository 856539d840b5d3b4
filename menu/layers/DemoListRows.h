#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/components/BasicGUIComponent.h"
#include "gui/components/ListBox.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"

// A row of the GUI viewer's list demo: a swatch picked by the data index
// (white, yellow, green in turn) and the row's number, "Row N".
class cDemoListRow : public cBasicGUIComponent {
 public:
  cDemoListRow(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
               const Jy::PureString& path, std::int32_t slot);

  void SetupNodes() override;
  void Activate() override { SetFlags(kFlagActive); }
  void Deactivate() override { ClearFlags(kFlagActive); }
  void Deactivated() override { ClearFlags(kFlagActive); }
  // An index outside the data empties the row.
  void Show(std::int32_t index, bool inData);
  // Fades the row at the clip area's edges.
  void Clip(const cGUIJYMovieNodeOwner& clip) const { mOwner.SetWorldBorder(clip, 0); }

 private:
  static constexpr int kSwatches = 3;
  cGUIJYMovieNodeOwner mSwatch[kSwatches];
  cGUIJYMovieNodeOwner mLabel;
};

// The list demo's data: a fixed number of items shown by the rows "Row0",
// "Row1", … of the list's movie node (the window's rows and one above and
// one below it), each faded at the list's "Clip" area.
class cDemoListRows : public cGUIListBox::cHandlerInterface {
 public:
  // `list` is the list's path in the movie, which holds the rows.
  cDemoListRows(Jy::SharedPointer<cGUIJYMovie> movie, std::string list, std::int32_t items)
      : mMovie(std::move(movie)), mList(std::move(list)), mItems(items) {}

  std::int32_t GetDataSize() const override { return mItems; }
  std::int32_t Initialize(GUI::cGUIComponentGroup* rows, GUI::cGUITouchHandler* touch,
                          cGUIJYMovieNodeOwner* owner) override;
  std::int32_t OnMovieChanged(GUI::cGUIComponentGroup*, GUI::cGUITouchHandler*,
                              cGUIJYMovieNodeOwner*) override {
    return static_cast<std::int32_t>(mRows.size());
  }
  void SetupRow(GUI::cGUIComponentGroup* rows, std::int32_t slot, std::int32_t index,
                bool highlighted) override;
  void PostUpdate() override { Fade(); }
  void SetFocused(GUI::cGUIComponentGroup*, std::int32_t, std::int32_t) override {}
  // The fades follow the rows wherever the list's animation moved them.
  void Fade() const;

 private:
  Jy::SharedPointer<cGUIJYMovie> mMovie;
  std::string mList;
  std::int32_t mItems;
  // Owned by the list's row group.
  std::vector<cDemoListRow*> mRows;
  cGUIJYMovieNodeOwner mClip;
};
