/*
 * Tests the conversion between file samples and host pixels. A FileImage holds red, green, blue
 * and alpha samples that are straight, premultiplied or opaque, stored as 8-bit, 16-bit or float.
 * A host pixel is premultiplied with alpha first, at 0–255, at 0–32768, or as float. ToHostImage
 * scales and premultiplies, rounding half up. ToFileImage divides alpha back out for integer
 * output but keeps floats premultiplied. The round-trip tests check that every host pixel survives
 * exactly, and that file values drift no further than the host's precision forces.
 */
#include "tools/render_frame/premultiplied_conversion.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Builds a 1×1 image; rgba is in file order, with alpha last.
FileImage OnePixel(SampleType type, AlphaForm alpha, float red, float green, float blue, float a) {
    FileImage file;
    file.width = 1;
    file.height = 1;
    file.type = type;
    file.alpha = alpha;
    file.rgba = {red, green, blue, a};
    return file;
}

template <typename Pixel>
Pixel HostPixel(const FileImage& file, BitDepth depth) {
    // Converts, then reads the only pixel as the requested host layout.
    return ToHostImage(file, depth).Pixels<Pixel>()[0];
}

template <typename Pixel>
std::vector<float> FileSamples(BitDepth depth, const Pixel& pixel) {
    HostImage image(depth, 1, 1);
    image.Pixels<Pixel>()[0] = pixel;
    // Returns the file samples in red, green, blue, alpha order, for comparison with a plain
    // vector.
    return ToFileImage(image).rgba;
}

