/*
 * Three label components over movie text nodes share one text path, ShowLabelText. It copies the
 * text into capitals in a stack buffer when the node asks for them, then scales it into the node's
 * box. The simple label only shows and hides its node. The blinking label recomputes its alpha
 * from elapsed time on every update. The dynamic text runs a per-frame fade machine: a changed
 * text fades the old one out, lays the new one out at alpha 0, then fades it back to the node's
 * own alpha, reframing an optional background around each new layout.
 */
#include "gui/components/Labels.h"

#include <cmath>

#include "gui/font/GUITextCreator.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYTextNodes.h"

namespace {

constexpr float kMinimumTextSize = 12.0f;
// Steps of 0.1 land on 0 and on the target only up to rounding.
constexpr float kFadeSlack = 1e-4f;
// How far the background reaches beyond the text's box.
constexpr float kFrameX = 0.3f;
constexpr float kFrameY = 0.1f;

// Null unless the owner holds a node of text kind, so callers can skip other kinds without
// casting.
const cGUIJYTextNode* TextNodeOf(const cGUIJYMovieNodeOwner& owner) {
  const cGUIJYMovieNode* node = owner.GetNode();
  return node != nullptr && node->GetKind() == cGUIJYMovieNode::kKindText
             ? static_cast<const cGUIJYTextNode*>(node)
             : nullptr;
}

}  // namespace

void GUI::detail::ShowLabelText(const cGUIJYMovieNodeOwner& node, const Jy::PureUcs2& text) {
  const cGUIJYTextNode* textNode = TextNodeOf(node);
  if (textNode == nullptr) return;
  Jy::PureUcs2 shown = text;
  std::uint16_t upper[cGUIJYTextNode::kUpperCaseCapacity];
  // The capital copy lives in this fixed stack buffer, which limits capitals to its capacity;
  // shown points into it, so it is only used before the function returns.
  Jy::StaticUcs2 buffer(upper, cGUIJYTextNode::kUpperCaseCapacity);
  if (textNode->mUpperCase) {
    GUI::cGUITextCreator::MakeUpper(text, buffer);
    shown = buffer.view();
  }
  node.SetScaleText(shown, 0.0f, kMinimumTextSize);
}

// ---------------------------------------------------------------- simple label

cSimpleLabelComponent::cSimpleLabelComponent(GUI::cGUIComponentGroup* group,
                                             const Jy::SharedPointer<cGUIJYMovie>& movie,
                                             const Jy::PureString& path, std::int32_t id, bool markNode)
    : cBasicGUIComponent(group, movie, path, id), mMarkNode(markNode) {}

void cSimpleLabelComponent::SetupNodes() {
  // A marked node is hidden through the configuration so its containers skip it; an unmarked one
  // is simply hidden until Activate.
  if (mMarkNode)
    HideNodeByConfig();
  else
    mOwner.Hide();
}

void cSimpleLabelComponent::Activate() {
  SetFlags(kFlagActive);
  mOwner.Show();
}

void cSimpleLabelComponent::Deactivated() {
  ClearFlags(kFlagActive);
  if (mOwner.IsVisible()) mOwner.Hide();
}

void cSimpleLabelComponent::SetText(const Jy::PureUcs2& text) { GUI::detail::ShowLabelText(mOwner, text); }

// ---------------------------------------------------------------- blinking label

cBlinkingLabelComponent::cBlinkingLabelComponent(GUI::cGUIComponentGroup* group,
                                                 const Jy::SharedPointer<cGUIJYMovie>& movie,
                                                 const Jy::PureString& path, const sDescriptor& descriptor,
                                                 std::int32_t id)
    : cBasicGUIComponent(group, movie, path, id), mDescriptor(descriptor) {}

void cBlinkingLabelComponent::ApplyAlpha(float alpha) {
  mAlpha = alpha;
  if (cRenderableTextObject* text = mOwner.AsText()) text->SetAlpha(alpha);
}

void cBlinkingLabelComponent::Activate() {
  if (HasFlags(kFlagActive)) return;
  SetFlags(kFlagActive);
  mElapsed = 0.0f;
  // Resetting elapsed time makes each activation start at minAlpha, because |sin 0| is 0.
  ApplyAlpha(mDescriptor.minAlpha);
  mOwner.Show();
}

void cBlinkingLabelComponent::Update(float dt) {
  mElapsed += dt;
  // For example, min 0.2, max 1 and frequency π/2 give alpha 1 at t = 1 and 0.2 again at t = 2, so
  // the pulse repeats every π/frequency seconds.
  ApplyAlpha(mDescriptor.minAlpha + (mDescriptor.maxAlpha - mDescriptor.minAlpha) *
                                        std::fabs(std::sin(mElapsed * mDescriptor.frequency)));
}

void cBlinkingLabelComponent::Deactivated() {
  ClearFlags(kFlagActive);
  if (mOwner.IsVisible()) mOwner.Hide();
}

// ---------------------------------------------------------------- dynamic text

cDynamicTextComponent::cDynamicTextComponent(GUI::cGUIComponentGroup* group,
                                             const Jy::SharedPointer<cGUIJYMovie>& movie,
                                             const Jy::PureString& path, std::int32_t id)
    : cBasicGUIComponent(group, movie, path, id) {}

