#pragma once

#include <cstdint>
#include <vector>

#include "gui/components/GUIComponent.h"
#include "gui/input/GUITouchInputHandler.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/String.h"

// A list's rows bound to the row nodes of its movie: the rows the group
// already holds are reused in order, a missing one is made, and rows past
// the movie's last row node are let go. Leaderboards and leaderboard panes
// share it; they differ in the rows' class and the nodes' names.
//
// `nodeName(n, name)` writes the name of row node n (from 1) and answers
// false past the last one the list may have; `makeRow(n)` makes row n - 1,
// already added to `group` (it takes the fatal stop on a bad row class).
// Answers how many rows are bound.
template <class Row, class NodeName, class MakeRow>
std::int32_t BindMovieRows(std::vector<Row*>& rows, GUI::cGUIComponentGroup* group,
                           GUI::cGUITouchHandler* touch, cGUIJYMovieNodeOwner* owner, NodeName nodeName,
                           MakeRow makeRow) {
  const Jy::SharedPointer<cGUIJYMovie> movie =
      owner != nullptr ? owner->GetMovie() : Jy::SharedPointer<cGUIJYMovie>();
  rows.clear();
  if (group != nullptr) {
    for (std::int32_t i = 0; i < group->GetCount(); ++i) {
      GUI::cGUIComponent* component = group->GetComponentByIndex(i, &Row::s_ClassRTI);
      if (component != nullptr) rows.push_back(static_cast<Row*>(component));
    }
  }
  std::int32_t bound = 0;
  for (std::int32_t n = 1; owner != nullptr && owner->IsValid(); ++n) {
    Jy::EmbeddedString<16> name;
    if (!nodeName(n, name)) break;
    cGUIJYMovieNode* node = owner->FindNodeByName(name.view());
    if (node == nullptr) break;
    Row* row =
        n - 1 < static_cast<std::int32_t>(rows.size()) ? rows[static_cast<std::size_t>(n - 1)] : nullptr;
    if (row == nullptr) {
      row = makeRow(n);
      row->SetId(n - 1);
      rows.push_back(row);
      row->SetNode(movie, node);
      row->SetupNodes();
      row->AddTo(touch);
    } else {
      row->SetNode(movie, node);
      row->SetupNodes();
    }
    row->SetFlags(GUI::cGUIComponent::kFlagAutoActivate);
    bound = n;
  }
  while (static_cast<std::int32_t>(rows.size()) > bound) {
    Row* row = rows.back();
    row->SetNode(movie, static_cast<cGUIJYMovieNode*>(nullptr));
    row->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
    rows.pop_back();
  }
  return bound;
}
