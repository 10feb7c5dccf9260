/*
 * Tests the file layer of the frame tool: reading images into width, height, sample type, alpha
 * form and RGBA samples; writing them back; and refusing formats that cannot hold a sample type.
 * WriteRaw uses OpenImageIO to store exact samples in a scratch directory, and the tests then
 * check that ReadImageFile returns the samples on their stored scale without premultiplying or
 * unpremultiplying them.
 */
#include "tools/render_frame/image_io.h"

#include <cstdint>
#include <memory>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <OpenImageIO/imageio.h>

#include "tests/tools/scratch_directory.h"

namespace {

using ::testing::HasSubstr;

// Writes the samples as given, marked straight when asked; OpenImageIO
// would otherwise take integer samples with alpha as premultiplied.
// With `tile` > 0, stored in tiles of that size.
template <typename Sample>
void WriteRaw(const std::string& path, int width, int channels, int alpha_channel, bool straight,
              OIIO::TypeDesc type, const std::vector<Sample>& samples, int tile = 0) {
    std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(output);
    // Height comes from the sample count; for example, 8 samples at width 2 with 4 channels give 1
    // row.
    OIIO::ImageSpec spec(width, int(samples.size()) / width / channels, channels, type);
    spec.alpha_channel = alpha_channel;
    // A tile size of 0 leaves the file stored as scanlines.
    spec.tile_width = spec.tile_height = tile;
    // Without this attribute, integer files with alpha would be written as premultiplied.
    if (straight) spec.attribute("oiio:UnassociatedAlpha", 1);
    ASSERT_TRUE(output->open(path, spec));
    ASSERT_TRUE(output->write_image(type, samples.data()));
    ASSERT_TRUE(output->close());
}

TEST(ReadImageFile, TakesSamplesAsStoredWithTheirAlphaForm) {
    ScratchDirectory dir;
    struct Case {
        const char* what;
        std::string file;
        SampleType type;
        AlphaForm alpha;
        std::vector<float> rgba;  // both pixels
    };
    // Grey repeats into red, green and blue; no alpha means full alpha.
    WriteRaw<std::uint8_t>(dir / "grey.png", 2, 1, -1, false, OIIO::TypeDesc::UINT8, {7, 250});
    // Grey and alpha become RGBA: (1000, 0) reads as 1000, 1000, 1000 with alpha 0.
    WriteRaw<std::uint16_t>(dir / "grey_alpha.png", 2, 2, 1, true, OIIO::TypeDesc::UINT16, {1000, 0, 65535, 30000});
    // Straight 8-bit colour stays as stored, not premultiplied on the way in.
    WriteRaw<std::uint8_t>(dir / "rgba.png", 2, 4, 3, true, OIIO::TypeDesc::UINT8,
                           {200, 100, 50, 128, 10, 20, 30, 0});
    WriteRaw<std::uint8_t>(dir / "straight.tif", 2, 4, 3, true, OIIO::TypeDesc::UINT8, {200, 100, 50, 128, 1, 2, 3, 4});
    // Written without the straight mark, so the reader must report the alpha as premultiplied.
    WriteRaw<std::uint8_t>(dir / "associated.tif", 2, 4, 3, false, OIIO::TypeDesc::UINT8,
                           {100, 50, 25, 128, 1, 2, 3, 4});
    WriteRaw<std::uint16_t>(dir / "rgb16.tif", 2, 3, -1, false, OIIO::TypeDesc::UINT16, {1, 2, 3, 65535, 0, 40000});
    // Negative and above-one float samples must survive the read unchanged.
    WriteRaw<float>(dir / "rgba.exr", 2, 4, 3, false, OIIO::TypeDesc::FLOAT, {1.5f, -0.25f, 0.5f, 0.5f, 0, 0, 0, 0});
    // Read a row of tiles at a time rather than in bands of scanlines.
    WriteRaw<std::uint16_t>(dir / "tiled.tif", 2, 3, -1, false, OIIO::TypeDesc::UINT16, {1, 2, 3, 65535, 0, 40000},
                            16);
    // Files without alpha read back with full alpha at their depth, 255 or 65535, and are reported
    // as opaque.
    const Case cases[] = {
        {"grey PNG", "grey.png", SampleType::UInt8, AlphaForm::Opaque, {7, 7, 7, 255, 250, 250, 250, 255}},
        {"grey and alpha PNG", "grey_alpha.png", SampleType::UInt16, AlphaForm::Straight,
         {1000, 1000, 1000, 0, 65535, 65535, 65535, 30000}},
        {"RGBA PNG", "rgba.png", SampleType::UInt8, AlphaForm::Straight, {200, 100, 50, 128, 10, 20, 30, 0}},
        {"unassociated TIFF", "straight.tif", SampleType::UInt8, AlphaForm::Straight, {200, 100, 50, 128, 1, 2, 3, 4}},
        {"associated TIFF", "associated.tif", SampleType::UInt8, AlphaForm::Premultiplied,
         {100, 50, 25, 128, 1, 2, 3, 4}},
        {"RGB 16-bit TIFF", "rgb16.tif", SampleType::UInt16, AlphaForm::Opaque,
         {1, 2, 3, 65535, 65535, 0, 40000, 65535}},
        {"EXR", "rgba.exr", SampleType::Float, AlphaForm::Premultiplied, {1.5f, -0.25f, 0.5f, 0.5f, 0, 0, 0, 0}},
        {"tiled TIFF", "tiled.tif", SampleType::UInt16, AlphaForm::Opaque, {1, 2, 3, 65535, 65535, 0, 40000, 65535}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileImage image = ReadImageFile(dir / c.file, "test image");
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 1);
        EXPECT_EQ(image.type, c.type);
        EXPECT_EQ(image.alpha, c.alpha);
        EXPECT_EQ(image.rgba, c.rgba);
    }
}

TEST(WriteImageFile, WritesWhatItReadsBack) {
    ScratchDirectory dir;
    struct Case {
        const char* file;
        SampleType type;
        AlphaForm alpha;
        std::vector<float> rgba;
    } cases[] = {
        {"straight8.png", SampleType::UInt8, AlphaForm::Straight, {255, 128, 1, 2, 0, 0, 0, 0}},
        {"opaque16.png", SampleType::UInt16, AlphaForm::Opaque, {65535, 32768, 1, 65535, 7, 8, 9, 65535}},
        {"straight16.tif", SampleType::UInt16, AlphaForm::Straight, {65535, 32768, 1, 3, 7, 8, 9, 0}},
        {"float.tif", SampleType::Float, AlphaForm::Premultiplied, {1.75f, -0.5f, 0.25f, 0.5f, 0, 0, 0, 0}},
        {"float.exr", SampleType::Float, AlphaForm::Premultiplied, {1.75f, -0.5f, 0.25f, 0.5f, 1e-9f, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FileImage image;
        image.width = 1;
        image.height = 2;
        image.type = c.type;
        image.alpha = c.alpha;
        image.rgba = c.rgba;
        // Written under another name: the format comes from the target's.
        const std::string temporary = dir / (std::string("pending.") + c.file + ".tmp");
        WriteImageFile(temporary, c.file, image);
        std::filesystem::rename(temporary, dir / c.file);
        const FileImage back = ReadImageFile(dir / c.file, "written image");
        EXPECT_EQ(back.width, 1);
        EXPECT_EQ(back.height, 2);
        EXPECT_EQ(back.type, c.type);
        EXPECT_EQ(back.alpha, c.alpha);
        EXPECT_EQ(back.rgba, c.rgba);
    }
}

TEST(CheckWritableAs, EachFormatHoldsOnlyTheSampleTypesItStoresExactly) {
    struct Case {
        const char* file;
        SampleType type;
        const char* refusal;  // null: writable
    } cases[] = {
        {"out.png", SampleType::UInt8, nullptr},
        {"out.png", SampleType::UInt16, nullptr},
        {"out.png", SampleType::Float, "does not hold 32-bit float"},
        {"out.tif", SampleType::UInt8, nullptr},
        {"out.tiff", SampleType::Float, nullptr},
        {"out.exr", SampleType::Float, nullptr},
        {"out.exr", SampleType::UInt8, "an OpenEXR file does not hold 8-bit"},
        {"out.exr", SampleType::UInt16, "does not hold 16-bit"},
        {"out.jpg", SampleType::UInt8, "JPEG files are not written"},
        {"out.xyz", SampleType::UInt8, "name a .png, .tif or .exr file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A null refusal means the call must not throw.
        if (c.refusal == nullptr) {
            EXPECT_NO_THROW(CheckWritableAs(c.file, c.type));
            continue;
        }
        // A refusal must come as std::invalid_argument whose message contains the expected text;
        // returning normally is a failure.
        try {
            CheckWritableAs(c.file, c.type);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.refusal));
        }
    }
}

}  // namespace
