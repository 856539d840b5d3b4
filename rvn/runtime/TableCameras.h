#pragma once

#include <cstdint>

#include "jy/core/Matrix.h"
#include "jy/core/String.h"

// What the table's cameras and ball trackers ask of the table host: its
// view modes, the picture-in-picture window, nodes that follow balls and the
// local matrix of a node. The running table forwards to its host; tests put
// a recorder in its place. A name the model lacks gives false.
class TableCameraHost {
 public:
  virtual ~TableCameraHost() = default;
  virtual bool SetFixedCameraMode(const Jy::PureString& node, bool immediately) = 0;
  virtual bool SetSingleBallCameraMode(std::int32_t ball, const Jy::PureString& centre,
                                       const Jy::PureString& low, const Jy::PureString& high,
                                       const Jy::PureString& lowCamera, const Jy::PureString& highCamera,
                                       bool immediately) = 0;
  virtual bool SetSixaxisCameraMode(const Jy::PureString& centre, const Jy::PureString& low,
                                    const Jy::PureString& high, const Jy::PureString& lowCamera,
                                    const Jy::PureString& highCamera) = 0;
  virtual bool SetPipCamera(const Jy::PureString& node) = 0;
  virtual void SetPipOff() = 0;
  // The player's picture-in-picture setting.
  virtual std::int32_t PipMode() = 0;
  // mode: 0 position, 1 velocity, 2 look at, 3 look at in the horizontal plane.
  virtual bool AttachToBall(std::int32_t ball, const Jy::PureString& node, std::int32_t mode,
                            float smoothing) = 0;
  virtual bool DetachFromBall(std::int32_t ball, const Jy::PureString& node) = 0;
  virtual bool DetachFromAllBall(const Jy::PureString& node) = 0;
  // The node's local matrix brought up to date.
  virtual bool GetNodeMatrix(const Jy::PureString& node, Jy::Matrix_float& matrix) = 0;
  // Replaces the node's local matrix; what depends on it is recomputed.
  virtual bool SetNodeMatrix(const Jy::PureString& node, const Jy::Matrix_float& matrix) = 0;
};

// The table's camera manager as the running table and the game call it:
// the input step before physics (false while the free camera holds play),
// the ball step early in the core frame, and the game's start.
class TableCameraHandler {
 public:
  virtual ~TableCameraHandler() = default;
  virtual bool Process() = 0;
  virtual void ProcessBallMoving() = 0;
  virtual void Start() = 0;
};
