#pragma once

#include <cstdint>

#include "platformlib/core/PPtr.h"
#include "platformlib/core/ReferenceCountedObject.h"

// zlib's deflate or inflate over byte buffers. A use is: construct, add an
// input buffer, set mFinish when it is the last input, Process into an output
// buffer (each call fills the output from its first byte), Close.
//
// zlib's answers are checked: malformed or truncated compressed data, a bad
// level and a failed start put the stream into the failed state, in which
// Process answers false and does nothing more.

namespace PlatformLib {

class DataBuffer;
class WriteBuffer;

class ZLibStream : public ReferenceCountedObject {
 public:
  // Compressing: zlib's format at the given level (0-9, or -1 for zlib's
  // default). Decompressing: the zlib format, or raw deflate data when raw is
  // set.
  ZLibStream(bool compress, int level, bool raw);
  ~ZLibStream() override;
  ZLibStream(const ZLibStream&) = delete;
  ZLibStream& operator=(const ZLibStream&) = delete;

  // (Re)starts the stream in its direction; false when zlib refuses (then the
  // stream is failed).
  bool Init(bool raw, int level);

  // Keeps a reference to the buffer and makes its content the next input,
  // replacing input not yet used. The buffer must not change while it is
  // the input.
  void AddInputBuffer(const RCOReference<DataBuffer>& buffer);

  // Runs deflate or inflate once with the output's whole capacity as the
  // output area. The flush is zlib's finish when mFinish is set, its sync flush
  // when flush is true, none otherwise. The output's length (and, for a write
  // buffer, its position) becomes the number of bytes produced; used-up input
  // is let go. Answers whether the output holds at least one byte and the
  // stream has not failed.
  bool Process(DataBuffer& output, bool flush);
  bool Process(WriteBuffer& output, bool flush);

  // Ends the zlib stream and lets the input go. Safe to call more than once.
  void Close();

  // Set: the next Process finishes the stream.
  bool mFinish = false;

  bool IsCompressing() const { return mCompress; }
  // zlib reported the end of the stream (everything has been produced).
  bool IsStreamEnd() const { return mStreamEnd; }
  // zlib reported an error, or finishing found the compressed data cut short.
  bool HasFailed() const { return mFailed; }
  // zlib's answer to the last call (Z_OK and the other zlib codes).
  int GetLastResult() const { return mLastResult; }
  // Bytes of the current input not yet consumed.
  std::int32_t GetPendingInput() const;

 private:
  struct State;

  State* mState = nullptr;
  bool mCompress;
  bool mStarted = false;
  bool mStreamEnd = false;
  bool mFailed = false;
  int mLastResult = 0;
  PPtr<DataBuffer> mInput;
};

// The compressing stream the ball-path recorder keeps.
class ZLibCompressStream : public ZLibStream {
 public:
  explicit ZLibCompressStream(int level) : ZLibStream(true, level, false) {}
};

}  // namespace PlatformLib
