// A small landscape drawn from a few numbers: a sky graded to the horizon
// with a glowing sun, two ranges of hills, a meadow and a row of trees, then
// graded as a whole by a colour cast and a contrast. The bundled sample pair
// is two of these: a cool, flat morning and a warm, contrasty evening.
#pragma once

#include <cstdint>
#include <vector>

struct Rgb {
    double red, green, blue;
};

struct SceneLook {
    double sun_x, sun_y;           // as fractions of the width and the height
    double ridge_phase;            // shifts the hills, so that the shots differ
    Rgb sky_top, sky_horizon, sun;
    Rgb far_hills, near_hills, meadow, trees;
    Rgb cast;                      // gains on red, green and blue
    double contrast;               // around mid grey
    double lift;                   // added to every channel
};

// Opaque 8-bit RGB, rows top-down.
std::vector<std::uint8_t> DrawScene(const SceneLook& look, int width, int height);

// The cool source and the warm reference of the sample pair.
SceneLook CoolMorning();
SceneLook WarmEvening();
