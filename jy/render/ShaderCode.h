#pragma once

// The engine's built-in GLSL ES 1.00 programs of the full-screen filters,
// each with its length in bytes (no terminating zero counted).

namespace Jy::ShaderCode {

#define JY_SHADER_CODE(name)              \
  extern const unsigned char* const name; \
  extern const int name##_size;

// Shared vertex program: attributes "pos" and "tex", varying "o_tex".
JY_SHADER_CODE(render_target_filter_vp)
// Copy of "TextureSampler".
JY_SHADER_CODE(render_target_filter_none_fp)
// Average of four samples at o_tex + delta0.xy, delta0.zw, delta1.xy,
// delta1.zw.
JY_SHADER_CODE(render_target_filter_uni4_fp)
// The 4 x 4 box: sixteen sample positions in eight varyings, averaged.
JY_SHADER_CODE(render_target_filter_uni16_2_vp)
JY_SHADER_CODE(render_target_filter_uni16_2_fp)
// Separable 15-tap blur along delta0..delta3 with weights0 and weights1.
JY_SHADER_CODE(render_target_filter_s15tap_fp)
// The glow's passes: what lies above "threshold", and the combines.
JY_SHADER_CODE(render_target_filter_threshold_fp)
JY_SHADER_CODE(render_target_filter_glow1_fp)
JY_SHADER_CODE(render_target_filter_glow1_000_fp)
JY_SHADER_CODE(render_target_filter_dof_glow2_fp)
JY_SHADER_CODE(render_target_filter_dof_glow3_fp)

#undef JY_SHADER_CODE

}  // namespace Jy::ShaderCode
