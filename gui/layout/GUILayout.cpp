/*
 * Measures and places rows and columns of layout objects. OnMeasure first asks each child for its
 * natural length along the main axis; when the children do not fit, MeasureWeighted shares the
 * space out by their weights instead. OnLayout then walks the children in order, shifting each by
 * the main alignment and the gaps so far and aligning it across. Both passes check the settings
 * through Refusal first, and both stop at the first child that answers false. The helpers at the
 * top keep 64-bit and float arithmetic from overflowing a 32-bit coordinate.
 */
#include "gui/layout/GUILayout.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "gui/GUILog.h"

namespace GUI {

namespace {

// Clamps a 64-bit sum to the 32-bit range instead of letting it wrap.
std::int32_t toPixels(std::int64_t value) {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// A share of the space, truncated toward zero; weights come from
// configuration, so nothing they hold may reach an undefined conversion.
std::int32_t share(float weight, std::int64_t available, float totalWeight) {
  // A zero, negative or NaN total shares out nothing. Otherwise, for example, weight 2 of a total
  // of 3 over 300 gives 200.
  if (!(totalWeight > 0.0f)) return 0;
  const float value = weight * static_cast<float>(available) / totalWeight;
  if (std::isnan(value)) return 0;
  // Clamps before converting, since casting a float outside the int32 range is undefined.
  if (value >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace

RTI_DEFINE_ABSTRACT_CLASS(cGUILayoutObjectInterface)
void cGUILayoutObjectInterface::InitClass(cClassRTIBase*, cGUILayoutObjectInterface*) {}

RTI_DEFINE_CLASS(cGUILayoutParam)
void cGUILayoutParam::InitClass(cClassRTIBase* rti, cGUILayoutParam*) {
  RTI_ADD_PROPERTY(rti, cGUILayoutParam, "Weight", mWeight);
}

RTI_DEFINE_ABSTRACT_CLASS(cGUILayoutContainer)
void cGUILayoutContainer::InitClass(cClassRTIBase* rti, cGUILayoutContainer*) {
  RTI_ADD_PARENT(rti, cGUILayoutObjectInterface);
  // Children named in config are held here without being owned.
  RTI_ADD_INTERFACE_ARRAY_PROPERTY(rti, cGUILayoutContainer, "Objects", mObjects);
  RTI_ADD_INTERFACE(rti, cGUILayoutContainer, cGUILayoutObjectInterface);
}

RTI_DEFINE_CLASS(cGUILayoutLinear)
void cGUILayoutLinear::InitClass(cClassRTIBase* rti, cGUILayoutLinear*) {
  RTI_ADD_PARENT(rti, cGUILayoutContainer);
  // Goes through SetParams, so a record read from file replaces the current one and the layout
  // keeps the old one.
  RTI_ADD_OWNED_OBJECT_PROPERTY(rti, cGUILayoutLinear, "Params", SetParams, GetOwnParams);
  RTI_ADD_PROPERTY(rti, cGUILayoutLinear, "Orientation", mOrientation);
  RTI_ADD_PROPERTY(rti, cGUILayoutLinear, "Padding", mPadding);
  RTI_ADD_PROPERTY(rti, cGUILayoutLinear, "VAlign", mVAlign);
  RTI_ADD_PROPERTY(rti, cGUILayoutLinear, "HAlign", mHAlign);
  RTI_ADD_PROPERTY(rti, cGUILayoutLinear, "FillParent", mFillParent);
}

cGUILayoutLinear* cGUILayoutLinear::MakeRow(std::int8_t hAlign, std::int8_t padding) {
  auto* row = new cGUILayoutLinear;
  auto* params = new cGUILayoutParam;
  params->mWeight = 1.0f;
  row->SetParams(params);
  // Orientation 0 makes a row, so hAlign aligns along it and the vertical centring applies across
  // it.
  row->mOrientation = 0;
  row->mVAlign = kAlignCentre;
  row->mHAlign = hAlign;
  row->mPadding = padding;
  row->mFillParent = true;
  return row;
}

cGUILayoutLinear::~cGUILayoutLinear() {
  delete mParams;
  // Records replaced through SetParams are freed only here.
  for (cGUILayoutParam* params : mReplacedParams) delete params;
}

void cGUILayoutLinear::SetParams(cGUILayoutParam* params) {
  if (params == mParams) return;
  // A record replaced while a file is read (the object's own over its
  // template's) stays registered under its path until the build ends, so it
  // lives as long as the layout.
  if (mParams != nullptr) mReplacedParams.add(mParams);
  mParams = params;
}

const char* cGUILayoutLinear::Refusal() const {
  if (mOrientation != 0 && mOrientation != 1) return "the orientation is neither 0 (a row) nor 1 (a column)";
  const signed char main = MainAlign();
  const signed char cross = CrossAlign();
  if (main < kAlignStart || main > kAlignEnd) return "the alignment along the layout is outside 0 to 3";
  // Spread has meaning only along the layout, so it is refused across it.
  if (cross < kAlignStart || cross > kAlignEnd || cross == kAlignSpread) {
    return "the alignment across the layout is none of 0, 1 and 3";
  }
  for (const cGUILayoutObjectInterface* child : mObjects) {
    // Checked up front so that neither pass dereferences a reference that never resolved.
    if (child == nullptr) return "a child is missing (a reference that named no layout object)";
  }
  return nullptr;
}

bool cGUILayoutLinear::Refuse(const char* why) const {
  JY_LOG(log_gui_layout, Jy::logError, "cGUILayoutLinear: %n; not laid out", Jy::PureString(why));
  return false;
}

std::int32_t cGUILayoutLinear::Gaps() const {
  // One padding sits between each pair of neighbours: 4 children with padding 6 give 18, and none
  // or one child gives 0.
  return mObjects.count > 1 ? mPadding * (mObjects.count - 1) : 0;
}

bool cGUILayoutLinear::OnMeasure(const sGUILayoutMeasureParam& spec) {
  if (const char* why = Refusal()) return Refuse(why);
  for (std::int32_t axis = 0; axis < 2; ++axis) {
    if (spec[axis].mode < sGUILayoutMeasureParam::kUnspecified ||
        spec[axis].mode > sGUILayoutMeasureParam::kAtMost) {
      return Refuse("a measure mode outside 0 to 2");
    }
  }
  const std::int32_t m = MainAxis();
  const std::int32_t c = CrossAxis();

  sGUILayoutMeasureParam childSpec = spec;
  // Children are measured unconstrained along the main axis to learn their natural length; the
  // cross specification passes through unchanged.
  childSpec[m].mode = sGUILayoutMeasureParam::kUnspecified;
  std::int64_t sum = 0;
  std::int32_t largestCross = 0;
  for (cGUILayoutObjectInterface* child : mObjects) {
    if (!child->OnMeasure(childSpec)) return false;
    sum += child->GetMeasuredSize()[m];
    if (child->GetMeasuredSize()[c] > largestCross) largestCross = child->GetMeasuredSize()[c];
  }
  const std::int64_t content = sum + Gaps();
  const std::int32_t size = spec[m].size;
  std::int64_t main = content;
  // Take 3 children of 50 with padding 6 (content 162). At most 200 gives 200 when filling the
  // parent, else 162. Exactly 150 or at most 150 goes to weighted sharing. Exactly 162 also shares
  // by weight, while at most 162 does not.
  switch (spec[m].mode) {
    case sGUILayoutMeasureParam::kUnspecified:
      if (mFillParent && size > content) main = size;
      break;
    case sGUILayoutMeasureParam::kExactly:
      if (content >= size) return MeasureWeighted(spec, size);
      main = size;
      break;
    default:
      if (content > size) return MeasureWeighted(spec, size);
      main = mFillParent ? size : content;
      break;
  }
  // The cross size is the largest child's, not the specification's.
  mMeasuredSize[m] = toPixels(main);
  mMeasuredSize[c] = largestCross;
  return true;
}

bool cGUILayoutLinear::MeasureWeighted(const sGUILayoutMeasureParam& spec, std::int32_t main) {
  const std::int32_t n = mObjects.count;
  // The per-child flags live in a fixed array, so more children than it holds are refused.
  if (n > kMaxWeightedChildren) return Refuse("more than 128 children to share the space among");
  const std::int32_t m = MainAxis();
  const std::int32_t c = CrossAxis();

  bool kept[kMaxWeightedChildren] = {};
  float totalWeight = 0.0f;
  for (std::int32_t i = 0; i < n; ++i) {
    const cGUILayoutParam* params = mObjects[i]->GetParams();
    // Every child's weight is checked before any child is measured.
    if (params == nullptr) return Refuse("a child without a weight (cGUILayoutParam) to share the space by");
    totalWeight += params->mWeight;
  }
  // Gaps come off first. With main 300, padding 0 and weights 1, 1, 1, each child is offered 100;
  // a child measuring 40 is kept, leaving 260 over weight 2, so the next pass offers the others
  // 130.
  std::int64_t available = static_cast<std::int64_t>(main) - Gaps();

  sGUILayoutMeasureParam childSpec = spec;
  childSpec[m].mode = sGUILayoutMeasureParam::kAtMost;
  // Each pass shares out what the children that needed less than their share
  // left; it ends when every remaining child took its whole share.
  for (bool removed = true; removed;) {
    removed = false;
    // Shares are fixed for a pass from the totals at its start, so a child kept partway through
    // changes the shares only in the next pass.
    const std::int64_t passAvailable = available;
    const float passWeight = totalWeight;
    for (std::int32_t i = 0; i < n; ++i) {
      if (kept[i]) continue;
      cGUILayoutObjectInterface* child = mObjects[i];
      const float weight = child->GetParams()->mWeight;
      const std::int32_t childShare = share(weight, passAvailable, passWeight);
      childSpec[m].size = childShare;
      // Children not yet kept are measured again on each pass; their last measurement is the one
      // that stays.
      if (!child->OnMeasure(childSpec)) return false;
      const std::int32_t measured = child->GetMeasuredSize()[m];
      if (measured < childShare) {
        kept[i] = true;
        available -= measured;
        totalWeight -= weight;
        removed = true;
      }
    }
  }

  std::int32_t largestCross = 0;
  for (const cGUILayoutObjectInterface* child : mObjects) {
    if (child->GetMeasuredSize()[c] > largestCross) largestCross = child->GetMeasuredSize()[c];
  }
  // The main size is the whole space given, whatever the children took.
  mMeasuredSize[m] = main;
  mMeasuredSize[c] = largestCross;
  return true;
}

bool cGUILayoutLinear::OnLayout(const sGUILayoutRefPosition& position, const sGUILayoutSize& size) {
  if (const char* why = Refusal()) return Refuse(why);
  const std::int32_t m = MainAxis();
  const std::int32_t c = CrossAxis();
  const std::int32_t n = mObjects.count;

  std::int64_t sum = 0;
  for (const cGUILayoutObjectInterface* child : mObjects) sum += child->GetMeasuredSize()[m];
  std::int64_t gap = Gaps();
  std::int64_t offset = 0;
  switch (MainAlign()) {
    case kAlignCentre:
      // Centre and end shift the first child by the free space; when the children overflow, the
      // free space is negative and the first child starts before the position.
      offset = (size[m] - (sum + gap)) / 2;
      break;
    case kAlignEnd:
      offset = size[m] - (sum + gap);
      break;
    case kAlignSpread:
      // Spread with no children has nothing to place.
      if (n == 0) return true;
      if (n == 1) {
        // A single spread child goes to the end.
        offset = size[m] - mObjects[0]->GetMeasuredSize()[m];
      } else {
        // With several children, all of the free space becomes the gaps between them.
        gap = size[m] - sum;
      }
      break;
    default:
      break;
  }

  for (std::int32_t i = 0; i < n; ++i) {
    cGUILayoutObjectInterface* child = mObjects[i];
    const sGUILayoutSize childSize = child->GetMeasuredSize();
    sGUILayoutRefPosition childPosition = position;
    childPosition[m] = toPixels(childPosition[m] + offset);
    // Start alignment leaves the cross coordinate at the given position.
    if (CrossAlign() == kAlignCentre) {
      childPosition[c] = toPixels(childPosition[c] + (static_cast<std::int64_t>(size[c]) - childSize[c]) / 2);
    } else if (CrossAlign() == kAlignEnd) {
      childPosition[c] = toPixels(childPosition[c] + static_cast<std::int64_t>(size[c]) - childSize[c]);
    }
    if (!child->OnLayout(childPosition, childSize)) return false;
    // Whatever the integer division leaves goes to the last gap.
    const std::int32_t remaining = n - i;
    // A gap of 10 over 4 children gives steps of 3, 3 and 4. For the last child the step is never
    // used, and the guard keeps it from dividing by zero.
    const std::int64_t step = remaining < 3 ? gap : gap / (remaining - 1);
    gap -= step;
    offset += step + childSize[m];
  }
  return true;
}

}  // namespace GUI
