// Byte buffers fed with outside bytes: a script of typed and string reads and
// views over the input, opening encrypted blocks, loading hashed and encrypted
// file images (tampered copies of real ones in the seeds), and inflating
// compressed data. The first byte picks the use; every view a read hands out
// must lie inside the content.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzGuard.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/io/FileData.h"
#include "platformlib/io/Hash.h"
#include "platformlib/io/ZLibStream.h"

namespace {

using PlatformLib::DataBuffer;
using PlatformLib::PPtr;
using PlatformLib::ReadBuffer;
using PlatformLib::WriteBuffer;

// A view with null data must be empty. Any other view needs a non-negative length and must fit
// inside the reader's whole content, not only the unread part.
void checkInside(const Jy::PureString& view, const ReadBuffer& reader) {
  if (view.data == nullptr) {
    FUZZ_CHECK(view.length == 0);
    return;
  }
  const char* begin = reinterpret_cast<const char*>(reader.GetData());
  FUZZ_CHECK(view.length >= 0);
  FUZZ_CHECK(view.data >= begin && view.data + view.length <= begin + reader.GetLength());
}

// Each step reads one opcode byte, takes it modulo 16 and performs the read it picks. The loop
// runs at most 4096 steps or until the reader is at its end.
void readScript(const PPtr<DataBuffer>& input) {
  ReadBuffer reader(input.Get());
  PPtr<WriteBuffer> sink(new WriteBuffer());
  for (int step = 0; step < 4096 && !reader.IsAtEnd(); ++step) {
    // Saved so that a step which moved backwards can be detected.
    const std::int32_t before = reader.GetPosition();
    switch (reader.ReadUInt8() % 16) {
      case 0:
        reader.ReadUInt16();
        break;
      case 1:
        reader.ReadInt32();
        break;
      case 2:
        reader.ReadUInt64L();
        break;
      case 3:
        reader.ReadFloat64();
        break;
      case 4:
        checkInside(reader.ReadJyPureString(), reader);
        break;
      case 5:
        checkInside(reader.ReadJyString1L(), reader);
        break;
      case 6:
        checkInside(reader.ReadJyString2L(), reader);
        break;
      case 7:
        PlatformLib::Hash::Read(reader);
        break;
      case 8: {
        // The length is the next byte, from 0 to 255, and the copy is appended to the sink.
        PPtr<DataBuffer> copy = reader.Read(reader.ReadUInt8());
        sink->Write(*copy);
        break;
      }
      case 9: {
        // A view of a range the input names, kept while the sink grows.
        const std::int32_t offset = reader.ReadUInt8();
        const std::int32_t length = reader.ReadUInt8();
        if (offset <= input->GetLength() && length <= input->GetLength() - offset) {
          PlatformLib::SubBuffer part;
          part.Set(input.Get(), offset, length);
          sink->Write(part.GetView());
          FUZZ_CHECK(sink->GetLength() >= length);
        }
        break;
      }
      case 10:
        // The signed byte moves the position by -128 to 127. The check after the switch sends any
        // backward move to the end.
        reader.SetPosition(reader.GetPosition() + static_cast<std::int8_t>(reader.ReadUInt8()));
        break;
      case 11:
        (void)input->IsJYP(reader.GetPosition());
        break;
      case 12: {
        const PPtr<DataBuffer> entry = reader.UnJYP(Jy::PureString(), -1);
        FUZZ_CHECK(!entry || entry->GetLength() >= 0);
      } break;
      case 13: {
        PPtr<WriteBuffer> rest(new WriteBuffer());
        // The copy is read so that the script's own reader keeps its position.
        ReadBuffer copy = reader;
        copy.CopyAllTo(*rest);
        // After copying everything, the copy's position must be at or past its length.
        FUZZ_CHECK(copy.GetPosition() >= copy.GetLength());
        break;
      }
      default:
        reader.ReadFloat32();
        break;
    }
    // Typed reads never move the position past one beyond the end.
    if (reader.GetPosition() < before || reader.GetPosition() > reader.GetLength() + 1) {
      reader.SetPosition(reader.GetLength());
    }
  }
}

// One fixed key is used for every block.
const PlatformLib::Key128Bit kBlockKey("000102030405060708090a0b0c0d0e0f");

void openBlock(const PPtr<DataBuffer>& input) {
  ReadBuffer reader(input.Get());
  if (reader.Decrypt(kBlockKey)) {
    // On success the reader sits 52 bytes in. The payload is everything after that, and decryption
    // may shrink the length but never grow it.
    FUZZ_CHECK(reader.GetPosition() == 52);
    FUZZ_CHECK(reader.GetLength() <= input->GetLength());
    PPtr<DataBuffer> payload = reader.Read(reader.GetRemaining());
    FUZZ_CHECK(payload->GetLength() == reader.GetLength() - 52);
  }
}

void loadImage(const PPtr<DataBuffer>& input, PlatformLib::eFileSecurityLevel level) {
  PlatformLib::eFileErrorCodes code = PlatformLib::eFileErrorNone;
  Jy::String text;
  // The length is taken before decoding, to bound the payload.
  const std::int32_t size = input->GetLength();
  PPtr<DataBuffer> payload = PlatformLib::DecodeFileData(input, level, &code, &text);
  // A payload exists exactly when the code reports no error.
  FUZZ_CHECK((payload.Get() != nullptr) == (code == PlatformLib::eFileErrorNone));
  if (payload) FUZZ_CHECK(payload->GetLength() <= size);
}

void inflate(const PPtr<DataBuffer>& input, bool raw) {
  PPtr<PlatformLib::ZLibStream> stream(new PlatformLib::ZLibStream(false, 0, raw));
  stream->AddInputBuffer(input);
  // Marks the input as complete, so that Process may finish the stream.
  stream->mFinish = true;
  PPtr<WriteBuffer> out(new WriteBuffer(4096));
  // At most 64 calls, stopping early at stream end or failure, so data that never ends still
  // stops.
  for (int call = 0; call < 64 && !stream->IsStreamEnd() && !stream->HasFailed(); ++call) {
    stream->Process(*out, false);
    // The output must never grow past its maximum length.
    FUZZ_CHECK(out->GetLength() <= out->GetMaxLength());
  }
  // Close is called whether or not the stream ended or failed.
  stream->Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A selector byte is required, and the input is capped at 1 MiB.
  if (size < 1 || size > (1u << 20)) return 0;
  JyFuzz::guard([&] {
    // The buffer holds every byte after the selector.
    PPtr<DataBuffer> input = DataBuffer::Copy(data + 1, static_cast<std::int32_t>(size - 1));
    // 0 runs the script, 1 opens a block, 2 and 3 load hashed and encrypted images, and 4 and 5
    // inflate.
    switch (data[0] % 6) {
      case 0:
        readScript(input);
        break;
      case 1:
        openBlock(input);
        break;
      case 2:
        loadImage(input, PlatformLib::eFileSecurityHashed);
        break;
      case 3:
        loadImage(input, PlatformLib::eFileSecurityEncrypted);
        break;
      default:
        // Only a remainder of 5 inflates raw data: a first byte of 11 gives 5 and is raw, while 10
        // gives 4 and is not.
        inflate(input, data[0] % 6 == 5);
        break;
    }
  });
  return 0;
}
