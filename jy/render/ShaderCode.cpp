/*
 * Holds the GLSL sources of the built-in full-screen filters as byte arrays, each exported as a
 * pointer and a byte count that leaves out the terminating zero. One vertex program passes the
 * quad's position through and forwards its texture coordinate. The fragment programs copy a
 * texture, average 4 samples, or average 16 samples whose positions the paired vertex program
 * spreads over eight varyings. Others blur with a centre tap plus seven mirrored pairs (1 + 2 x 7
 * = 15 samples), keep what lies above a threshold, or combine the glow with the original. The two
 * depth-aware combines share one body and differ only in the EDGE_TEST definition put in front of
 * it at compile time.
 */
#include "jy/render/ShaderCode.h"

#include <array>
#include <cstddef>

namespace Jy::ShaderCode {

namespace {

// The depth variants of the glow combine: the combined image is darkened
// where the linear depth bends sharply between neighbouring samples
// (EDGE_TEST compares the second difference with the threshold), then
// contrast and tint, brightness, a saturation blend towards the luminance
// and the gamma are applied.
constexpr char kDofGlowBody[] = R"(
precision mediump float;
uniform sampler2D OrigTextureSampler;
uniform sampler2D GlowTextureSampler;
uniform sampler2D DepthTextureSampler;
uniform vec4 parameters0;
uniform vec4 parameters1;
uniform vec4 parameters2;
uniform vec4 parameters3;
varying mediump vec2 o_tex;
float linearDepth(vec2 at) {
  return parameters1.y / (texture2D(DepthTextureSampler, at).r + parameters1.x);
}
void main() {
  float centre = 2.0 * linearDepth(o_tex);
  float across = linearDepth(o_tex - parameters3.xy) + linearDepth(o_tex + parameters3.xy) - centre;
  float down = linearDepth(o_tex - parameters3.zw) + linearDepth(o_tex + parameters3.zw) - centre;
  float bend = EDGE_TEST(across + down);
  vec3 colour = texture2D(GlowTextureSampler, o_tex).rgb * parameters0.x
      + texture2D(OrigTextureSampler, o_tex).rgb * parameters0.y;
  if (bend > parameters1.z) colour *= 0.5;
  colour = colour * parameters2.xyz + parameters2.w;
  float luminance = dot(colour, vec3(0.299, 0.587, 0.114));
  colour = mix(vec3(luminance), colour, parameters0.w);
  gl_FragColor = vec4(pow(max(colour, 0.0), vec3(parameters0.z)), 1.0);
}
)";

// Concatenates two string literals at compile time into one zero-terminated byte array: a's
// terminator is dropped and b's kept, hence N + M - 1 bytes. Example: a = "ab" (N = 3) and b = "c"
// (M = 2) give 4 bytes, 'a', 'b', 'c', 0.
template <std::size_t N, std::size_t M>
constexpr std::array<unsigned char, N + M - 1> joined(const char (&a)[N], const char (&b)[M]) {
  // The braces zero the array, and the two loops below then write every byte of it.
  std::array<unsigned char, N + M - 1> out{};
  // i + 1 < N stops before a's last element, its terminating zero, so b starts where that zero
  // was.
  for (std::size_t i = 0; i + 1 < N; ++i) out[i] = static_cast<unsigned char>(a[i]);
  // Copies all M elements of b, its terminator included, at offsets N - 1 to N + M - 2, the last
  // index of the result.
  for (std::size_t i = 0; i < M; ++i) out[N - 1 + i] = static_cast<unsigned char>(b[i]);
  return out;
}

// The signed second difference goes through abs, so a sharp bend of either sign counts: with
// across + down = -0.3 and parameters1.z = 0.2, bend is 0.3 and the colour is halved.
constexpr auto kDofGlow2 = joined("#define EDGE_TEST(x) abs(x)\n", kDofGlowBody);
// Here only a positive sum counts: the same -0.3 stays below 0.2 and the colour is kept, while
// +0.3 still halves it.
constexpr auto kDofGlow3 = joined("#define EDGE_TEST(x) (x)\n", kDofGlowBody);

}  // namespace

