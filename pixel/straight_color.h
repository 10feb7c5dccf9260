// Straight (not premultiplied) colour, on the scale where the depth's full
// scale is 1.0. Float images give values outside 0..1; nothing limits them.
#pragma once

struct StraightColor {
    double red;
    double green;
    double blue;
};