// Exact: every integer result is the rational value rounded half up.
TEST(FileToHost, IntegerSamplesArePremultipliedAndRoundedHalfUp) {
    struct Case {
        const char* what;
        FileImage file;
        PF_Pixel8 host8;    // alpha, red, green, blue
        // The 16-bit host tops out at 32768, so 8-bit alpha 128 becomes 128·32768/255 = 16448.25,
        // which rounds to 16448.
        PF_Pixel16 host16;
    } cases[] = {
        // 200·128/255 = 100.39; ·32768/255 more for 16 bits: 12901.6.
        {"8-bit straight", OnePixel(SampleType::UInt8, AlphaForm::Straight, 200, 100, 50, 128), {128, 100, 50, 25},
         {16448, 12901, 6450, 3225}},
        {"8-bit transparent keeps no colour", OnePixel(SampleType::UInt8, AlphaForm::Straight, 10, 20, 30, 0),
         {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"8-bit opaque", OnePixel(SampleType::UInt8, AlphaForm::Opaque, 255, 1, 0, 255), {255, 255, 1, 0},
         {32768, 32768, 129, 0}},
        {"16-bit straight", OnePixel(SampleType::UInt16, AlphaForm::Straight, 60000, 30000, 1000, 40000),
         {156, 142, 71, 2}, {20000, 18311, 9156, 305}},
        // 65535 is the host's 32768; 65534 lies just below the half step.
        {"16-bit opaque", OnePixel(SampleType::UInt16, AlphaForm::Opaque, 65535, 65534, 1, 65535),
         {255, 255, 255, 0}, {32768, 32768, 32767, 1}},
        {"8-bit premultiplied (associated TIFF)",
         OnePixel(SampleType::UInt8, AlphaForm::Premultiplied, 100, 50, 25, 128), {128, 100, 50, 25},
         {16448, 12850, 6425, 3213}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PF_Pixel8 p8 = HostPixel<PF_Pixel8>(c.file, BitDepth::Eight);
        // memcmp checks all four channels at once; the message casts to int so 8-bit channels
        // print as numbers, not characters.
        EXPECT_EQ(std::memcmp(&p8, &c.host8, sizeof p8), 0)
            << int(p8.alpha) << " " << int(p8.red) << " " << int(p8.green) << " " << int(p8.blue);
        const PF_Pixel16 p16 = HostPixel<PF_Pixel16>(c.file, BitDepth::Sixteen);
        EXPECT_EQ(std::memcmp(&p16, &c.host16, sizeof p16), 0)
            << p16.alpha << " " << p16.red << " " << p16.green << " " << p16.blue;
    }
}

TEST(FileToHost, FloatSamples) {
    // NaN never compares equal to itself, so the float checks use memcmp to require the same bits.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A premultiplied EXR passes to the float host bit for bit, whatever it holds.
    const FileImage exr = OnePixel(SampleType::Float, AlphaForm::Premultiplied, 1.7f, -0.2f, nan, 0.5f);
    const PF_PixelFloat f = HostPixel<PF_PixelFloat>(exr, BitDepth::Float);
    const float expected[] = {0.5f, 1.7f, -0.2f, nan};
    EXPECT_EQ(std::memcmp(&f, expected, sizeof f), 0);
    // Integer hosts clamp and round as the effects store a colour; NaN is 0.
    const PF_Pixel8 p8 = HostPixel<PF_Pixel8>(exr, BitDepth::Eight);
    EXPECT_EQ(p8.alpha, 128);  // 0.5·255 + 0.5 = 128.0
    // 1.7 lies above the integer range and clamps to 255; -0.2 clamps to 0.
    EXPECT_EQ(p8.red, 255);
    EXPECT_EQ(p8.green, 0);
    EXPECT_EQ(p8.blue, 0);

    // Straight float (an unassociated TIFF) is multiplied by its alpha.
    const FileImage tiff = OnePixel(SampleType::Float, AlphaForm::Straight, 0.8f, 0.4f, 2.0f, 0.5f);
    const PF_PixelFloat s = HostPixel<PF_PixelFloat>(tiff, BitDepth::Float);
    // Each straight colour is multiplied by alpha 0.5: 0.8 → 0.4, 0.4 → 0.2, 2.0 → 1.0, and alpha
    // stays 0.5.
    EXPECT_EQ(s.alpha, 0.5f);
    EXPECT_EQ(s.red, 0.4f);
    EXPECT_EQ(s.green, 0.2f);
    EXPECT_EQ(s.blue, 1.0f);

    // Integer samples reach the float host divided by their scale.
    const FileImage png = OnePixel(SampleType::UInt8, AlphaForm::Straight, 255, 0, 51, 51);
    const PF_PixelFloat p = HostPixel<PF_PixelFloat>(png, BitDepth::Float);
    // 51/255 = 0.2 for alpha. Red is 255/255 times alpha, which is also 0.2. Blue is computed in
    // double then narrowed, to match the premultiplied product exactly.
    EXPECT_EQ(p.alpha, 0.2f);
    EXPECT_EQ(p.red, 0.2f);
    EXPECT_EQ(p.green, 0.0f);
    EXPECT_EQ(p.blue, static_cast<float>(51.0 * 51.0 / (255.0 * 255.0)));
}

TEST(HostToFile, StraightIntegerSamplesRoundedHalfUp) {
    struct Case8 {
        const char* what;
        PF_Pixel8 host;
        std::vector<float> file;  // red, green, blue, alpha
    } cases8[] = {
        // 1·255/2 = 127.5 exactly: half up.
        {"tie rounds up", {2, 1, 2, 0}, {128, 255, 0, 2}},
        {"transparent keeps no colour", {0, 50, 60, 70}, {0, 0, 0, 0}},
        {"colour above its alpha is clamped", {100, 200, 100, 50}, {255, 255, 128, 100}},
    };
    for (const Case8& c : cases8) {
        SCOPED_TRACE(c.what);
        // Take the host pixel alpha 100, red 200, green 100, blue 50. Red gives 200·255/100 = 510,
        // clamped to 255. Green gives exactly 255. Blue gives 127.5, rounded up to 128.
        EXPECT_EQ(FileSamples(BitDepth::Eight, c.host), c.file);
    }
    // 16384·65535/32768 = 32767.5: half up. An alpha above 32768 is full.
    EXPECT_EQ(FileSamples(BitDepth::Sixteen, PF_Pixel16{32768, 16384, 32768, 0}),
              (std::vector<float>{32768, 65535, 0, 65535}));
    // Alpha 40000 counts as a full 32768, so red 16384 again gives 32767.5, which rounds up to
    // 32768.
    EXPECT_EQ(FileSamples(BitDepth::Sixteen, PF_Pixel16{40000, 16384, 0, 0}),
              (std::vector<float>{32768, 0, 0, 65535}));
    // Integer hosts write straight samples even for a default-made image.
    EXPECT_EQ(ToFileImage(HostImage(BitDepth::Sixteen, 1, 1)).alpha, AlphaForm::Straight);

    const HostImage floats(BitDepth::Float, 1, 1);
    EXPECT_EQ(ToFileImage(floats).type, SampleType::Float);
    // A float host writes its premultiplied values as they are, with no division by alpha.
    EXPECT_EQ(ToFileImage(floats).alpha, AlphaForm::Premultiplied);
}

// Premultiplied pixels, each colour at most its alpha, as the host holds them.
template <typename Pixel>
HostImage HostPixels(BitDepth depth, const std::vector<Pixel>& pixels) {
    // The pixels form one row, with width equal to their count.
    HostImage image(depth, A_long(pixels.size()), 1);
    image.Pixels<Pixel>() = pixels;
    return image;
}

template <typename Pixel>
void ExpectSameAfterFileTrip(BitDepth depth, const std::vector<Pixel>& pixels) {
    // Host to file and back at the same depth. `.template` is needed because this expression
    // depends on Pixel and Pixels is a member template.
    const std::vector<Pixel> back = ToHostImage(ToFileImage(HostPixels(depth, pixels)), depth).template Pixels<Pixel>();
    ASSERT_EQ(back.size(), pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // ASSERT stops at the first mismatch, so a broken conversion reports one pixel instead of
        // thousands.
        ASSERT_EQ(std::memcmp(&back[i], &pixels[i], sizeof(Pixel)), 0)
            << "alpha " << int(pixels[i].alpha) << ", red " << int(pixels[i].red) << ", green "
            << int(pixels[i].green) << ", blue " << int(pixels[i].blue);
    }
}

// Writing the output as straight colour loses nothing the host held: every
// 8-bit pixel, and at 16 bits every alpha with colours across its range.
TEST(RoundTrip, EveryHostPixelComesBackFromItsFileUnchanged) {
    std::vector<PF_Pixel8> pixels8;
    for (int a = 0; a <= 255; ++a) {
        // Every valid 8-bit premultiplied pixel: each alpha a, every red c from 0 to a, with green
        // a−c and blue c/2, so no colour exceeds its alpha; 256·257/2 = 32896 pixels.
        for (int c = 0; c <= a; ++c) pixels8.push_back({A_u_char(a), A_u_char(c), A_u_char(a - c), A_u_char(c / 2)});
    }
    ExpectSameAfterFileTrip(BitDepth::Eight, pixels8);

    std::vector<PF_Pixel16> pixels16;
    for (int a = 0; a <= 32768; ++a) {
        // Every 16-bit alpha gets six colours spread from 0 to a. At a = 0 the value a−1 is −1,
        // and the guard drops it.
        for (int c : {0, 1, a / 3, a / 2, a - 1, a}) {
            if (c >= 0 && c <= a) pixels16.push_back({A_u_short(a), A_u_short(c), A_u_short(a - c), A_u_short(a / 7)});
        }
    }
    // For a few chosen alphas, every colour from 0 to a is tried rather than a sample.
    for (int a : {1, 2, 3, 255, 16384, 32767, 32768}) {
        for (int c = 0; c <= a; ++c) pixels16.push_back({A_u_short(a), A_u_short(c), 0, 0});
    }
    ExpectSameAfterFileTrip(BitDepth::Sixteen, pixels16);
}

TEST(RoundTrip, OpaqueEightBitFilePixelsComeBackUnchanged) {
    for (int v = 0; v <= 255; ++v) {
        // Opaque 8-bit alpha 255 stays 255 on the host, so colours need no division and must
        // return exactly.
        const FileImage file = OnePixel(SampleType::UInt8, AlphaForm::Opaque, float(v), float(255 - v), 0, 255);
        const std::vector<float> back = ToFileImage(ToHostImage(file, BitDepth::Eight)).rgba;
        ASSERT_EQ(back, (std::vector<float>{float(v), float(255 - v), 0, 255}));
    }
}

// Mapping 0–65535 onto 0–32768 merges neighbours. For example, 65534 becomes 32767.49999, which
// rounds to 32767 and comes back as 65533.00003, so 65533: one step off.
TEST(RoundTrip, SixteenBitFilesLoseAtMostOneStep) {
    for (int v = 0; v <= 65535; ++v) {
        const FileImage file = OnePixel(SampleType::UInt16, AlphaForm::Opaque, float(v), 0, 0, 65535);
        const float back = ToFileImage(ToHostImage(file, BitDepth::Sixteen)).rgba[0];
        ASSERT_LE(std::abs(back - float(v)), 1.0f) << v;
    }
}

// Premultiplied at 8 bits, a straight colour comes back within F/(2a) + 1/2.
TEST(RoundTrip, StraightEightBitColourComesBackWithinTheQuantisationOfItsAlpha) {
    // Alpha 0 is skipped because it keeps no colour. At a = 1 the bound is 128, since
    // premultiplied red can only be 0 or 1, and comes back as 0 or 255.
    for (int a = 1; a <= 255; ++a) {
        for (int c = 0; c <= 255; ++c) {
            const FileImage file = OnePixel(SampleType::UInt8, AlphaForm::Straight, float(c), 0, 0, float(a));
            const std::vector<float> back = ToFileImage(ToHostImage(file, BitDepth::Eight)).rgba;
            // Alpha passes through premultiplication unchanged, so it must come back exactly.
            ASSERT_EQ(back[3], float(a));
            ASSERT_LE(std::abs(back[0] - float(c)), 255.0 / (2.0 * a) + 0.5) << "c " << c << ", a " << a;
        }
    }
}

}  // namespace
