/*
 * Out-of-line instances of the Unpremultiply template for the 8-bit, 16-bit and float host pixel
 * records, each passing its arguments through unchanged.
 */
#include "pixel/unpremultiply.h"

bool UnpremultiplyPixel8(const PF_Pixel8& pixel, StraightColor& color, double& weight) {
    return Unpremultiply(pixel, color, weight);
}

bool UnpremultiplyPixel16(const PF_Pixel16& pixel, StraightColor& color, double& weight) {
    return Unpremultiply(pixel, color, weight);
}

bool UnpremultiplyPixelFloat(const PF_PixelFloat& pixel, StraightColor& color, double& weight) {
    return Unpremultiply(pixel, color, weight);
}
