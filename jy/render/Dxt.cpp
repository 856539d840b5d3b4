/*
 * Encodes 4 x 4 pixel blocks into S3TC colour and alpha blocks and decodes them back. Colour
 * encoding converts the pixels to a luma/chroma space whose chroma is scaled by x. It picks end
 * points along the principal axis, snaps them to 5:6:5 and refines them by least squares while the
 * weighted error keeps falling. The DXT1 and DXT5 entry points then keep the lowest-scoring of the
 * single-, three- and four-colour candidates they try. The single-colour path reads the
 * scTable31/scTable63 lookup tables, so initialize must have run before any encoder call. Alpha
 * encoding tries both the eight-value and six-value layouts, and the decoders rebuild each palette
 * by the same rules before reading the packed indices.
 */
#include "jy/render/Dxt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Jy::Dxt {

// Indexed by the target 8-bit value; element [0] is the end point that takes the two-thirds share
// and [1] the one that takes one third, both filled by initTables.
std::uint8_t scTable31[256][2];
std::uint8_t scTable63[256][2];
// Equal weights for every pixel, which DXT1 encoding passes to each colour encoder.
const float oneWeights[16] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                              1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
// Set by initialize once the tables are built, so later calls skip the rebuild.
bool initialized = false;

namespace {

// Widen a 5- or 6-bit channel to 8 bits by repeating its top bits in the low ones, so 0 maps to 0
// and the maximum to 255: e5(31) = 248 | 7 = 255, e5(16) = 128 | 4 = 132.
constexpr std::int32_t e5(std::int32_t n) { return (n << 3) | (n >> 2); }
constexpr std::int32_t e6(std::int32_t n) { return (n << 2) | (n >> 4); }

// Index weights of the end-point fit: palette entry -> position on the line.
constexpr std::int32_t kWeights3[3] = {2, 0, 1};
// Palette entry 0 sits at the far end (maxWeight) and entry 1 at 0, matching the two fits in
// optimizeEndPoints_YCbCr whose intercepts become entries 0 and 1; in four colours entry 2 is a
// third of the way from entry 0, so at position 2 counted from entry 1.
constexpr std::int32_t kWeights4[4] = {3, 0, 2, 1};
// Swapping the stored end points swaps indices 0 and 1, while the midpoint, index 2, stays put.
constexpr std::int32_t kSwap3[3] = {1, 0, 2};
// Four-colour indices when the end points are stored the other way round.
constexpr std::int32_t kSwap4[4] = {1, 0, 3, 2};

// Nearest integer, ties to even.
std::int32_t nearest(float v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

// Squared Euclidean distance; the chroma terms already carry the x scale, so x sets how much
// chroma error counts against luma error.
float distance(const Ycc& a, const Ycc& b) {
  const float dy = a.y - b.y;
  const float db = a.cb - b.cb;
  const float dr = a.cr - b.cr;
  return dy * dy + db * db + dr * dr;
}

struct Rgb {
  float r, g, b;
};

// Back to RGB in units of 1.0.
Rgb toRgb(const Ycc& c, float x) {
  // Undoes the x scale and the 0.5 offset that toYcc gives chroma, then applies the inverse
  // transform.
  const float cb = c.cb / x - 0.5f;
  const float cr = c.cr / x - 0.5f;
  return {c.y + 1.402f * cr, c.y - 0.34414f * cb - 0.71414f * cr, c.y + 1.772f * cb};
}

// The 5:6:5 end point nearest an RGB colour in units of 1.0, as a colour and
// its 16-bit code.
std::uint16_t quantize(Rgb rgb, float x, Ycc& out) {
  // Rounds each channel to its 5- or 6-bit grid and clamps, so an out-of-range input lands on the
  // nearest edge code; out receives the widened, snapped colour rather than the input.
  const std::int32_t r = std::clamp(nearest(rgb.r * 31.0f), 0, 31);
  const std::int32_t g = std::clamp(nearest(rgb.g * 63.0f), 0, 63);
  const std::int32_t b = std::clamp(nearest(rgb.b * 31.0f), 0, 31);
  out = toYcc(static_cast<float>(e5(r)), static_cast<float>(e6(g)), static_cast<float>(e5(b)), x);
  // Red in the top 5 bits, green in the middle 6, blue in the low 5; pure white packs to 0xFFFF.
  return static_cast<std::uint16_t>(r << 11 | g << 5 | b);
}

// Snaps c in place to the nearest 5:6:5 colour and returns its code, keeping palette end points on
// values a block can store.
std::uint16_t quantize(Ycc& c, float x) { return quantize(toRgb(c, x), x, c); }

// rgb holds 16 pixels of three bytes each, in block order.
void toYccBlock(const std::uint8_t* rgb, float x, Ycc* colors) {
  for (std::int32_t i = 0; i < 16; ++i) {
    colors[i] = toYcc(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], x);
  }
}

// The mid-point of palette entries 0 and 1 in 8-bit RGB.
void calculate3Colors(Ycc* palette, float x) {
  const Rgb a = toRgb(palette[0], x);
  const Rgb b = toRgb(palette[1], x);
  palette[2] = toYcc(static_cast<float>(nearest(255.0f * (a.r + b.r) / 2.0f)),
                     static_cast<float>(nearest(255.0f * (a.g + b.g) / 2.0f)),
                     static_cast<float>(nearest(255.0f * (a.b + b.b) / 2.0f)), x);
}

// Little-endian, the byte order the block format uses for its 16-bit end points.
void store16(std::uint8_t* out, std::uint16_t v) {
  out[0] = static_cast<std::uint8_t>(v);
  out[1] = static_cast<std::uint8_t>(v >> 8);
}

void store32(std::uint8_t* out, std::uint32_t v) {
  for (std::int32_t i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint16_t load16(const std::uint8_t* in) { return static_cast<std::uint16_t>(in[0] | in[1] << 8); }

// The shared body of the three- and four-colour encoders.
template <std::int32_t N>
float compressColors(const std::uint8_t* rgb, const float* weights, std::uint8_t* out, float x) {
  // index and error are chosen at compile time, so each instantiation calls its own mode's helpers
  // directly.
  constexpr IndexFunction index = N == 3 ? color3Index : color4Index;
  constexpr auto error = N == 3 ? color3Error : color4Error;
  const auto derive = [x](Ycc* palette) {
    if constexpr (N == 3) {
      calculate3Colors(palette, x);
    } else {
      calculate4Colors_YCbCr(palette, x);
    }
  };
  Ycc colors[16];
  toYccBlock(rgb, x, colors);
  Ycc palette[4];
  // The start is the pair of extreme pixels along the principal axis, snapped to storable values
  // before the interpolated entries are derived from them.
  calculatePcaEndPoints(colors, weights, palette[0], palette[1]);
  quantize(palette[0], x);
  quantize(palette[1], x);
  derive(palette);
  float best = error(colors, weights, palette);
  // At most four refinements. Each one re-indexes the pixels against the current palette and
  // refits; a pass that does not strictly lower the error is undone and ends the loop, so best
  // always matches the palette that is kept.
  for (std::int32_t pass = 0; pass < 4; ++pass) {
    Ycc saved[4];
    std::memcpy(saved, palette, sizeof palette);
    optimizeEndPoints_YCbCr(x, colors, weights, N - 1, N == 3 ? kWeights3 : kWeights4, index, palette);
    derive(palette);
    const float e = error(colors, weights, palette);
    if (e >= best) {
      std::memcpy(palette, saved, sizeof palette);
      break;
    }
    best = e;
  }
  Ycc end = palette[0];
  // The end points are already on the 5:6:5 grid, so quantizing these copies only recovers their
  // codes.
  const std::uint16_t c0 = quantize(end, x);
  end = palette[1];
  const std::uint16_t c1 = quantize(end, x);
  // Three colours need c0 <= c1 in the block, four need c0 > c1.
  const bool swap = N == 3 ? c1 < c0 : c0 < c1;
  // The decoder picks its mode by comparing the stored codes, so storing them in swapped order
  // also requires remapping the indices below.
  store16(out, swap ? c1 : c0);
  store16(out + 2, swap ? c0 : c1);
  std::uint32_t bits = 0;
  // Equal codes leave every index at 0, which decodes to the end point itself in either mode; a
  // four-colour block with c0 == c1 is read back as three-colour, and index 0 is still c0.
  if (c0 != c1) {
    for (std::int32_t i = 0; i < 16; ++i) {
      std::int32_t k = index(colors[i], palette);
      if (swap) k = N == 3 ? kSwap3[k] : kSwap4[k];
      // Two bits per pixel, with pixel 0 in the lowest bits.
      bits |= static_cast<std::uint32_t>(k) << (2 * i);
    }
  }
  store32(out + 4, bits);
  // The weighted error of the kept palette, which the DXT1 and DXT5 entry points compare against
  // the other candidates.
  return best;
}

// Palette of a colour block: four RGB colours (entry 3 black in the
// three-colour mode).
void colorPalette(const std::uint8_t* block, std::uint8_t palette[4][3]) {
  const std::uint16_t c0 = load16(block);
  const std::uint16_t c1 = load16(block + 2);
  const std::int32_t a[3] = {e5(c0 >> 11), e6((c0 >> 5) & 63), e5(c0 & 31)};
  const std::int32_t b[3] = {e5(c1 >> 11), e6((c1 >> 5) & 63), e5(c1 & 31)};
  for (std::int32_t k = 0; k < 3; ++k) {
    palette[0][k] = static_cast<std::uint8_t>(a[k]);
    palette[1][k] = static_cast<std::uint8_t>(b[k]);
    // Strictly greater codes select four colours, while equal or smaller ones select three plus
    // black. Integer division truncates, so end points 255 and 0 give 170 and 85.
    if (c0 > c1) {
      palette[2][k] = static_cast<std::uint8_t>((2 * a[k] + b[k]) / 3);
      palette[3][k] = static_cast<std::uint8_t>((a[k] + 2 * b[k]) / 3);
    } else {
      palette[2][k] = static_cast<std::uint8_t>((a[k] + b[k]) / 2);
      palette[3][k] = 0;
    }
  }
}

// The 48 index bits of an alpha block, taken from bytes 2 to 7, three bits per pixel with pixel 0
// lowest.
std::uint64_t alphaBits(const std::uint8_t* block) {
  std::uint64_t bits = 0;
  for (std::int32_t i = 0; i < 6; ++i) bits |= std::uint64_t{block[2 + i]} << (8 * i);
  return bits;
}

// Writes an alpha block of the given end points and palette, indices by
// nearest value (lowest index on ties); returns the squared error.
std::int32_t writeAlpha(const std::uint8_t* alpha, std::uint8_t a0, std::uint8_t a1,
                        const std::int32_t* palette, std::uint8_t* out) {
  std::uint64_t bits = 0;
  std::int32_t total = 0;
  for (std::int32_t i = 0; i < 16; ++i) {
    std::int32_t best = 0;
    std::int32_t bestError = std::numeric_limits<std::int32_t>::max();
    for (std::int32_t k = 0; k < 8; ++k) {
      const std::int32_t d = alpha[i] - palette[k];
      // The strict comparison keeps the lowest index on ties.
      if (d * d < bestError) {
        bestError = d * d;
        best = k;
      }
    }
    // The total is at most 16 · 255² = 1040400, well inside 32 bits.
    total += bestError;
    bits |= static_cast<std::uint64_t>(best) << (3 * i);
  }
  out[0] = a0;
  out[1] = a1;
  for (std::int32_t i = 0; i < 6; ++i) out[2 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return total;
}

// The six-value alpha layout holds the two end points, four values in fifths between them, then 0
// and 255. For a0 = 10 and a1 = 60 the inner values are 20, 30, 40 and 50.
void sixValuePalette(std::int32_t a0, std::int32_t a1, std::int32_t* palette) {
  palette[0] = a0;
  palette[1] = a1;
  for (std::int32_t k = 1; k <= 4; ++k) palette[1 + k] = ((5 - k) * a0 + k * a1) / 5;
  palette[6] = 0;
  palette[7] = 255;
}

}  // namespace

// Searches every end-point pair exhaustively for each target value; strict comparisons keep the
// first pair found on ties, which is the one with the smallest j, then the smallest k.
void initTables() {
  for (std::int32_t v = 0; v < 256; ++v) {
    // Larger than any possible squared error (at most 255²), so the first pair always replaces it.
    std::int32_t best = 1000000;
    for (std::int32_t j = 0; j < 32; ++j) {
      for (std::int32_t k = 0; k < 32; ++k) {
        const std::int32_t d = (2 * e5(j) + e5(k)) / 3 - v;
        if (d * d < best) {
          best = d * d;
          scTable31[v][0] = static_cast<std::uint8_t>(j);
          scTable31[v][1] = static_cast<std::uint8_t>(k);
        }
      }
    }
    best = 1000000;
    for (std::int32_t j = 0; j < 64; ++j) {
      for (std::int32_t k = 0; k < 64; ++k) {
        // Each unit of distance from the target costs 64 and each unit of spread between the two
        // widened end points costs 1, so among equally close pairs the one whose end points lie
        // nearest each other wins.
        const std::int32_t e = std::abs(e6(k) - e6(j)) + 64 * std::abs((2 * e6(j) + e6(k)) / 3 - v);
        if (e < best) {
          best = e;
          scTable63[v][0] = static_cast<std::uint8_t>(j);
          scTable63[v][1] = static_cast<std::uint8_t>(k);
        }
      }
    }
  }
}

void initialize() {
  if (initialized) return;
  initTables();
  initialized = true;
}

Ycc toYcc(float r, float g, float b, float x) {
  // Luma comes out in units of 1.0, with white giving 1.0; each chroma component is centred on 0.5
  // and multiplied by x, so white gives 0.5 · x for both.
  return {0.0011725491f * r + 0.002301961f * g + 0.00044705885f * b,
          x * (0.5f - 0.00066156866f * r - 0.0012992157f * g + 0.0019607844f * b),
          x * (0.5f + 0.0019607844f * r - 0.0016419609f * g - 0.00031882353f * b)};
}

void calculatePcaEndPoints(const Ycc* colors, const float* weights, Ycc& end0, Ycc& end1) {
  // Ycc members start at zero, so mean and the bounds below accumulate from a known state.
  Ycc mean;
  Ycc lo = colors[0];
  Ycc hi = colors[0];
  for (std::int32_t i = 0; i < 16; ++i) {
    // Each term is weighted and then divided by 16 whatever the weights add up to, so with every
    // weight at 1 this is the plain mean.
    const float s = weights[i] / 16.0f;
    mean.y += s * colors[i].y;
    mean.cb += s * colors[i].cb;
    mean.cr += s * colors[i].cr;
    lo = {std::min(lo.y, colors[i].y), std::min(lo.cb, colors[i].cb), std::min(lo.cr, colors[i].cr)};
    hi = {std::max(hi.y, colors[i].y), std::max(hi.cb, colors[i].cb), std::max(hi.cr, colors[i].cr)};
  }
  float yy = 0.0f, yb = 0.0f, yr = 0.0f, bb = 0.0f, br = 0.0f, rr = 0.0f;
  for (std::int32_t i = 0; i < 16; ++i) {
    const float dy = weights[i] * colors[i].y - mean.y;
    const float db = weights[i] * colors[i].cb - mean.cb;
    const float dr = weights[i] * colors[i].cr - mean.cr;
    yy += dy * dy;
    yb += dy * db;
    yr += dy * dr;
    bb += db * db;
    br += db * dr;
    rr += dr * dr;
  }
  // The bounding-box diagonal seeds eight power iterations with the covariance matrix, which turn
  // v toward the axis of greatest spread.
  Ycc v{hi.y - lo.y, hi.cb - lo.cb, hi.cr - lo.cr};
  for (std::int32_t n = 0; n < 8; ++n) {
    const Ycc m{yy * v.y + yb * v.cb + yr * v.cr, yb * v.y + bb * v.cb + br * v.cr,
                yr * v.y + br * v.cb + rr * v.cr};
    const float length = std::sqrt(m.y * m.y + m.cb * m.cb + m.cr * m.cr);
    if (length > 1e-10f) {
      v = {m.y / length, m.cb / length, m.cr / length};
    } else {
      v = {m.y * length, m.cb * length, m.cr * length};
    }
  }
  end0 = {};
  end1 = {};
  float lowest = 1e20f;
  float highest = -1e20f;
  for (std::int32_t i = 0; i < 16; ++i) {
    // Zero-weight pixels cannot become end points, and strict comparisons keep the first pixel on
    // ties.
    if (weights[i] == 0.0f) continue;
    const float p = v.y * colors[i].y + v.cb * colors[i].cb + v.cr * colors[i].cr;
    if (p < lowest) {
      lowest = p;
      end0 = colors[i];
    }
    if (p > highest) {
      highest = p;
      end1 = colors[i];
    }
  }
}

// Weights only decide which pixels take part: each nonzero-weight pixel counts once in n and in
// the sums. A pixel indexed to palette[0] gets m = maxWeight and o = 0, so it sits at the
// intercept of the o fit.
void optimizeEndPoints_YCbCr(float x, const Ycc* colors, const float* weights, std::int32_t maxWeight,
                             const std::int32_t* weightOf, IndexFunction index, Ycc* palette) {
  // Two straight-line fits p = A + B·t, one with t = m, one with t = a - m;
  // each end point is the intercept of its own fit.
  float n = 0.0f, sm = 0.0f, smm = 0.0f, sn = 0.0f, snn = 0.0f;
  Ycc sp, spm, spn;
  const auto a = static_cast<float>(maxWeight);
  for (std::int32_t i = 0; i < 16; ++i) {
    if (weights[i] == 0.0f) continue;
    const auto m = static_cast<float>(weightOf[index(colors[i], palette)]);
    const float o = a - m;
    const Ycc& p = colors[i];
    n += 1.0f;
    sm += m;
    smm += m * m;
    sn += o;
    snn += o * o;
    sp = {sp.y + p.y, sp.cb + p.cb, sp.cr + p.cr};
    spm = {spm.y + p.y * m, spm.cb + p.cb * m, spm.cr + p.cr * m};
    spn = {spn.y + p.y * o, spn.cb + p.cb * o, spn.cr + p.cr * o};
  }
  const auto fit = [&](float s, float ss, const Ycc& cross, Ycc& end) {
    // The intercept is A = (Σt²·Σp − Σt·Σpt) / (n·Σt² − (Σt)²). A zero determinant, as when every
    // counted pixel shares one index or none is counted, leaves that end point as it was.
    const float det = n * ss - s * s;
    if (det == 0.0f) return;
    Ycc line{(ss * sp.y - s * cross.y) / det, (ss * sp.cb - s * cross.cb) / det,
             (ss * sp.cr - s * cross.cr) / det};
    Rgb rgb = toRgb(line, x);
    // Clamping to the displayable range before snapping keeps an overshooting intercept on an edge
    // code.
    rgb = {std::clamp(rgb.r, 0.0f, 1.0f), std::clamp(rgb.g, 0.0f, 1.0f), std::clamp(rgb.b, 0.0f, 1.0f)};
    quantize(rgb, x, end);
  };
  fit(sn, snn, spn, palette[0]);
  fit(sm, smm, spm, palette[1]);
}

void calculate4Colors_YCbCr(Ycc* palette, float x) {
  const Rgb a = toRgb(palette[0], x);
  const Rgb b = toRgb(palette[1], x);
  // 85 · (2a + b) equals 255 · (2a + b) / 3 in 8-bit units, rounded to the nearest integer.
  palette[2] = toYcc(static_cast<float>(nearest(85.0f * (2.0f * a.r + b.r))),
                     static_cast<float>(nearest(85.0f * (2.0f * a.g + b.g))),
                     static_cast<float>(nearest(85.0f * (2.0f * a.b + b.b))), x);
  palette[3] = toYcc(static_cast<float>(nearest(85.0f * (a.r + 2.0f * b.r))),
                     static_cast<float>(nearest(85.0f * (a.g + 2.0f * b.g))),
                     static_cast<float>(nearest(85.0f * (a.b + 2.0f * b.b))), x);
}

std::int32_t color3Index(const Ycc& color, const Ycc* palette) {
  const float d0 = distance(color, palette[0]);
  const float d1 = distance(color, palette[1]);
  const float d2 = distance(color, palette[2]);
  // Entry 2 wins only when it is strictly nearer than both end points; on any other tie the lower
  // index wins.
  if (d2 < d0 && d2 < d1) return 2;
  return d1 < d0 ? 1 : 0;
}

std::int32_t color4Index(const Ycc& color, const Ycc* palette) {
  const float d0 = distance(color, palette[0]);
  const float d1 = distance(color, palette[1]);
  const float d2 = distance(color, palette[2]);
  const float d3 = distance(color, palette[3]);
  if (d3 < d0 && d3 < d1 && d3 < d2) return 3;
  if (d2 < d0 && d2 < d1) return 2;
  return d1 < d0 ? 1 : 0;
}

// Sums each pixel's squared distance to its nearest entry, times that pixel's weight.
float color3Error(const Ycc* colors, const float* weights, const Ycc* palette) {
  float total = 0.0f;
  for (std::int32_t i = 0; i < 16; ++i) {
    total += weights[i] * distance(colors[i], palette[color3Index(colors[i], palette)]);
  }
  return total;
}

float color4Error(const Ycc* colors, const float* weights, const Ycc* palette) {
  float total = 0.0f;
  for (std::int32_t i = 0; i < 16; ++i) {
    total += weights[i] * distance(colors[i], palette[color4Index(colors[i], palette)]);
  }
  return total;
}

float compress3Colors_YCbCr(const std::uint8_t* rgb, const float* weights, std::uint8_t* out, float x) {
  return compressColors<3>(rgb, weights, out, x);
}

float compress4Colors_YCbCr(const std::uint8_t* rgb, const float* weights, std::uint8_t* out, float x) {
  return compressColors<4>(rgb, weights, out, x);
}

// The weighted sum divided by 16, rounded and clamped per channel, gives the target 8-bit value;
// the tables supply the end-point codes whose two-thirds interpolation comes nearest to it.
float compressSingleColor_YCbCr(const std::uint8_t* rgb, const float* weights, std::uint8_t* out, float x) {
  float sum[3] = {0.0f, 0.0f, 0.0f};
  for (std::int32_t i = 0; i < 16; ++i) {
    const float s = weights[i] / 16.0f;
    for (std::int32_t k = 0; k < 3; ++k) sum[k] += s * static_cast<float>(rgb[3 * i + k]);
  }
  std::int32_t j[3];
  std::int32_t kk[3];
  for (std::int32_t c = 0; c < 3; ++c) {
    const std::int32_t target = std::clamp(nearest(sum[c]), 0, 255);
    const std::uint8_t* pair = c == 1 ? scTable63[target] : scTable31[target];
    j[c] = pair[0];
    kk[c] = pair[1];
  }
  const auto code = [](const std::int32_t* v) {
    return static_cast<std::uint16_t>(v[0] << 11 | v[1] << 5 | v[2]);
  };
  const std::uint16_t a = code(j);
  const std::uint16_t c = code(kk);
  // The larger code goes first so the decoder uses four colours. If j's code is larger, every
  // index is 2 (0xAAAAAAAA), the entry two thirds toward j. Otherwise the order is reversed and
  // every index is 3 (0xFFFFFFFF), which also lies two thirds toward j. Equal codes make a
  // three-colour block whose index 2 is that same colour.
  store16(out, a < c ? c : a);
  store16(out + 2, a < c ? a : c);
  store32(out + 4, a < c ? 0xFFFFFFFFu : 0xAAAAAAAAu);
  float shown[3];
  for (std::int32_t ch = 0; ch < 3; ++ch) {
    const auto e = ch == 1 ? e6 : e5;
    // The colour the decoder rebuilds from the chosen pair; the returned error is each pixel's
    // unweighted squared distance to it.
    shown[ch] = static_cast<float>(nearest(static_cast<float>(e(kk[ch]) + 2 * e(j[ch])) / 3.0f));
  }
  const Ycc target = toYcc(shown[0], shown[1], shown[2], x);
  Ycc colors[16];
  toYccBlock(rgb, x, colors);
  float total = 0.0f;
  for (const Ycc& color : colors) total += distance(color, target);
  return total;
}

void compressDxt1_YCbCr(const std::uint8_t* rgb, std::uint8_t* out, float x) {
  std::uint8_t three[8];
  std::uint8_t four[8];
  std::uint8_t single[8];
  const float e3 = compress3Colors_YCbCr(rgb, oneWeights, three, x);
  const float e4 = compress4Colors_YCbCr(rgb, oneWeights, four, x);
  const float e1 = compressSingleColor_YCbCr(rgb, oneWeights, single, x);
  // On ties, four colours are preferred first, then single colour over three.
  if (e4 <= e3 && e4 <= e1) {
    std::memcpy(out, four, 8);
  } else if (e3 < e1) {
    std::memcpy(out, three, 8);
  } else {
    std::memcpy(out, single, 8);
  }
}

void compressDxt5_YCbCr(const std::uint8_t* rgb, const std::uint8_t* alpha, std::uint8_t* out, float x) {
  compressDxt5Alpha(alpha, out);
  float weights[16];
  // Weights run from 0.2 at alpha 0 to 1.0 at alpha 255, so more transparent pixels count less but
  // still count.
  for (std::int32_t i = 0; i < 16; ++i) weights[i] = 0.2f + 0.003137255f * static_cast<float>(alpha[i]);
  std::uint8_t four[8];
  std::uint8_t single[8];
  const float e4 = compress4Colors_YCbCr(rgb, weights, four, x);
  const float e1 = compressSingleColor_YCbCr(rgb, weights, single, x);
  // Only the four-colour and single-colour candidates are tried here; on equal error the
  // single-colour block is kept.
  std::memcpy(out + 8, e4 >= e1 ? single : four, 8);
}

std::int32_t compressDxt5Alpha(const std::uint8_t* alpha, std::uint8_t* out) {
  std::uint8_t eight[8];
  // The six-value result goes straight into out and is replaced by the eight-value block only when
  // that one is strictly better.
  const std::int32_t e1 = compressDxt5Alpha_m1(alpha, eight);
  const std::int32_t e2 = compressDxt5Alpha_m2(alpha, out);
  if (e1 < e2) std::memcpy(out, eight, 8);
  return e2;
}

std::int32_t compressDxt5Alpha_m1(const std::uint8_t* alpha, std::uint8_t* out) {
  // With a0 ≥ a1 the block keeps the eight-value layout whenever they differ; if all 16 values are
  // equal, every pixel takes index 0, which decodes to a0 in either layout.
  const std::uint8_t a0 = *std::max_element(alpha, alpha + 16);
  const std::uint8_t a1 = *std::min_element(alpha, alpha + 16);
  std::int32_t palette[8] = {a0, a1};
  for (std::int32_t k = 1; k <= 6; ++k) palette[1 + k] = ((7 - k) * a0 + k * a1) / 7;
  return writeAlpha(alpha, a0, a1, palette, out);
}

std::int32_t compressDxt5Alpha_m2(const std::uint8_t* alpha, std::uint8_t* out) {
  // Only values 1 to 254 become candidates, since 0 and 255 are always in this palette.
  bool present[256] = {};
  for (std::int32_t i = 0; i < 16; ++i) present[alpha[i]] = true;
  std::uint8_t values[16];
  std::int32_t count = 0;
  for (std::int32_t v = 1; v < 255; ++v) {
    if (present[v]) values[count++] = static_cast<std::uint8_t>(v);
  }
  std::int32_t palette[8];
  // Every pixel is 0 or 255, which the fixed entries hit exactly.
  if (count == 0) {
    sixValuePalette(0, 255, palette);
    writeAlpha(alpha, 0, 255, palette, out);
    return 0;
  }
  std::int32_t best = std::numeric_limits<std::int32_t>::max();
  std::uint8_t a0 = 0;
  std::uint8_t a1 = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    // j starts at i, so a0 ≤ a1, the order the decoder reads as six-value; every pair is tried and
    // the first one with the lowest error wins.
    for (std::int32_t j = i; j < count; ++j) {
      sixValuePalette(values[i], values[j], palette);
      std::int32_t total = 0;
      for (std::int32_t p = 0; p < 16; ++p) {
        std::int32_t nearestError = std::numeric_limits<std::int32_t>::max();
        for (const std::int32_t v : palette)
          nearestError = std::min(nearestError, (alpha[p] - v) * (alpha[p] - v));
        total += nearestError;
      }
      if (total < best) {
        best = total;
        a0 = values[i];
        a1 = values[j];
      }
    }
  }
  sixValuePalette(a0, a1, palette);
  // Recomputes the chosen pair's indices; the total it returns equals best.
  return writeAlpha(alpha, a0, a1, palette, out);
}

void decompressDxt1(const std::uint8_t* block, std::uint8_t* rgb) {
  std::uint8_t palette[4][3];
  colorPalette(block, palette);
  for (std::int32_t i = 0; i < 16; ++i) {
    // Byte 4 plus the row number holds that row's four indices, two bits each, with the leftmost
    // pixel lowest.
    const std::int32_t k = (block[4 + i / 4] >> (2 * (i % 4))) & 3;
    std::memcpy(rgb + 3 * i, palette[k], 3);
  }
}

void decompressDxt3Alpha(const std::uint8_t* block, std::uint8_t* alpha) {
  for (std::int32_t i = 0; i < 16; ++i) {
    // Four bits per pixel, low nibble first; multiplying by 17 widens 15 to 255.
    alpha[i] = static_cast<std::uint8_t>(17 * ((block[i / 2] >> (4 * (i % 2))) & 15));
  }
}

void decompressDxt5Alpha(const std::uint8_t* block, std::uint8_t* alpha) {
  const std::int32_t a0 = block[0];
  const std::int32_t a1 = block[1];
  std::int32_t palette[8] = {a0, a1};
  // The same ordering rule the encoders follow: a0 > a1 reads the eight-value layout, anything
  // else the six-value one.
  if (a0 > a1) {
    for (std::int32_t k = 1; k <= 6; ++k) palette[1 + k] = ((7 - k) * a0 + k * a1) / 7;
  } else {
    sixValuePalette(a0, a1, palette);
  }
  const std::uint64_t bits = alphaBits(block);
  for (std::int32_t i = 0; i < 16; ++i) alpha[i] = static_cast<std::uint8_t>(palette[(bits >> (3 * i)) & 7]);
}

void decompressDxt3(const std::uint8_t* block, std::uint8_t* rgb, std::uint8_t* alpha) {
  decompressDxt3Alpha(block, alpha);
  // The alpha half takes the first 8 bytes and the colour block follows, decoded by the DXT1 rules
  // including three-colour mode.
  decompressDxt1(block + 8, rgb);
}

void decompressDxt5(const std::uint8_t* block, std::uint8_t* rgb, std::uint8_t* alpha) {
  decompressDxt5Alpha(block, alpha);
  decompressDxt1(block + 8, rgb);
}

}  // namespace Jy::Dxt
