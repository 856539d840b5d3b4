/*
 * Script-side message definitions: MessageBase holds a default font, the per-language font ports
 * and the message text, and Reset turns these into currentFont and a template in which each '$'
 * becomes "%n". GetMessageText fills that template, calling Reset again first when the engine's
 * localisation flag has changed since the last Reset. Message::GetMsg creates a runtime timer and
 * a Msg by type name and starts them, and ScrolledMessage::GetMsg does the same for a ScrolledMsg.
 * HPosList and VPosList label the alignment ports, with named places followed by "P" positions
 * from -32.
 */
#include "rvn/dotmatrix/ScriptMessages.h"

#include <cstdio>

#include "rvn/dotmatrix/DotMatrix.h"
#include "vornix/VXInterface.h"
#include "vornix/stock/Numbers.h"
#include "vornix/stock/VariableInterfaces.h"

namespace {

// "P" and the number in at least two digits: "P-32", "P-9", "P00", "P127".
template <std::int32_t N>
struct PositionLabels {
  // Eight units hold the longest label, "P-32" or "P127", with its terminator; length keeps what
  // snprintf returns.
  char text[N][8];
  std::int32_t length[N];
  PositionLabels(std::int32_t first) {
    for (std::int32_t i = 0; i < N; ++i)
      length[i] = std::snprintf(text[i], sizeof text[i], "P%02d", first + i);
  }
  VXStr Get(std::int32_t i) const { return VXStr::Ref(text[i], length[i]); }
};

VXFont* LanguageFont(MessageBase& message, const Jy::PureString& code) {
  // The property looked up is "font_" plus the code, so a code matching one of the font_ port
  // suffixes picks that port, provided its signature is "Font". An empty code, a missing property
  // or a different signature gives null.
  if (code.length <= 0) return nullptr;
  Jy::String name("font_");
  name += code;
  const std::int32_t i = message.FindProperty(VXStr::Ref(Jy::PureString(name)));
  if (i < 0 ||
      !VXValueEquals(message.GetProperty(static_cast<std::uint32_t>(i)).signature, VXStr::Ref("Font")))
    return nullptr;
  return *static_cast<VXFont* const*>(message.GetPropertyPointer(static_cast<std::uint32_t>(i)));
}

}  // namespace

VXStr HPosList::GetLabel(std::uint32_t index) {
  static const char* const kNamed[] = {"Left", "Right", "WideRight", "Center"};
  static const PositionLabels<160> kPositions(-32);
  // Out-of-range indices give an empty string. Index 4 gives "P-32" and index 36 gives "P00".
  if (index >= kCount) return VXStr();
  if (index < 4) return VXStr::Ref(kNamed[index]);
  if (index == kDotMatrixCenter) return VXStr::Ref("dotMatrixCenter");
  return kPositions.Get(static_cast<std::int32_t>(index) - 4);
}

VXStr VPosList::GetLabel(std::uint32_t index) {
  static const char* const kNamed[] = {"Up", "Down", "Center"};
  static const PositionLabels<64> kPositions(-32);
  // Index 3 gives "P-32" and index 66 gives "P31".
  if (index >= kCount) return VXStr();
  if (index < 3) return VXStr::Ref(kNamed[index]);
  return kPositions.Get(static_cast<std::int32_t>(index) - 3);
}

// --- MessageBase -------------------------------------------------------------

void MessageBase::DescribeType(VXTypeBuilder<MessageBase>& type) {
  type.Name("MessageBase");
  type.Property<&MessageBase::font>("font", VX_PROVIDER(VXObjectPVPFont, nullptr), 0);
  type.Property<&MessageBase::font_lang_ENG>("font_lang_ENG", VX_PROVIDER(VXObjectPVPFont, nullptr), 0);
  type.Property<&MessageBase::font_lang_FR>("font_lang_FR", VX_PROVIDER(VXObjectPVPFont, nullptr), 0);
  type.Property<&MessageBase::font_lang_IT>("font_lang_IT", VX_PROVIDER(VXObjectPVPFont, nullptr), 0);
  type.Property<&MessageBase::font_lang_GER>("font_lang_GER", VX_PROVIDER(VXObjectPVPFont, nullptr), 0);
  type.Property<&MessageBase::font_lang_SPA>("font_lang_SPA", VX_PROVIDER(VXObjectPVPFont, nullptr), 0);
  type.Property<&MessageBase::font_lang_JAP>("font_lang_JAP", VX_PROVIDER(VXObjectPVPFont, nullptr), 0);
  type.Property<&MessageBase::msg>("msg", VX_PROVIDER(VXStringPVP, ""), 0);
}

