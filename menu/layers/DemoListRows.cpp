/*
 * Provides the list demo's rows and the data behind them. cDemoListRow binds three swatch nodes
 * and a label, then either shows one swatch with "Row N" or empties itself. cDemoListRows is the
 * list box's handler. Initialize finds the movie's rows by probing "Row0", "Row1", … and SetupRow
 * maps a slot to a data index. Fade refreshes the "Clip" area and then applies its borders to each
 * row.
 */
#include "menu/layers/DemoListRows.h"

#include <string>

#include "gui/components/Labels.h"
#include "gui/movie/GUIJYSurfaceNodes.h"

cDemoListRow::cDemoListRow(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                           const Jy::PureString& path, std::int32_t slot)
    : cBasicGUIComponent(group, movie, path, slot) {}

void cDemoListRow::SetupNodes() {
  // The order matters: index % kSwatches picks the entry, with 0 for White, 1 for Yellow and 2 for
  // Green.
  static constexpr const char* kNames[kSwatches] = {"White", "Yellow", "Green"};
  for (int i = 0; i < kSwatches; ++i) mSwatch[i].Set(mOwner.GetMovie(), mOwner.FindNodeByName(kNames[i]));
  mLabel.Set(mOwner.GetMovie(), mOwner.FindNodeByName("Label"));
}

void cDemoListRow::Show(std::int32_t index, bool inData) {
  for (int i = 0; i < kSwatches; ++i) {
    // Example: index 4 gives 4 % 3 = 1, so only Yellow shows and the label reads "Row 5". Out of
    // data, every swatch hides and the label is empty.
    if (inData && index % kSwatches == i)
      mSwatch[i].Show();
    else
      mSwatch[i].Hide();
  }
  const std::string text = inData ? "Row " + std::to_string(index + 1) : std::string();
  Jy::Ucs2 label;
  label.set(text.c_str(), static_cast<std::int32_t>(text.size()));
  GUI::detail::ShowLabelText(mLabel, Jy::PureUcs2(label.data, label.length));
}

std::int32_t cDemoListRows::Initialize(GUI::cGUIComponentGroup* rows, GUI::cGUITouchHandler*,
                                       cGUIJYMovieNodeOwner* owner) {
  // Without an owner there are no rows, and the list gets zero.
  if (owner == nullptr) return 0;
  // As many rows as the movie has.
  for (std::int32_t slot = 0;; ++slot) {
    const std::string name = "Row" + std::to_string(slot);
    // Stops at the first missing name: if Row0…Row5 exist but Row6 does not, there are six rows,
    // even if Row7 exists.
    if (owner->FindNodeByName(Jy::PureString(name.c_str())) == nullptr) break;
    const std::string path = mList + "." + name;
    mRows.push_back(new cDemoListRow(rows, mMovie, Jy::PureString(path.c_str()), slot));
  }
  mClip.Set(mMovie, owner->FindNodeByName("Clip"));
  return static_cast<std::int32_t>(mRows.size());
}

void cDemoListRows::SetupRow(GUI::cGUIComponentGroup*, std::int32_t slot, std::int32_t index, bool) {
  // Slots beyond the rows that were found are ignored.
  if (slot < 0 || static_cast<std::size_t>(slot) >= mRows.size()) return;
  // Only indices from 0 to mItems - 1 count as data, so with 20 items index 20 or -1 empties the
  // row.
  mRows[static_cast<std::size_t>(slot)]->Show(index, index >= 0 && index < mItems);
}

void cDemoListRows::Fade() const {
  // The clip area's world matrix is refreshed first, so the borders use where the list has moved
  // it this frame. This happens only when the node really is a clip area.
  if (cGUIJYMovieNode* clip = mClip.GetNode();
      clip != nullptr && clip->GetKind() == cGUIJYMovieNode::kKindClipArea)
    static_cast<cGUIJYClipAreaNode*>(clip)->OnWorldMatrixChanged();
  for (const cDemoListRow* row : mRows) row->Clip(mClip);
}
