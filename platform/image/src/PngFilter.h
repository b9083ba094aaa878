// PNG row filters undone: None, Sub, Up, Average and Paeth, as the format
// defines them (bytes mod 256, `bpp` bytes to the pixel on the left, at
// least one). SSE2 where the machine has it: one pixel of up to 8 bytes a
// step for the filters that chain along the row, 16 bytes a step for Up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vorn {
namespace Image {
namespace detail {

// What Unfilter may read past the end of `in` and `prior`.
constexpr size_t kPadding = 8;

namespace filter {

inline uint8_t Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Any bpp; `prior` may be null (the first row: a row of zeros).
inline void Scalar(int type, const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t n,
                   size_t bpp)
{
    const size_t lead = bpp < n ? bpp : n;
    switch (type) {
    case 1:
        std::memmove(out, in, lead);
        for (size_t i = bpp; i < n; ++i)
            out[i] = static_cast<uint8_t>(in[i] + out[i - bpp]);
        break;
    case 2:
        if (!prior)
            std::memmove(out, in, n);
        else
            for (size_t i = 0; i < n; ++i)
                out[i] = static_cast<uint8_t>(in[i] + prior[i]);
        break;
    case 3:
        for (size_t i = 0; i < lead; ++i)
            out[i] = static_cast<uint8_t>(in[i] + (prior ? prior[i] >> 1 : 0));
        for (size_t i = bpp; i < n; ++i)
            out[i] = static_cast<uint8_t>(in[i] + ((out[i - bpp] + (prior ? prior[i] : 0)) >> 1));
        break;
    case 4:
        if (!prior) {
            Scalar(1, in, out, nullptr, n, bpp);
            break;
        }
        for (size_t i = 0; i < lead; ++i)
            out[i] = static_cast<uint8_t>(in[i] + prior[i]);
        for (size_t i = bpp; i < n; ++i)
            out[i] = static_cast<uint8_t>(in[i] + Paeth(out[i - bpp], prior[i], prior[i - bpp]));
        break;
    default:
        std::memmove(out, in, n);
        break;
    }
}

#if defined(__SSE2__)

// One pixel, read as 4 or 8 bytes: the lanes past B are never stored.
template <size_t B>
inline __m128i Load(const uint8_t* p)
{
    if (B <= 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return _mm_cvtsi32_si128(static_cast<int>(v));
    }
    uint64_t v;
    std::memcpy(&v, p, 8);
    return _mm_cvtsi64_si128(static_cast<long long>(v));
}

template <size_t B>
inline void Store(uint8_t* p, __m128i v)
{
    const uint64_t x = static_cast<uint64_t>(_mm_cvtsi128_si64(v));
    std::memcpy(p, &x, B);
}

inline void Up(const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t n)
{
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi8(x, b));
    }
    for (; i < n; ++i)
        out[i] = static_cast<uint8_t>(in[i] + prior[i]);
}

// B bytes a pixel, 1 to 8; n a multiple of B; `in` and `prior` readable
// kPadding bytes past n.
template <size_t B>
inline void Chained(int type, const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t n)
{
    const __m128i zero = _mm_setzero_si128();
    if (type == 1 || (type == 4 && !prior)) { // Paeth over zeros is Sub
        __m128i a = zero;
        for (size_t i = 0; i < n; i += B) {
            a = _mm_add_epi8(Load<B>(in + i), a);
            Store<B>(out + i, a);
        }
    } else if (type == 3 && prior) {
        const __m128i one = _mm_set1_epi8(1);
        __m128i a = zero;
        for (size_t i = 0; i < n; i += B) {
            const __m128i b = Load<B>(prior + i);
            // floor((a + b) / 2): the rounding-up average less the odd bit
            const __m128i avg = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
            a = _mm_add_epi8(Load<B>(in + i), avg);
            Store<B>(out + i, a);
        }
    } else if (type == 4) {
        __m128i a = zero, c = zero; // 16-bit lanes
        for (size_t i = 0; i < n; i += B) {
            const __m128i b = _mm_unpacklo_epi8(Load<B>(prior + i), zero);
            const __m128i x = _mm_unpacklo_epi8(Load<B>(in + i), zero);
            const __m128i pbc = _mm_sub_epi16(b, c); // p - a
            const __m128i pac = _mm_sub_epi16(a, c); // p - b
            const __m128i psum = _mm_add_epi16(pbc, pac); // p - c
            const __m128i pa = _mm_max_epi16(pbc, _mm_sub_epi16(zero, pbc));
            const __m128i pb = _mm_max_epi16(pac, _mm_sub_epi16(zero, pac));
            const __m128i pc = _mm_max_epi16(psum, _mm_sub_epi16(zero, psum));
            const __m128i least = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
            // a on a tie with anything, then b on a tie with c
            const __m128i takeB = _mm_cmpeq_epi16(pb, least);
            const __m128i takeA = _mm_cmpeq_epi16(pa, least);
            __m128i nearest = _mm_or_si128(_mm_and_si128(takeB, b), _mm_andnot_si128(takeB, c));
            nearest = _mm_or_si128(_mm_and_si128(takeA, a), _mm_andnot_si128(takeA, nearest));
            a = _mm_and_si128(_mm_add_epi16(x, nearest), _mm_set1_epi16(0xFF));
            Store<B>(out + i, _mm_packus_epi16(a, a));
            c = b;
        }
    } else {
        Scalar(type, in, out, prior, n, B);
    }
}

#endif

} // namespace filter

// Undoes one row's filter (type 0 to 4; the caller refuses others). `out`
// may be `in`, or start before it (each byte is read before any write can
// reach it); `prior` is the row above as reconstructed, null for the first.
// `in` and `prior` must stay readable kPadding bytes past n.
inline void Unfilter(int type, const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t n,
                     size_t bpp)
{
    if (type == 0) {
        if (out != in)
            std::memmove(out, in, n);
        return;
    }
#if defined(__SSE2__)
    if (type == 2 && prior) {
        filter::Up(in, out, prior, n);
        return;
    }
    if (n % bpp == 0) {
        switch (bpp) {
        case 3: filter::Chained<3>(type, in, out, prior, n); return;
        case 4: filter::Chained<4>(type, in, out, prior, n); return;
        case 6: filter::Chained<6>(type, in, out, prior, n); return;
        case 8: filter::Chained<8>(type, in, out, prior, n); return;
        default: break;
        }
    }
#endif
    filter::Scalar(type, in, out, prior, n, bpp);
}

} // namespace detail
} // namespace Image
} // namespace Vorn