void cDynamicTextComponent::SetupNodes() {
  // Handles are cleared first so a changed node leaves none stale. A group node supplies a "Text"
  // child plus optional "Background" and "InOutAnim" children; any other node is itself the text.
  mTextNode.Invalidate();
  mBackground.Invalidate();
  mInOutAnim.Invalidate();
  if (!mOwner.IsValid()) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  if (mOwner.GetNode()->GetKind() == cGUIJYMovieNode::kKindGroup) {
    mTextNode.Set(movie, mOwner.GetNodeByName("Text"));
    if (cGUIJYMovieNode* background = mOwner.FindNodeByName("Background")) mBackground.Set(movie, background);
    if (cGUIJYMovieNode* anim = mOwner.FindNodeByName("InOutAnim")) mInOutAnim.Set(movie, anim);
  } else {
    mTextNode.Set(movie, mOwner.GetNode());
  }
  HideNodeByConfig();
}

void cDynamicTextComponent::ApplyAlpha() const {
  if (cRenderableTextObject* text = mTextNode.AsText()) text->SetAlpha(mAlpha);
}

void cDynamicTextComponent::SetText(const Jy::PureUcs2& text) {
  // The check is against the stored text, so repeating the same text leaves a running fade
  // untouched.
  if (GetText() == text) return;
  mText = text;
  // While inactive the text is only stored; Activate lays it out.
  if (HasFlags(kFlagActive)) mFade = kFadingOut;
}

void cDynamicTextComponent::ForceText(const Jy::PureUcs2& text) {
  mText = text;
  if (!HasFlags(kFlagActive)) return;
  // Lays out at once and abandons any fade in progress, jumping straight to the target alpha.
  SetText();
  mFade = kIdle;
  mAlpha = mTargetAlpha;
  ApplyAlpha();
}

void cDynamicTextComponent::SetText() {
  GUI::detail::ShowLabelText(mTextNode, GetText());
  if (!mBackground.IsValid()) return;
  const cRenderableTextObject* text = mTextNode.AsText();
  // With no text object or no laid-out line, the background is hidden so that no empty frame
  // shows.
  if (text == nullptr || text->GetTextInfo().lineCount < 1) {
    mBackground.Hide();
    return;
  }
  mBackground.Show();
  const cRenderableTextObject::sTextInfo& info = text->GetTextInfo();
  const float w = text->GetBoxWidth();
  const float h = text->GetBoxHeight();
  // e is half the text's extent and m its centre relative to the box centre. For example, box
  // width 10, text x 1 and width 4 give m.x = 1 − 5 + 2 = −2 and e.x = 2, so the inner edge spans
  // −4..0 and the outer −4.3..0.3.
  const Jy::Point2_float e{info.width / 2.0f, info.height / 2.0f};
  const Jy::Point2_float m{info.x - w / 2.0f + info.width / 2.0f, info.y - h / 2.0f + info.height / 2.0f};
  cGUIJYMovieNodeOwner::SetBorder(mBackground.GetNode(), {m.x - e.x - kFrameX, m.y - e.y - kFrameY},
                                  {m.x - e.x, m.y - e.y}, {m.x + e.x, m.y + e.y},
                                  {m.x + e.x + kFrameX, m.y + e.y + kFrameY}, 0);
}

void cDynamicTextComponent::Activate() {
  SetFlags(kFlagActive);
  const cGUIJYTextNode* node = TextNodeOf(mTextNode);
  // The node's authored alpha becomes the fade target, or 1 when the node is not a text node.
  mAlpha = mTargetAlpha = node != nullptr ? node->mAlpha : 1.0f;
  mOwner.Show();
  SetText();
  ApplyAlpha();
  if (cGameGUIJYAnim* anim = mInOutAnim.AsAnim()) anim->InvertClip(1, 0);
  mFade = kIdle;
}

void cDynamicTextComponent::Update(float) {
  switch (mFade) {
    case kFadingOut:
      mAlpha -= kFadeStep;
      // Alpha snaps to exactly 0 within the slack. An active label then swaps in the new layout
      // while invisible and starts fading in; an inactive one drops its processing bit so the
      // group can finish.
      if (mAlpha <= kFadeSlack) {
        mAlpha = 0.0f;
        if (HasFlags(kFlagActive)) {
          mFade = kFadingIn;
          SetText();
        } else {
          ClearFlags(kFlagProcessing);
        }
      } else {
        // Processing is held while the fade-out runs, so the group keeps calling Update during a
        // deactivation fade.
        SetFlags(kFlagProcessing);
      }
      ApplyAlpha();
      break;
    case kFadingIn:
      mAlpha += kFadeStep;
      // For example, a target of 0.75 is reached on the eighth step (0.8 ≥ 0.7499) and snapped
      // back to 0.75.
      if (mAlpha >= mTargetAlpha - kFadeSlack) {
        mAlpha = mTargetAlpha;
        mFade = kIdle;
      }
      ApplyAlpha();
      SetFlags(kFlagProcessing);
      break;
    case kIdle:
      break;
  }
}

void cDynamicTextComponent::Deactivate() {
  ClearFlags(kFlagActive);
  // Clearing active first makes the fade-out end at 0 without fading back in.
  SetFlags(kFlagProcessing);
  mFade = kFadingOut;
  if (cGameGUIJYAnim* anim = mInOutAnim.AsAnim()) anim->InvertClip(0, 1);
}

void cDynamicTextComponent::Deactivated() {
  ClearFlags(kFlagActive | kFlagProcessing);
  mAlpha = 0.0f;
  // The zero alpha and the animation's end pose are applied only to a node that is still visible,
  // just before it is hidden.
  if (mOwner.IsVisible()) {
    ApplyAlpha();
    if (cGameGUIJYAnim* anim = mInOutAnim.AsAnim()) {
      anim->ActivateClip(1);
      anim->SetTime(anim->GetToTime());
    }
  }
  mOwner.Hide();
  mFade = kIdle;
}
