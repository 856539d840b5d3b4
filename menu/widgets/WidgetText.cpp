/*
 * Looks up localised text, first in the string table and, without one, in the GUI parameter
 * holder. It reads a movie node's data for its "Tooltip" key and "DMD" clip name, and helps with
 * text nodes: finding them, setting alpha, upper-casing and binding an owner to a named node.
 * Tooltip builds on Localised and EmptyText, so all three use the same source.
 */
#include "menu/widgets/WidgetText.h"

#include "gui/GUI.h"
#include "gui/font/GUITextCreator.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "jy/core/Config.h"
#include "shell/StringTable.h"

namespace WidgetText {

// Without a string table or a param holder, this returns a function-static empty string, so the
// reference stays valid after return.
const Jy::Ucs2& Localised(const Jy::PureString& key) {
  static const Jy::Ucs2 none;
  if (StringTable::sInstance != nullptr) return StringTable::sInstance->getData(key);
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  return holder != nullptr ? holder->GetText(key) : none;
}

Jy::PureUcs2 EmptyText() {
  if (StringTable::sInstance != nullptr) return View(StringTable::sInstance->getEmptyText());
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  return holder != nullptr ? View(holder->GetEmptyText()) : Jy::PureUcs2();
}

namespace {

// A value counts only when it is text: a missing config, a missing key or a non-text value all
// give null.
const Jy::ConfigValue* DataText(const cGUIJYMovieNodeOwner& data, const char* key) {
  const Jy::Config* config = data.AsData();
  const Jy::ConfigValue* value = config != nullptr ? config->findConfigValue(key) : nullptr;
  return value != nullptr && value->isText() ? value : nullptr;
}

}  // namespace

Jy::PureUcs2 Tooltip(const Jy::PureString& ownKey, const cGUIJYMovieNodeOwner& data) {
  // A non-empty own key wins over the data's "Tooltip" key; with neither, this returns the same
  // source's empty text.
  if (ownKey.length > 0) return View(Localised(ownKey));
  if (const Jy::ConfigValue* key = DataText(data, "Tooltip"))
    return View(Localised(Jy::PureString(key->textBytes, key->textLength)));
  return EmptyText();
}

Jy::PureString DisplayClip(const cGUIJYMovieNodeOwner& data) {
  const Jy::ConfigValue* clip = DataText(data, "DMD");
  return clip != nullptr ? Jy::PureString(clip->textBytes, clip->textLength) : Jy::PureString();
}

cGUIJYTextNode* TextNode(const cGUIJYMovieNodeOwner& owner) {
  cGUIJYMovieNode* node = owner.GetNode();
  return node != nullptr && node->GetKind() == cGUIJYMovieNode::kKindText ? static_cast<cGUIJYTextNode*>(node)
                                                                          : nullptr;
}

void SetAlpha(const cGUIJYMovieNodeOwner& owner, float alpha) {
  if (cRenderableTextObject* text = owner.AsText()) text->SetAlpha(alpha);
}

// The upper-cased result points into the caller's buffer, which must outlive it; a node that is
// not text, or not upper-case, gets the input view back unchanged.
Jy::PureUcs2 UpperIfAsked(const cGUIJYMovieNodeOwner& owner, const Jy::PureUcs2& text, std::uint16_t* buffer,
                          std::int32_t capacity) {
  const cGUIJYTextNode* node = TextNode(owner);
  if (node == nullptr || !node->mUpperCase) return text;
  Jy::StaticUcs2 out(buffer, capacity);
  GUI::cGUITextCreator::MakeUpper(text, out);
  return Jy::PureUcs2(out.data, out.length);
}

// The owner is invalidated first, so a name that is not found leaves it empty rather than still
// bound to an old node.
void Bind(cGUIJYMovieNodeOwner& owner, const cGUIJYMovieNodeOwner& from, const char* path, bool required) {
  owner.Invalidate();
  cGUIJYMovieNode* node = required ? from.GetNodeByName(path) : from.FindNodeByName(path);
  if (node != nullptr) owner.Set(from.GetMovie(), node);
}

}  // namespace WidgetText
