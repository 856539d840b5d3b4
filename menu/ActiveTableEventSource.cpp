#include "menu/ActiveTableEventSource.h"

#include "content/TableInfoHolder.h"

bool GetMenuActiveTable(Jy::Ucs2& name, std::int32_t& uid) {
  if (gActiveTableID == -1) return false;
  const Jy::SharedPointer<cTableInfoBase> record =
      gTableInfoHolder.FindTableInfoPtrByContextID(gActiveTableID);
  if (record.get() == nullptr) return false;
  const Jy::String utf8 = record->GetName();
  // A name that is not valid UTF-8 shows as none rather than as garbage.
  if (utf8.length <= 0 || !name.set(utf8.data, utf8.length)) name = Jy::Ucs2();
  uid = record->GetPLTID();
  return true;
}
