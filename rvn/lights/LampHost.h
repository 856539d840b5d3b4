#pragma once

// What the script lamps need of the table host: binding a native lamp to its
// model node and lamp materials, the host's per-frame list, and the model's
// nodes by name. TableLampHost is the running table host's; tests bring
// their own.

#include "jy/core/String.h"

class Light1;
class Processable;
class Table;
namespace Jy::Fp {
class Transformable;
}

class LampHost {
 public:
  // Binds the lamp to the node's lamp materials and appends it to the
  // per-frame list; false (reported by the host) when it cannot.
  virtual bool BindLight(const Jy::PureString& node, Light1& light) = 0;
  // Appends to the per-frame list, which also orders the saved state.
  virtual void AddProcessable(Processable& processable) = 0;
  // The model's node of that name; null (reported by the host) when none.
  virtual Jy::Fp::Transformable* FindNode(const Jy::PureString& name) = 0;

 protected:
  ~LampHost() = default;
};

class TableLampHost final : public LampHost {
 public:
  explicit TableLampHost(Table& table) : mTable(table) {}
  bool BindLight(const Jy::PureString& node, Light1& light) override;
  void AddProcessable(Processable& processable) override;
  Jy::Fp::Transformable* FindNode(const Jy::PureString& name) override;

 private:
  Table& mTable;
};
