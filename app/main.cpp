#include <cstdio>

#include "jy/core/System.h"

int main(int argc, char** argv) {
  Jy::initializeSystem(argc, argv);
  std::printf("pinball: engine system started and shut down\n");
  Jy::shutdownSystem();
  return 0;
}
