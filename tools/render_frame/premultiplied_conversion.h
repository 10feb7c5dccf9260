// Conversion between a file's samples and the host's premultiplied pixels.
//
// Scales: a file's integer samples run to F = 255 or 65535, the host's to
// H = 255 (8-bit) or 32768 (16-bit); a float file and the float host run to
// 1.0. So a 16-bit file's 65535 is the host's 32768, and back.
//
// Rounding: every integer result is the exact rational value rounded half
// up, ⌊n/d + ½⌋, computed in integer arithmetic, so that no floating-point
// error can move a value across a rounding boundary.
//
// File to host, for straight colour c and alpha a on the file's scale F:
//   integer host   alpha A = ⌊a·H/F + ½⌋, colour P = ⌊c·a·H/F² + ½⌋
//   float host     alpha a/F, colour (c·a)/F², each evaluated in double
// A file that is opaque or already premultiplied skips the product with a:
//   P = ⌊c·H/F + ½⌋, or c/F for the float host. Float files: colour v and
// alpha α (1 when opaque), straight ones multiplied first, v·α in double;
// the float host stores the value as it comes (a premultiplied EXR passes
// bit for bit), an integer host clamps it to 0..1 and stores ⌊u·H + ½⌋
// (NaN as 0), as the effects themselves store a colour.
//
// Host to file: 8-bit and 16-bit results become straight integer files of
// the same depth, float results premultiplied float files, unchanged.
//   alpha a = ⌊A·F/H + ½⌋, colour c = ⌊P·F/A + ½⌋, and c = 0 where A = 0
// (a transparent pixel keeps no colour). A colour above its alpha, which a
// mapping may leave, is clamped to full; an alpha above H counts as H, the
// effects' own reading of it.
//
// What follows: every 8-bit or 16-bit host pixel whose colour does not
// exceed its alpha comes back unchanged from the straight file it is
// written to, so writing the output loses nothing the host held; 8-bit
// opaque file pixels pass both ways unchanged. A 16-bit file loses about
// one bit on its way in, since the host's scale has 32769 steps to the
// file's 65536, and a straight colour under partial alpha is quantised
// once premultiplied, as the host holds it: it comes back within
// F/(2a) + ½ of where it was.
#pragma once

#include "tools/render_frame/file_image.h"
#include "tools/render_frame/host_image.h"

// One row of file samples (red, green, blue, alpha for each pixel, on the
// file's scale, of the sample type and alpha form given) as row `y` of the
// host's pixels; the row holds the image's width in pixels.
void ToHostRow(const float* rgba, SampleType type, AlphaForm alpha, HostImage& image, A_long y);

// Row `y` of the host's pixels as file samples of FileTypeFor(depth), in
// the form FileAlphaFor(depth), with an alpha channel.
void ToFileRow(const HostImage& image, A_long y, float* rgba);

// The file's samples as host pixels of the given depth.
HostImage ToHostImage(const FileImage& file, BitDepth depth);

// The host pixels as file samples, with an alpha channel: straight 8-bit or
// 16-bit samples, or premultiplied float samples.
FileImage ToFileImage(const HostImage& image);

// The file sample type that holds a host depth without loss.
SampleType FileTypeFor(BitDepth depth);

// Straight for integer depths, premultiplied for float.
AlphaForm FileAlphaFor(BitDepth depth);

// True when every pixel would be written with full alpha, so that an alpha
// channel would say nothing.
bool EveryPixelOpaque(const HostImage& image);
