// The stream-taking reads of the math and registry types. They are declared
// beside their raw-byte forms in jy/core but live here, so that jy_core does
// not depend on the streams: each reads its exact byte count with fread_ (a
// short read takes the stream's error path) and decodes it with the raw-byte
// helper.

#include "jy/core/Bounding.h"
#include "jy/core/Matrix.h"
#include "jy/core/Tuple.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/InputStream.h"

namespace Jy {

namespace {

template <int N>
struct Bytes {
  unsigned char b[N];
  explicit Bytes(InputStream& stream) { stream.fread_(b, N); }
};

}  // namespace

void Tuple3_float::read_le(InputStream& stream) { readFromBytes_le(Bytes<12>(stream).b); }
void Tuple3_float::read_be(InputStream& stream) { readFromBytes_be(Bytes<12>(stream).b); }
void Tuple4_float::read_le(InputStream& stream) { readFromBytes_le(Bytes<16>(stream).b); }
void Quaternion_float::read_le(InputStream& stream) { readFromBytes_le(Bytes<16>(stream).b); }
void Matrix_float::read_le(InputStream& stream) { readFromBytes_le(Bytes<64>(stream).b); }
void Matrix_float::read_be(InputStream& stream) { readFromBytes_be(Bytes<64>(stream).b); }
void BoundingSphere_float::read_le(InputStream& stream) { readFromBytes_le(Bytes<16>(stream).b); }
void BoundingSphere_float::read_be(InputStream& stream) { readFromBytes_be(Bytes<16>(stream).b); }
void Aabb_float::read_le(InputStream& stream) { readFromBytes_le(Bytes<24>(stream).b); }

unsigned int TypeInfo::fread_storedId(InputStream& stream) { return stream.fread_u32(); }

TypeInfo::StoredId TypeInfo::ereadStored(InputStream& stream, const TypeInfo*& entry) const {
  return eresolveStored(fread_storedId(stream), entry);
}

const TypeInfo* TypeInfo::readStored(InputStream& stream) const {
  return resolveStored(fread_storedId(stream));
}

}  // namespace Jy
