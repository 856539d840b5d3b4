/*
 * Builds the list demo's components on the layer's movie. The list box gets its rows from a
 * cDemoListRows held in mRows, and the scroll bar is bound to that list. A separate touch member
 * carries the scrolling text's touches. A title object sits inside a linear layout, which is
 * handed to an area layout component, while the handler keeps the title object alive itself.
 * StartActivation fills in the text and the title caption, and Update refreshes the row fades
 * every frame.
 */
#include "menu/layers/DemoListHandler.h"

#include <string>

#include "gui/components/Labels.h"
#include "gui/components/ListBox.h"
#include "gui/components/ScrollBar.h"
#include "gui/components/ScrollableText.h"
#include "gui/layout/GUIAreaLayoutComponent.h"
#include "menu/layers/DemoListRows.h"
#include "menu/layers/DemoListTitle.h"
#include "menu/layers/DemoOptionDial.h"

void EnsureDemoListHandlerLinked() {}

RTI_DEFINE_CLASS(cDemoListHandler)
void cDemoListHandler::InitClass(cClassRTIBase* rti, cDemoListHandler*) {
  RTI_ADD_PARENT(rti, cBasicGUILayerHandler);
}

namespace {

// Converts a narrow string into a Jy::Ucs2, using its byte length.
Jy::Ucs2 Text(const std::string& text) {
  Jy::Ucs2 out;
  out.set(text.c_str(), static_cast<std::int32_t>(text.size()));
  return out;
}

}  // namespace

cDemoListHandler::cDemoListHandler() = default;
cDemoListHandler::~cDemoListHandler() = default;

void cDemoListHandler::CreateComponents(GUI::cGUIComponentGroup& group,
                                        Jy::SharedPointer<cGUIJYMovie> movie) {
  // The same rows object also serves as the list box's handler, and mRows keeps it reachable so
  // that Update can call Fade.
  mRows = Jy::SharedPointer<cDemoListRows>(new cDemoListRows(movie, "Root.List", kItems));
  cGUIListBox::sDescriptor list;
  // Rows stay highlighted even while the list has no focus.
  list.highlightOnlyFocused = false;
  mList = new cGUIListBox(&group, list, Jy::SharedPointer<cGUIListBox::cHandlerInterface>(mRows.get()), movie,
                          Jy::PureString("Root.List"), kListId);
  mBar = new cGUIScrollBar(&group, movie, Jy::PureString("Root.List"), kBarId);
  // The bar drives the list's scroll target, so moving the bar scrolls the list.
  mBar->SetTarget(mList->GetScrollBarTarget());
  mText = new cScrollableTextComponent(&group, movie, Jy::PureString("Root.List.Text"), {}, kTextId);
  mDial = new cDemoOptionDial(&group, movie, Jy::PureString("Root.List.Dial"), kDialId);
  cGUIJYMovieNodeOwner title;
  title.Set(movie, Jy::PureString("Root.List.Layout.Title"));
  mTitleObject = std::make_unique<cDemoListTitle>(title);
  auto* column = new GUI::cGUILayoutLinear;
  column->AddChild(mTitleObject.get());
  // The area component lays out the column, and the column in turn places the title object.
  mLayout =
      new cGUIAreaLayoutComponent(&group, movie, Jy::PureString("Root.List.Layout.Area"), kLayoutId, column);
  mTitle = new cSimpleLabelComponent(&group, movie, Jy::PureString("Root.List.Layout.Title.Label"), kTitleId,
                                     false);
}

// Only these four take touches: the layout area and the title label are left out.
void cDemoListHandler::AddTouchableComponents(GUI::cGUIComponentGroup&, GUI::cGUITouchHandler& touch) {
  // The text takes touches through its member; the rows through the list.
  mList->AddTo(&touch);
  mBar->AddTo(&touch);
  mText->GetTouchMember().AddTo(&touch);
  mDial->AddTo(&touch);
}

void cDemoListHandler::StartActivation() {
  std::string body;
  for (int i = 1; i <= kTextLines; ++i) body += "Line " + std::to_string(i) + " of the scrolling text\n";
  const Jy::Ucs2 text = Text(body);
  mText->SetText(Jy::PureUcs2(text.data, text.length), 0, 0);
  const Jy::Ucs2 caption = Text("Options");
  mTitle->SetText(Jy::PureUcs2(caption.data, caption.length));
  // The label's node is shown here explicitly, once its text has been set.
  mTitle->GetOwner().Show();
}

// The frame time is not used; the fades are recomputed every frame whatever has happened.
void cDemoListHandler::Update(float) { mRows->Fade(); }
