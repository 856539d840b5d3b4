/*
 * Install and SetFactory swap the static current game and factory and return the old value; Create
 * yields null while no factory is set.
 */
#include "menu/MenuTableGame.h"

cMenuTableGame* cMenuTableGame::Install(cMenuTableGame* game) {
  cMenuTableGame* previous = sCurrent;
  sCurrent = game;
  return previous;
}

cMenuTableGame::Factory cMenuTableGame::SetFactory(Factory factory) {
  const Factory previous = sFactory;
  sFactory = factory;
  return previous;
}

GameFlowObject* cMenuTableGame::Create(const TableInfo& info, std::int32_t gameType) {
  return sFactory != nullptr ? sFactory(info, gameType) : nullptr;
}
