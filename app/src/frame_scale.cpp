#include "frame_scale.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <marzipan/gfx.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Output columns x0..x1 - 1 of one enlarged row, one pixel at a time.
void scale_row_plain(const uint32_t* src, int scale, int x0, int x1, uint32_t* d, uint32_t fill) {
    for (int x = x0; x < x1; x++) *d++ = (src[x / scale] >> 8) | fill;
}

#if defined(__SSE2__)
// Lane i of output vector j (of the S that four source pixels become) repeats source lane
// (4j + i) / S.
template <int S>
constexpr int lanes(int j) {
    return _MM_SHUFFLE((4 * j + 3) / S, (4 * j + 2) / S, (4 * j + 1) / S, (4 * j) / S);
}

template <int S, bool Stream, int... J>
inline void store_group(__m128i v, __m128i* d, std::integer_sequence<int, J...>) {
    if constexpr (Stream)
        (_mm_stream_si128(d + J, _mm_shuffle_epi32(v, lanes<S>(J))), ...);
    else
        (_mm_storeu_si128(d + J, _mm_shuffle_epi32(v, lanes<S>(J))), ...);
}

template <int S, bool Stream>
void scale_row_stores(const uint32_t* src, __m128i* out, __m128i fill) {
    for (int x = 0; x < GFX_WIDTH; x += 4, out += S) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        store_group<S, Stream>(_mm_or_si128(_mm_srli_epi32(p, 8), fill), out,
                               std::make_integer_sequence<int, S>());
    }
}

// A whole enlarged row: four source pixels at a time become S vectors of four. Streaming
// stores need 16-byte alignment; a row without it is stored through the caches.
template <int S>
void scale_row_whole(const uint32_t* src, uint32_t* d, uint32_t fill, bool stream) {
    const __m128i f = _mm_set1_epi32(static_cast<int>(fill));
    __m128i* out = reinterpret_cast<__m128i*>(d);
    if (stream && (reinterpret_cast<uintptr_t>(d) & 15) == 0)
        scale_row_stores<S, true>(src, out, f);
    else
        scale_row_stores<S, false>(src, out, f);
}

using whole_row = void (*)(const uint32_t*, uint32_t*, uint32_t, bool);
constexpr whole_row kWholeRows[] = {nullptr,
                                    scale_row_whole<1>,
                                    scale_row_whole<2>,
                                    scale_row_whole<3>,
                                    scale_row_whole<4>,
                                    scale_row_whole<5>,
                                    scale_row_whole<6>,
                                    scale_row_whole<7>,
                                    scale_row_whole<8>};
constexpr int kWholeRowScales = sizeof(kWholeRows) / sizeof(kWholeRows[0]);
#endif
}  // namespace

void frame_scale_xrgb(const uint32_t* frame, int scale, frame_scale_part part, uint8_t* dest,
                      ptrdiff_t stride, uint32_t fill, frame_scale_stores stores) {
    if (scale < 1) return;
    const int x0 = std::max(part.x0, 0), y0 = std::max(part.y0, 0);
    const int x1 = std::min(part.x1, GFX_WIDTH * scale), y1 = std::min(part.y1, GFX_HEIGHT * scale);
    if (x0 >= x1 || y0 >= y1) return;
    // Clipping moves the first pixel written by the part's clipped columns and rows.
    dest += (y0 - part.y0) * stride + static_cast<ptrdiff_t>(x0 - part.x0) * 4;
#if defined(__SSE2__)
    const bool whole = x0 == 0 && x1 == GFX_WIDTH * scale && scale < kWholeRowScales;
#endif
    for (int y = y0; y < y1; y++, dest += stride) {
        const uint32_t* src = frame + (y / scale) * GFX_WIDTH;
        uint32_t* d = reinterpret_cast<uint32_t*>(dest);
#if defined(__SSE2__)
        if (whole) {
            kWholeRows[scale](src, d, fill, stores == frame_scale_stores::streaming);
            continue;
        }
#endif
        scale_row_plain(src, scale, x0, x1, d, fill);
    }
#if defined(__SSE2__)
    // Streamed lines reach memory before whoever reads the destination next.
    if (stores == frame_scale_stores::streaming) _mm_sfence();
#endif
}
