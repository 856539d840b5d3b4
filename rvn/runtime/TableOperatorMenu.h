#pragma once

// The table script's operator menu as the running table reaches it: whether
// its settings still hold their factory values. The menu installs it while
// it initialises; a table without one counts as set up at the factory.
class TableOperatorMenu {
 public:
  // Every setting other than a free one holds its factory value.
  virtual bool IsFactorySettings() const = 0;

 protected:
  ~TableOperatorMenu() = default;
};