void MessageBase::Initialize() {
  if (VXInterface::m_Instance != nullptr)
    VXInterface::m_Instance->RegisterString(GetName().view(), msg.view());
  Reset();
}

bool MessageBase::PostLoad() {
  Reset();
  return false;
}

void MessageBase::Reset() {
  VXEngine* engine = GetEngine();
  const bool flag = engine != nullptr && engine->GetLocalizationFlag();
  DotMatrix* layer = DotMatrix::Find(engine);
  const Jy::String code =
      layer != nullptr && layer->GetTable() != nullptr ? layer->GetTable()->GetDMLanguage() : Jy::String();
  VXFont* languageFont = LanguageFont(*this, code);

  VXInterface* host = VXInterface::m_Instance;
  VXUcs2 text;
  if (host != nullptr) {
    // English is asked for when the engine's flag is off or the host has localisation disabled.
    const bool english = !flag || !host->IsLocalizationEnabled();
    text = host->GetString(GetName().view(), msg.view(), english);
  } else {
    text.Set(msg.data, static_cast<std::uint32_t>(msg.length));  // no string tables: the text as written
  }

  std::uint16_t built[kMaxTemplateUnits];
  std::int32_t n = 0;
  hasParam = false;
  // Copying stops at the first zero unit or when the buffer is full; a '$' whose two units do not
  // fit ends the copy. For example, "BALL $ LOCKED" becomes "BALL %n LOCKED" and sets hasParam.
  for (std::int32_t i = 0; i < text.length && text.data[i] != 0; ++i) {
    if (text.data[i] == '$') {
      if (n + 2 > kMaxTemplateUnits) break;
      built[n++] = '%';
      built[n++] = 'n';
      hasParam = true;
    } else {
      if (n + 1 > kMaxTemplateUnits) break;
      built[n++] = text.data[i];
    }
  }
  currentFont = languageFont != nullptr ? languageFont : font;
  msgTemplate.Set(built, static_cast<std::uint32_t>(n));
  // The flag is recorded so that GetMessageText can detect a change and rebuild.
  localised = flag;
}

VXUcs2 MessageBase::GetMessageText(const VXUcs2& parameter) {
  const bool flag = GetEngine() != nullptr && GetEngine()->GetLocalizationFlag();
  if (flag != localised) Reset();
  // Without a '$', the template is the finished text, "%"s and all. Otherwise "BALL %n LOCKED"
  // with "2" becomes "BALL 2 LOCKED", formatted into a fixed buffer of kMaxMessageUnits.
  if (!hasParam) return msgTemplate;
  std::uint16_t buffer[kMaxMessageUnits];
  Jy::StaticUcs2 out(buffer, kMaxMessageUnits);
  out.format(msgTemplate.view(), parameter.view());
  VXUcs2 text;
  text.Set(buffer, static_cast<std::uint32_t>(out.length));
  return text;
}

VXPtr<MsgBase> MessageBase::GetMsg(DotmatrixAnimation*, DotmatrixMessageClip*, const VXUcs2&) {
  // The base makes nothing; callers get an empty pointer.
  return VXPtr<MsgBase>();
}

VXStr MessageBase::RuntimeName(const char* suffix, Jy::String& storage) const {
  // GetMsg reuses one storage string for both the timer name and the message name, and Create
  // consumes each name before the next is built.
  storage = Jy::String(GetName().view());
  storage += suffix;
  return VXStr::Ref(Jy::PureString(storage));
}

// --- Message -----------------------------------------------------------------

void Message::DescribeType(VXTypeBuilder<Message>& type) {
  type.Name("Message");
  static VXHPosListPVP horizontalList;
  static VXVPosListPVP verticalList;
  type.Property<&Message::horizontal>("horizontal", &horizontalList, 0);
  type.Property<&Message::vertical>("vertical", &verticalList, 0);
  type.Property<&Message::time>("time", VX_PROVIDER(VXFloatPVP, -1.0f), 0);
  type.Property<&Message::ReplaceOnly>("ReplaceOnly", VX_PROVIDER(VXBoolPVP, false), 0);
}

