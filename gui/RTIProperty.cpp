#include "gui/RTIProperty.h"

#include "gui/ConfigSerializer.h"
#include "jy/base/Fatal.h"

SQInteger cRTIProperty::PushToSQStack(HSQUIRRELVM, cObjectPtr) {
  JY_FATAL("scripts cannot read this property");
}

SQInteger cRTIProperty::PopFromSQStack(HSQUIRRELVM, cObjectPtr) {
  JY_FATAL("scripts cannot write this property");
}

void RTIStopScriptWrite(const char* reason) { JY_FATAL(reason); }

void RTIStopUcs2Use(const char* reason) { JY_FATAL(reason); }

void RTIStopObjectFromText() { JY_FATAL("an object handle cannot be read from configuration text"); }

Jy::PureString RTIConfigText(const Jy::ConfigNode& node, cConfigSerializer* serializer, bool& isText) {
  const Jy::ConfigValue& value = serializer != nullptr ? serializer->GetValue(node.value) : node.value;
  isText = value.isText();
  return value.text();
}

bool cRTIFunctionProperty::SerializeFrom(cObjectPtr, const Jy::ConfigNode&, cConfigSerializer*) {
  JY_FATAL("a script method cannot be set from configuration");
}

SQInteger cRTIFunctionProperty::CallFromSQStack(HSQUIRRELVM, cObjectPtr) {
  JY_FATAL("a script method without a function");
}