// Defines a zero-terminated text, a byte pointer to it and its length without the terminator,
// which sizeof counts. The header included above declares each name extern, which gives these
// namespace-scope const objects external linkage; a namespace-scope const would otherwise be
// internal and unseen by other files.
#define JY_SHADER_SOURCE(name, text)                                                     \
  constexpr char name##_text[] = text;                                                   \
  const unsigned char* const name = reinterpret_cast<const unsigned char*>(name##_text); \
  const int name##_size = static_cast<int>(sizeof(name##_text) - 1);

// The quad's corners come as fractions of the target mapped to clip space,
// with the same fractions as texture coordinates.
JY_SHADER_SOURCE(render_target_filter_vp, R"(
attribute highp vec2 pos;
attribute mediump vec2 tex;
varying mediump vec2 o_tex;
void main() {
  gl_Position = vec4(pos, 0.0, 1.0);
  o_tex = tex;
}
)")

JY_SHADER_SOURCE(render_target_filter_none_fp, R"(
precision mediump float;
uniform mediump sampler2D TextureSampler;
varying mediump vec2 o_tex;
void main() {
  gl_FragColor = texture2D(TextureSampler, o_tex);
}
)")

JY_SHADER_SOURCE(render_target_filter_uni4_fp, R"(
precision mediump float;
uniform mediump sampler2D TextureSampler;
uniform vec4 delta0;
uniform vec4 delta1;
varying mediump vec2 o_tex;
void main() {
  gl_FragColor = 0.25 * (texture2D(TextureSampler, o_tex + delta0.xy) + texture2D(TextureSampler, o_tex + delta0.zw)
      + texture2D(TextureSampler, o_tex + delta1.xy) + texture2D(TextureSampler, o_tex + delta1.zw));
}
)")

JY_SHADER_SOURCE(render_target_filter_uni16_2_vp, R"(
attribute highp vec2 pos;
attribute mediump vec2 tex;
uniform vec4 delta0;
uniform vec4 delta1;
uniform vec4 delta2;
uniform vec4 delta3;
uniform vec4 delta4;
uniform vec4 delta5;
uniform vec4 delta6;
uniform vec4 delta7;
varying mediump vec4 o_tex0;
varying mediump vec4 o_tex1;
varying mediump vec4 o_tex2;
varying mediump vec4 o_tex3;
varying mediump vec4 o_tex4;
varying mediump vec4 o_tex5;
varying mediump vec4 o_tex6;
varying mediump vec4 o_tex7;
void main() {
  gl_Position = vec4(pos, 0.0, 1.0);
  o_tex0 = tex.xyxy + delta0;
  o_tex1 = tex.xyxy + delta1;
  o_tex2 = tex.xyxy + delta2;
  o_tex3 = tex.xyxy + delta3;
  o_tex4 = tex.xyxy + delta4;
  o_tex5 = tex.xyxy + delta5;
  o_tex6 = tex.xyxy + delta6;
  o_tex7 = tex.xyxy + delta7;
}
)")

JY_SHADER_SOURCE(render_target_filter_uni16_2_fp, R"(
precision mediump float;
uniform mediump sampler2D TextureSampler;
varying mediump vec4 o_tex0;
varying mediump vec4 o_tex1;
varying mediump vec4 o_tex2;
varying mediump vec4 o_tex3;
varying mediump vec4 o_tex4;
varying mediump vec4 o_tex5;
varying mediump vec4 o_tex6;
varying mediump vec4 o_tex7;
vec4 pair(vec4 at) {
  return texture2D(TextureSampler, at.xy) + texture2D(TextureSampler, at.zw);
}
void main() {
  gl_FragColor = 0.0625 * (pair(o_tex0) + pair(o_tex1) + pair(o_tex2) + pair(o_tex3)
      + pair(o_tex4) + pair(o_tex5) + pair(o_tex6) + pair(o_tex7));
}
)")

JY_SHADER_SOURCE(render_target_filter_s15tap_fp, R"(
precision mediump float;
uniform mediump sampler2D TextureSampler;
uniform vec4 delta0;
uniform vec4 delta1;
uniform vec4 delta2;
uniform vec4 delta3;
uniform vec4 weights0;
uniform vec4 weights1;
varying mediump vec2 o_tex;
vec4 tap(vec2 offset) {
  return texture2D(TextureSampler, o_tex + offset) + texture2D(TextureSampler, o_tex - offset);
}
void main() {
  gl_FragColor = texture2D(TextureSampler, o_tex) * weights0.x
      + tap(delta0.xy) * weights0.y + tap(delta0.zw) * weights0.z
      + tap(delta1.xy) * weights0.w + tap(delta1.zw) * weights1.x
      + tap(delta2.xy) * weights1.y + tap(delta2.zw) * weights1.z
      + tap(delta3.xy) * weights1.w;
}
)")

// What lies above the threshold, stretched back to the full range; the
// target clamps below 0. The divisor keeps a threshold of 1 finite.
JY_SHADER_SOURCE(render_target_filter_threshold_fp, R"(
precision mediump float;
uniform mediump sampler2D TextureSampler;
uniform float threshold;
varying mediump vec2 o_tex;
void main() {
  gl_FragColor = (texture2D(TextureSampler, o_tex) - threshold) / max(1.0 - threshold, 1.0 / 255.0);
}
)")

JY_SHADER_SOURCE(render_target_filter_glow1_fp, R"(
precision mediump float;
uniform mediump sampler2D OrigTextureSampler;
uniform mediump sampler2D GlowTextureSampler;
uniform vec4 parameters;
varying mediump vec2 o_tex;
void main() {
  vec3 glow = texture2D(GlowTextureSampler, o_tex).rgb;
  vec3 original = texture2D(OrigTextureSampler, o_tex).rgb;
  gl_FragColor = vec4(glow * parameters.x + original * parameters.y, 1.0);
}
)")

JY_SHADER_SOURCE(render_target_filter_glow1_000_fp, R"(
precision mediump float;
uniform mediump sampler2D OrigTextureSampler;
uniform mediump sampler2D GlowTextureSampler;
uniform float parameter;
varying mediump vec2 o_tex;
void main() {
  vec3 glow = texture2D(GlowTextureSampler, o_tex).rgb;
  vec3 original = texture2D(OrigTextureSampler, o_tex).rgb;
  gl_FragColor = vec4(glow * parameter + original, 1.0);
}
)")

const unsigned char* const render_target_filter_dof_glow2_fp = kDofGlow2.data();
// size() counts b's terminator, so size() - 1 is the text's length, matching the counts the macro
// gives the other sources.
const int render_target_filter_dof_glow2_fp_size = static_cast<int>(kDofGlow2.size() - 1);
const unsigned char* const render_target_filter_dof_glow3_fp = kDofGlow3.data();
const int render_target_filter_dof_glow3_fp_size = static_cast<int>(kDofGlow3.size() - 1);

}  // namespace Jy::ShaderCode
