#include "telemetry/EventEmitterRTIClass.h"

tEventEmitterRTIClass* tEventEmitterRTIClass::AsEmitter(cClassRTIBase* cls) {
  return dynamic_cast<tEventEmitterRTIClass*>(cls);
}
