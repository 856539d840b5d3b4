#pragma once

#include <cstdint>

class VXTarget;

// One connection: the receiving object and the slot that a signal delivers
// to. Each signal of an object holds the index of at most one connector of
// its engine; unconnected signals use the shared null connector.
class VXConnector {
 public:
  // Deliveries nested deeper than this (a skeleton whose connections loop)
  // are dropped and logged once, instead of overflowing the stack.
  static constexpr std::int32_t kMaxDeliveryDepth = 2048;

  VXTarget* target = nullptr;
  std::uint16_t signalIndex = 0;  // kept for reference; delivery does not use it
  std::uint16_t slotIndex = 0;

  VXConnector() = default;
  VXConnector(VXTarget* receiver, std::uint16_t signal, std::uint16_t slot)
      : target(receiver), signalIndex(signal), slotIndex(slot) {}

  // Runs the slot's handler on the target with the value, before returning
  // (depth first). Nothing for the null connector. The caller is not used.
  void _Call(VXTarget* caller, const void* value) const;

  static const VXConnector& Null();
  // Deliveries dropped for depth since the process started.
  static std::uint32_t GetDroppedDeliveries();
};
