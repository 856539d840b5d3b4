/*
 * Registers the book-opening parameters with the class RTI so a config can set them by name: the
 * flag and alignments go straight into their fields, while Prefix and Title pass through setters
 * that keep at most kTextCapacity bytes, shortened by utf8PrefixLength.
 */
#include "menu/screens/BookScreenOpenParams.h"

#include "content/ContentFiles.h"

RTI_DEFINE_CLASS(cBookScreenOpenParams)
void cBookScreenOpenParams::InitClass(cClassRTIBase* rti, cBookScreenOpenParams*) {
  RTI_ADD_PROPERTY(rti, cBookScreenOpenParams, "TableGuide", mTableGuide);
  RTI_ADD_PROPERTY(rti, cBookScreenOpenParams, "HAlign", mHAlign);
  RTI_ADD_PROPERTY(rti, cBookScreenOpenParams, "VAlign", mVAlign);
  RTI_ADD_SETTER_PROPERTY(rti, cBookScreenOpenParams, "Prefix", SetPrefix);
  RTI_ADD_SETTER_PROPERTY(rti, cBookScreenOpenParams, "Title", SetTitle);
}

void cBookScreenOpenParams::SetPrefix(const Jy::PureString& prefix) {
  mPrefix.set(Jy::PureString(prefix.data, utf8PrefixLength(prefix, kTextCapacity)));
}

void cBookScreenOpenParams::SetTitle(const Jy::PureString& title) {
  mTitle.set(Jy::PureString(title.data, utf8PrefixLength(title, kTextCapacity)));
}
