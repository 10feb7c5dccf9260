/*
 * Draws a landscape from a look's numbers. SceneAt stacks sky, sun glow, two ridges, meadow and
 * trees at one point, and each layer overwrites the colour where it lies. DrawScene averages four
 * such points per pixel, then grades each channel by the look's cast, contrast and lift and rounds
 * it to a byte.
 */
#include "tools/sample_scene/scene.h"

#include <algorithm>
#include <cmath>

namespace {

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

// Smoothstep gives 0 at or below edge0 and 1 at or above edge1, flat at both ends. At the midpoint
// t = 0.5, and 0.25·2 = 0.5.
double Smooth(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Height of a ridge, as a fraction of the image height from the top.
double Ridge(double x, double base, double phase, double roughness) {
    // Three sines of rising frequency, with roughness scaling only the middle one. At roughness 1
    // the ridge strays at most 0.085 from its base.
    return base + 0.05 * std::sin(x * 6.1 + phase) + 0.025 * std::sin(x * 17.3 + 2.0 * phase) * roughness +
           0.01 * std::sin(x * 41.0 + phase);
}

// The scene's colour at (x, y), both from 0 to 1, before grading.
Rgb SceneAt(const SceneLook& look, double x, double y, double aspect) {
    // Sky, with the sun's glow falling off with distance.
    const double dx = (x - look.sun_x) * aspect;
    // dx was scaled by the aspect, so distance is in units of the image height and the glow stays
    // round in a wide frame.
    const double dy = y - look.sun_y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    // The sky reaches the horizon colour 62% of the way down. At y = 0.31 it is a half mix.
    Rgb colour = Mix(look.sky_top, look.sky_horizon, Smooth(0.0, 0.62, y));
    // The glow weight is 0.55·e^(−7d): 0.55 at the sun's centre and about 0.27 at d = 0.1.
    colour = Mix(colour, look.sun, 0.55 * std::exp(-distance * 7.0));
    if (distance < 0.045) colour = look.sun;

    // Far hills in haze, lighter toward their tops.
    const double far = Ridge(x, 0.55, look.ridge_phase, 0.6);
    // At the ridge line the far hills are 35% toward the horizon colour, and this haze fades to
    // nothing 0.2 below.
    if (y > far) colour = Mix(look.far_hills, look.sky_horizon, 0.35 * (1.0 - Smooth(far, far + 0.2, y)));
    const double near = Ridge(x, 0.68, look.ridge_phase * 1.7 + 1.0, 1.0);
    if (y > near) colour = Mix(look.near_hills, look.far_hills, 0.25 * (1.0 - Smooth(near, near + 0.15, y)));

    // A meadow darkening toward the viewer, with a row of pointed trees.
    if (y > 0.8) colour = Mix(look.meadow, look.near_hills, Smooth(0.8, 1.0, y) * 0.6);
    // Nine trees span the width. tree_x is the position inside each ninth, and each tree is
    // centred at 0.5 of it. Its top, set per tree through floor, lies between 0.56 and 0.68.
    const double tree_x = std::fmod(x * 9.0 + look.ridge_phase, 1.0);
    const double tree_top = 0.62 + 0.06 * std::sin(std::floor(x * 9.0 + look.ridge_phase) * 2.3);
    // The half-width grows from 0 at the tree top to 0.18 at y = 0.86, which draws a triangle.
    const double half_width = 0.18 * (y - tree_top) / (0.86 - tree_top);
    if (y > tree_top && y < 0.86 && std::abs(tree_x - 0.5) < half_width) colour = look.trees;
    return colour;
}

double Grade(double value, double gain, const SceneLook& look) {
    // The gain comes first, then contrast about 0.5, then lift. A value of 0.5 with gain 1,
    // contrast 0.72 and lift 0.04 becomes 0.54, and the clamp keeps the byte conversion in range.
    const double graded = (value * gain - 0.5) * look.contrast + 0.5 + look.lift;
    return std::clamp(graded, 0.0, 1.0);
}

}  // namespace

std::vector<std::uint8_t> DrawScene(const SceneLook& look, int width, int height) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3);
    const double aspect = double(width) / height;
    // Four samples a pixel smooth the edges of the hills and trees.
    constexpr int kSamples = 2;
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            Rgb sum{0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Sub-samples sit at 0.25 and 0.75 of a pixel. At pixel 0 of a 320-wide image
                    // they fall at 0.25/320 and 0.75/320.
                    const Rgb c = SceneAt(look, (px + (sx + 0.5) / kSamples) / width,
                                          (py + (sy + 0.5) / kSamples) / height, aspect);
                    sum = {sum.red + c.red, sum.green + c.green, sum.blue + c.blue};
                }
            }
            const double n = kSamples * kSamples;
            std::uint8_t* out = &pixels[(std::size_t(py) * width + px) * 3];
            // Adding 0.5 before truncating rounds to nearest: 0.54·255 = 137.7 becomes 138.
            out[0] = std::uint8_t(Grade(sum.red / n, look.cast.red, look) * 255.0 + 0.5);
            out[1] = std::uint8_t(Grade(sum.green / n, look.cast.green, look) * 255.0 + 0.5);
            out[2] = std::uint8_t(Grade(sum.blue / n, look.cast.blue, look) * 255.0 + 0.5);
        }
    }
    return pixels;
}

SceneLook CoolMorning() {
    SceneLook look;
    look.sun_x = 0.72;
    look.sun_y = 0.30;
    look.ridge_phase = 0.4;
    look.sky_top = {0.42, 0.55, 0.72};
    look.sky_horizon = {0.78, 0.80, 0.82};
    look.sun = {0.97, 0.97, 0.93};
    look.far_hills = {0.45, 0.52, 0.58};
    look.near_hills = {0.28, 0.38, 0.33};
    look.meadow = {0.42, 0.55, 0.34};
    look.trees = {0.16, 0.25, 0.20};
    // The cast cuts red and boosts blue, contrast below 1 flattens the image, and the positive
    // lift raises the darks.
    look.cast = {0.88, 0.98, 1.16};
    look.contrast = 0.72;
    look.lift = 0.04;
    return look;
}

SceneLook WarmEvening() {
    SceneLook look;
    look.sun_x = 0.25;
    look.sun_y = 0.45;
    look.ridge_phase = 2.1;
    look.sky_top = {0.25, 0.30, 0.52};
    look.sky_horizon = {0.98, 0.70, 0.42};
    look.sun = {1.0, 0.93, 0.70};
    look.far_hills = {0.50, 0.36, 0.38};
    look.near_hills = {0.26, 0.19, 0.17};
    look.meadow = {0.52, 0.44, 0.22};
    look.trees = {0.12, 0.09, 0.07};
    // The opposite grade: red is boosted, blue is cut, and contrast above 1 steepens the tones.
    look.cast = {1.14, 0.97, 0.78};
    look.contrast = 1.18;
    look.lift = -0.02;
    return look;
}
