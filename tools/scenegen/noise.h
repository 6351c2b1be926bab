// scenegen/noise.h: deterministic gradient noise and the small colour maths the pictures use.
//
// Everything is a pure function of its inputs (integer hashing, no global generator), so the
// generated pictures are the same on every machine and every run.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace scenegen {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb mix(Rgb a, Rgb b, float t) { return a * (1.0f - t) + b * t; }
inline Rgb hex(std::uint32_t rgb)
{
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f};
}

// "Screen" blending: light added to light, never past white.
inline Rgb screen(Rgb a, Rgb b) { return {1 - (1 - a.r) * (1 - b.r), 1 - (1 - a.g) * (1 - b.g), 1 - (1 - a.b) * (1 - b.b)}; }

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float smoothstep(float e0, float e1, float x)
{
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

inline std::uint32_t hash(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

inline std::uint32_t hash2(std::int32_t x, std::int32_t y, std::uint32_t seed)
{
    return hash(static_cast<std::uint32_t>(x) * 0x27d4eb2dU ^ hash(static_cast<std::uint32_t>(y) + seed * 0x9e3779b9U));
}

// A value in [0, 1) from a hash.
inline float unit(std::uint32_t h) { return static_cast<float>(h >> 8) * (1.0f / 16777216.0f); }

// 2D gradient noise in about [-1, 1]. `period` > 0 makes it tile with that many cells.
inline float gradient_noise(float x, float y, std::uint32_t seed, std::int32_t period = 0)
{
    const float fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
    const float dx = x - fx, dy = y - fy;
    auto grad = [&](std::int32_t cx, std::int32_t cy, float px, float py) {
        if (period > 0) {
            cx = ((cx % period) + period) % period;
            cy = ((cy % period) + period) % period;
        }
        const float angle = unit(hash2(cx, cy, seed)) * 6.2831853f;
        return std::cos(angle) * px + std::sin(angle) * py;
    };
    const float ux = dx * dx * dx * (dx * (dx * 6 - 15) + 10);
    const float uy = dy * dy * dy * (dy * (dy * 6 - 15) + 10);
    const float n00 = grad(ix, iy, dx, dy), n10 = grad(ix + 1, iy, dx - 1, dy);
    const float n01 = grad(ix, iy + 1, dx, dy - 1), n11 = grad(ix + 1, iy + 1, dx - 1, dy - 1);
    const float a = n00 + (n10 - n00) * ux, b = n01 + (n11 - n01) * ux;
    return (a + (b - a) * uy) * 1.41421356f;
}

// Fractal sum of `octaves` noise layers, roughly in [-1, 1].
inline float fbm(float x, float y, std::uint32_t seed, int octaves, float gain = 0.5f, std::int32_t period = 0)
{
    float sum = 0, amplitude = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * gradient_noise(x, y, seed + static_cast<std::uint32_t>(i) * 131U, period);
        norm += amplitude;
        amplitude *= gain;
        x *= 2.0f;
        y *= 2.0f;
        period *= 2;
    }
    return sum / norm;
}

// A colour ramp through stops at increasing positions, eased between them.
struct Stop {
    float at;
    Rgb colour;
};

template <std::size_t N>
Rgb ramp(const Stop (&stops)[N], float t)
{
    if (t <= stops[0].at) return stops[0].colour;
    for (std::size_t i = 1; i < N; ++i) {
        if (t <= stops[i].at) {
            const float k = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
            return mix(stops[i - 1].colour, stops[i].colour, smoothstep(0.0f, 1.0f, k));
        }
    }
    return stops[N - 1].colour;
}

// 1D fractal noise for skylines, in about [-1, 1].
inline float fbm1(float x, std::uint32_t seed, int octaves) { return fbm(x, 0.37f, seed, octaves); }

}  // namespace scenegen
