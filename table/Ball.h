#pragma once

// A ball of the table host: the physics ball and the model that shows it.
// The model is borrowed from the table's ball repository; the host hands it
// back.

#include <memory>

#include "table/NodeEmitter.h"
#include "table/physics/Ball.h"

class RModel;

class Ball : public Physics::Ball {
 public:
  // The node type of particle emitters.
  static constexpr unsigned int emitterTypeId = 0x4001;

  RModel* model = nullptr;

  // Binds the ball to the model: "ball" (required: a model without it is
  // refused, false, or a fatal stop when `required`), "shadow" and "center"
  // when present, and the model's first 32 particle emitters in depth-first
  // order, each with a threshold no ball reaches and its emission off.
  bool setModel(RModel& model, bool required = true);

 private:
  std::unique_ptr<NodeEmitter> emitters_[particleSlotCount];
};
