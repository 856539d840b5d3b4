/*
 * Feeds one shader parameter into a Jenkins hasher: the name's bytes first, then the six words in
 * order w0 to w5.
 */
#include "jy/render/ShaderParameter.h"

#include <initializer_list>

#include "jy/core/JenkinsHash.h"

namespace Jy {

void add(JenkinsHasher& hasher, const ShaderParameter& parameter) {
  const PureString name = parameter.name.view();
  hasher.add(name.data, name.length);
  for (const std::uint32_t word :
       {parameter.w0, parameter.w1, parameter.w2, parameter.w3, parameter.w4, parameter.w5}) {
    hasher.add_u32(word);
  }
}

}  // namespace Jy
