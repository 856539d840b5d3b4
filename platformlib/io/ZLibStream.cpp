#include "platformlib/io/ZLibStream.h"

#include <zlib.h>

#include <new>

#include "jy/base/Fatal.h"
#include "platformlib/io/DataBuffer.h"

namespace PlatformLib {

namespace {

// The version the stream format was written against; zlib checks only that
// the major version matches.
constexpr const char* kZlibVersion = "1.2.8";

}  // namespace

struct ZLibStream::State {
  z_stream stream;
};

ZLibStream::ZLibStream(bool compress, int level, bool raw) : mCompress(compress) {
  mState = new (std::nothrow) State;
  if (mState == nullptr) JY_FATAL("ZLibStream: out of memory");
  Init(raw, level);
}

ZLibStream::~ZLibStream() {
  Close();
  delete mState;
}

bool ZLibStream::Init(bool raw, int level) {
  Close();
  z_stream& stream = mState->stream;
  stream = z_stream{};
  stream.zalloc = Z_NULL;
  stream.zfree = Z_NULL;
  stream.opaque = Z_NULL;
  mStreamEnd = false;
  mFailed = false;
  if (mCompress) {
    // The zlib header is always written; raw matters only when reading.
    mLastResult = deflateInit_(&stream, level, kZlibVersion, static_cast<int>(sizeof(z_stream)));
  } else {
    mLastResult = inflateInit2_(&stream, raw ? -15 : 15, kZlibVersion, static_cast<int>(sizeof(z_stream)));
  }
  mStarted = mLastResult == Z_OK;
  mFailed = !mStarted;
  return mStarted;
}

void ZLibStream::AddInputBuffer(const RCOReference<DataBuffer>& buffer) {
  mInput = buffer;
  z_stream& stream = mState->stream;
  if (mInput) {
    stream.next_in = mInput->GetData();
    stream.avail_in = static_cast<uInt>(mInput->GetData() != nullptr ? mInput->GetLength() : 0);
  } else {
    stream.next_in = Z_NULL;
    stream.avail_in = 0;
  }
}

std::int32_t ZLibStream::GetPendingInput() const {
  return mInput ? static_cast<std::int32_t>(mState->stream.avail_in) : 0;
}

bool ZLibStream::Process(DataBuffer& output, bool flush) {
  if (!mStarted || mFailed) {
    output.SetLength(0);
    return false;
  }
  z_stream& stream = mState->stream;
  if (!mInput) {
    stream.next_in = Z_NULL;
    stream.avail_in = 0;
  }
  const std::int32_t capacity = output.GetData() != nullptr ? output.GetMaxLength() : 0;
  if (capacity == 0) {
    // No room: nothing can be produced, and zlib refuses a missing output area.
    output.SetLength(0);
    return false;
  }
  stream.next_out = output.GetData();
  stream.avail_out = static_cast<uInt>(capacity);
  const int mode = mFinish ? Z_FINISH : (flush ? Z_SYNC_FLUSH : Z_NO_FLUSH);
  mLastResult = mCompress ? deflate(&stream, mode) : inflate(&stream, mode);
  const std::int32_t produced = capacity - static_cast<std::int32_t>(stream.avail_out);
  output.SetLength(produced);
  if (stream.avail_in == 0) mInput = nullptr;

  switch (mLastResult) {
    case Z_STREAM_END:
      mStreamEnd = true;
      break;
    case Z_OK:
      break;
    case Z_BUF_ERROR:
      // No progress was possible. That is an error only when finishing a
      // decompression that still had room for output: the compressed data
      // ended before the stream did.
      if (!mCompress && mFinish && stream.avail_out > 0) mFailed = true;
      break;
    default:  // Z_DATA_ERROR, Z_STREAM_ERROR, Z_MEM_ERROR, Z_NEED_DICT
      mFailed = true;
      break;
  }
  // Finishing a decompression whose input is used up without reaching the
  // end of the stream while output room remained: the data was cut short.
  if (!mCompress && mFinish && !mStreamEnd && !mInput && stream.avail_out > 0) mFailed = true;
  return !mFailed && produced > 0;
}

bool ZLibStream::Process(WriteBuffer& output, bool flush) {
  const bool produced = Process(static_cast<DataBuffer&>(output), flush);
  output.SetWritePosition(output.GetLength());
  return produced;
}

void ZLibStream::Close() {
  if (mStarted) {
    if (mCompress) {
      deflateEnd(&mState->stream);
    } else {
      inflateEnd(&mState->stream);
    }
    mStarted = false;
  }
  mInput = nullptr;
}

}  // namespace PlatformLib
