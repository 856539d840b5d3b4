#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

// Standard output of this process, sent into a pipe for the life of the
// object. A small pipe whose write end does not block lets a test fill it
// and see how a writer copes with a full console.
class CapturedStandardOutput {
 public:
  explicit CapturedStandardOutput(bool smallNonBlocking = false) {
    std::fflush(stdout);
    EXPECT_EQ(pipe(fds_), 0);
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    if (smallNonBlocking) {
      fcntl(fds_[1], F_SETFL, O_NONBLOCK);
      fcntl(fds_[1], F_SETPIPE_SZ, 4096);
    }
    saved_ = dup(1);
    dup2(fds_[1], 1);
  }
  ~CapturedStandardOutput() {
    dup2(saved_, 1);
    close(saved_);
    close(fds_[0]);
    close(fds_[1]);
  }
  CapturedStandardOutput(const CapturedStandardOutput&) = delete;
  CapturedStandardOutput& operator=(const CapturedStandardOutput&) = delete;

  // Everything written since the last take.
  std::string take() {
    std::string s;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds_[0], buffer, sizeof buffer)) > 0) s.append(buffer, static_cast<std::size_t>(n));
    return s;
  }

 private:
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};
