/*
 * Each activation shuffles the five tip indices into mOrder with the screen's own generator.
 * SetNextTip then reads that tip from the string table, wraps it with the upper line's font and
 * box, and writes the first two lines into the two text components made in OnInitialize. OnUpdate
 * counts frames and calls SetNextTip again, walking mOrder in a circle.
 */
#include "menu/screens/PauseScreenTips.h"

#include "gui/GUI.h"
#include "gui/components/Labels.h"
#include "gui/font/GUITextCreator.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/movie/GUIJYMovie.h"
#include "shell/StringTable.h"

RTI_DEFINE_CLASS(cSkinOnlyScreen)
void cSkinOnlyScreen::InitClass(cClassRTIBase* rti, cSkinOnlyScreen*) {
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
}

void cSkinOnlyScreen::OnInitialize(Jy::LoadRepository&) {
  // Without a screen, components or movie no line components exist, so Line returns null and
  // SetNextTip writes nothing.
  if (mScreen == nullptr || mComponents == nullptr || mScreen->GetMovie().get() == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mScreen->GetMovie();
  new cDynamicTextComponent(mComponents, movie, Jy::PureString("Root.Panel.UpperTip"), kUpperTip);
  new cDynamicTextComponent(mComponents, movie, Jy::PureString("Root.Panel.LowerTip"), kLowerTip);
}

cDynamicTextComponent* cSkinOnlyScreen::Line(std::int32_t id) const {
  if (mComponents == nullptr || mComponents->FindComponent(id) < 0) return nullptr;
  return dynamic_cast<cDynamicTextComponent*>(mComponents->GetComponent(id));
}

void cSkinOnlyScreen::StartActivation() {
  // Draw each tip from those left.
  std::int32_t left[kTipCount] = {0, 1, 2, 3, 4};
  // Each pick is removed from `left`, so no tip repeats. For example, with n = 5 and pick = 2,
  // mOrder[0] becomes 2 and left becomes {0, 1, 3, 4}.
  for (std::int32_t n = kTipCount; n > 0; --n) {
    const std::int32_t pick = mRandom.getU16(static_cast<std::uint16_t>(n - 1));
    mOrder[kTipCount - n] = left[pick];
    for (std::int32_t i = pick; i + 1 < n; ++i) left[i] = left[i + 1];
  }
  mNextTip = 0;
  SetNextTip();
  DeactivateButtonLayer();
}

void cSkinOnlyScreen::SetNextTip() {
  mCountdown = kTipFrames;
  const std::int32_t tip = mOrder[mNextTip];
  // After the fifth tip the index wraps to 0, so the same order repeats until the next activation
  // shuffles again.
  mNextTip = (mNextTip + 1) % kTipCount;
  cDynamicTextComponent* upper = Line(kUpperTip);
  cDynamicTextComponent* lower = Line(kLowerTip);
  Jy::PureUcs2 text;
  if (StringTable::sInstance != nullptr) {
    const Jy::Ucs2& found = StringTable::sInstance->getData(Jy::PureString(kTips[tip]));
    text = Jy::PureUcs2(found.data, found.length);
  }
  Jy::PureUcs2 first = text;
  Jy::PureUcs2 second;
  // The lines point into `text`, which the string table keeps.
  GUI::cGUITextCreator creator;
  const cRenderableTextObject* object = nullptr;
  if (mScreen != nullptr && mScreen->GetMovie().get() != nullptr) {
    cGUIJYMovieNodeOwner node;
    node.Set(mScreen->GetMovie(), Jy::PureString("Root.Panel.UpperTip"));
    object = node.AsText();
  }
  // Without a font, or with empty text, the whole string goes to the upper line and the lower line
  // is cleared.
  if (object != nullptr && object->GetFont() != nullptr && text.length > 0) {
    creator.WrapText(text, *object->GetFont(), static_cast<std::int32_t>(object->GetFontSize()),
                     object->GetBoxWidth() * 0.8f, object->GetBoxHeight() * 2.0f, 1.0f, true, 0.0f, false);
    const auto& lines = creator.GetLines();
    first = lines.count > 0 ? Jy::PureUcs2(lines[0].start, lines[0].count) : Jy::PureUcs2();
    second = lines.count > 1 ? Jy::PureUcs2(lines[1].start, lines[1].count) : Jy::PureUcs2();
  }
  if (upper != nullptr) upper->SetText(first);
  if (lower != nullptr) lower->SetText(second);
}

void cSkinOnlyScreen::OnUpdate(float) {
  // SetNextTip sets 480, updates 1 to 479 count down to 1, and update 480 shows the next tip, so
  // each tip lasts 480 updates. A countdown of 0 before any activation switches tips at the first
  // update.
  if (mCountdown <= 1) {
    SetNextTip();
  } else {
    --mCountdown;
  }
}
