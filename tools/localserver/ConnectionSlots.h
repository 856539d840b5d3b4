#pragma once

#include <algorithm>
#include <map>
#include <string>

namespace LocalServer {

// The open connections a listener counts against its limits: in all, the
// most at once, and from each address; and those it holds past them, in a
// reserve counted apart (the most at once counts them too). The owner's lock
// guards it.
class ConnectionSlots {
 public:
  int Active() const { return mActive; }
  int Reserved() const { return mReserved; }
  int Peak() const { return mPeak; }
  int From(const std::string& address) const {
    const auto found = mPerAddress.find(address);
    return found != mPerAddress.end() ? found->second : 0;
  }
  void Take(const std::string& address) {
    ++mActive;
    mPeak = std::max(mPeak, mActive + mReserved);
    ++mPerAddress[address];
  }
  void Give(const std::string& address) {
    --mActive;
    const auto found = mPerAddress.find(address);
    if (found != mPerAddress.end() && --found->second <= 0) mPerAddress.erase(found);
  }
  void TakeReserve() {
    ++mReserved;
    mPeak = std::max(mPeak, mActive + mReserved);
  }
  void GiveReserve() { --mReserved; }

 private:
  int mActive = 0;
  int mReserved = 0;
  int mPeak = 0;
  std::map<std::string, int> mPerAddress;
};

}  // namespace LocalServer
