#pragma once

namespace Jy {

// Base of every visitor. A visited class declares its own small visitor
// interface and asks the visitor for it by a dynamic type test, so a visitor
// implements exactly the interfaces of the classes it cares about and adding
// a class touches no existing visitor.
class AcyclicVisitor {
 public:
  AcyclicVisitor() = default;
  virtual ~AcyclicVisitor() = default;

 protected:
  AcyclicVisitor(const AcyclicVisitor&) = default;
  AcyclicVisitor& operator=(const AcyclicVisitor&) = default;
};

}  // namespace Jy