VXPtr<MsgBase> Message::GetMsg(DotmatrixAnimation* animation, DotmatrixMessageClip* clip,
                               const VXUcs2& parameter) {
  VXEngine* engine = GetEngine();
  const float t = time;
  Jy::String name;
  const char* timerType = "SimpleTimer";
  if (animation != nullptr && t < 0) {
    timerType = "VideoTimer";
  } else if (t == 0) {
    timerType = "EndlessTimer";
  }
  const VXPtr<TimerBase> timer(static_cast<TimerBase*>(
      VXTarget::Create(engine, Jy::PureString(timerType), RuntimeName("_timer", name), true)));
  VXPtr<MsgBase> made(static_cast<MsgBase*>(
      VXTarget::Create(engine, Jy::PureString("Msg"), RuntimeName("_msg", name), true)));
  // Both types are the display layer's own: only a missing registration
  // leaves them out.
  if (!timer || !made) return VXPtr<MsgBase>();
  // The chosen type's first letter tells the timers apart; an EndlessTimer needs no setup.
  if (timerType[0] == 'V') {
    static_cast<VideoTimer*>(timer.Get())->Anim = animation;
  } else if (timerType[0] == 'S') {
    auto* simple = static_cast<SimpleTimer*>(timer.Get());
    simple->Start = engine != nullptr ? engine->GetGameClock() : 0.0f;
    simple->Duration = t > 0 ? t : 1.0f;
  }
  // This rewrites the port itself, so later calls already see "Center".
  if (VXValueEquals(horizontal, HPosList::GetLabel(HPosList::kDotMatrixCenter)))
    horizontal = HPosList::GetLabel(HPosList::kCenter);
  const VXUcs2 text = GetMessageText(parameter);
  made->Create(currentFont, text, timer, horizontal, vertical, clip);
  made->Key = GetName();
  made->ReplaceOnly = ReplaceOnly;
  return made;
}

// --- ScrolledMessage ---------------------------------------------------------

void ScrolledMessage::DescribeType(VXTypeBuilder<ScrolledMessage>& type) {
  type.Name("ScrolledMessage");
  type.Property<&ScrolledMessage::y_offset>("y_offset", VX_PROVIDER(VXInt64PVP, 0), 0);
  type.Property<&ScrolledMessage::speed>("speed", VX_PROVIDER(VXFloatPVP, 2.0f));
  type.Property<&ScrolledMessage::clip_X>("clip_X", VX_PROVIDER(VXObjectPVPIntNumber, nullptr), 0);
  type.Property<&ScrolledMessage::clip_Y>("clip_Y", VX_PROVIDER(VXObjectPVPIntNumber, nullptr), 0);
  type.Property<&ScrolledMessage::clip_Width>("clip_Width", VX_PROVIDER(VXObjectPVPIntNumber, nullptr), 0);
  type.Property<&ScrolledMessage::clip_Height>("clip_Height", VX_PROVIDER(VXObjectPVPIntNumber, nullptr), 0);
  type.Slot<&ScrolledMessage::OnsetSpeed>("setSpeed", "int");
}

void ScrolledMessage::Initialize() {
  // initialSpeed is captured before the base initialisation runs its Reset, which Reset then
  // restores speed from.
  initialSpeed = speed;
  MessageBase::Initialize();
}

void ScrolledMessage::Reset() {
  MessageBase::Reset();
  // Reset returns speed to its value at Initialize, dropping later changes.
  speed = initialSpeed;
}

VXPtr<MsgBase> ScrolledMessage::GetMsg(DotmatrixAnimation*, DotmatrixMessageClip*, const VXUcs2& parameter) {
  const VXUcs2 text = GetMessageText(parameter);
  Jy::String name;
  VXPtr<ScrolledMsg> made(static_cast<ScrolledMsg*>(
      VXTarget::Create(GetEngine(), Jy::PureString("ScrolledMsg"), RuntimeName("_msg", name), true)));
  if (!made) return VXPtr<MsgBase>();
  // The stored template, not the filled text, sets the crossing time. y_offset keeps only its low
  // 32 bits, so -3 stays -3 and 2^32 + 5 becomes 5.
  made->Create(currentFont, text, speed, msgTemplate,
               static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(y_offset))),
               clip_X, clip_Y, clip_Width, clip_Height);
  made->Key = GetName();
  made->ReplaceOnly = false;
  return made;
}
