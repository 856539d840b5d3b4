#pragma once

// What the menu widgets share of texts and nodes: localised keys, the
// tooltip and display clip a widget's "Data" node names, text nodes and
// their alphas, and the binding of child nodes.

#include <cstdint>

#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"

class cGUIJYTextNode;

namespace WidgetText {

// The menus' string table; the GUI's texts before one is made.
const Jy::Ucs2& Localised(const Jy::PureString& key);
Jy::PureUcs2 EmptyText();
inline Jy::PureUcs2 View(const Jy::Ucs2& text) { return Jy::PureUcs2(text.data, text.length); }

// A widget's tooltip: its own key when set, else the "Tooltip" key of its
// "Data" node, else the empty text.
Jy::PureUcs2 Tooltip(const Jy::PureString& ownKey, const cGUIJYMovieNodeOwner& data);
// The "DMD" value of a "Data" node; empty without one.
Jy::PureString DisplayClip(const cGUIJYMovieNodeOwner& data);

// The bound node as a text node; null for another kind.
cGUIJYTextNode* TextNode(const cGUIJYMovieNodeOwner& owner);
void SetAlpha(const cGUIJYMovieNodeOwner& owner, float alpha);
// The text upper-cased into the buffer when the node asks for it.
Jy::PureUcs2 UpperIfAsked(const cGUIJYMovieNodeOwner& owner, const Jy::PureUcs2& text, std::uint16_t* buffer,
                          std::int32_t capacity);

// A child of `from` bound (or left unbound): a required one that is
// missing stops the program.
void Bind(cGUIJYMovieNodeOwner& owner, const cGUIJYMovieNodeOwner& from, const char* path, bool required);

}  // namespace WidgetText
