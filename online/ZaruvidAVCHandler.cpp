/*
 * Defines the one shared handler; Init sets its flag once.
 */
#include "online/ZaruvidAVCHandler.h"

cZaruvidAVCHandler gAVCHandler;

void cZaruvidAVCHandler::Init(std::uint32_t profileFlagWord, std::uint8_t netByte) {
  mFlag = ((profileFlagWord & 1u) ^ netByte) != 0;
}
