#include "tools/render_frame/image_io.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include <OpenImageIO/imageio.h>

namespace {

namespace fs = std::filesystem;

std::runtime_error ReadError(const std::string& path, const std::string& role, const std::string& problem) {
    return std::runtime_error("cannot read the " + role + " '" + path + "': " + problem);
}

std::string PendingError() {
    const std::string message = OIIO::geterror();
    return message.empty() ? "unknown error" : message;
}

SampleType SampleTypeOf(const OIIO::TypeDesc& format) {
    if (format == OIIO::TypeDesc::UINT8) return SampleType::UInt8;
    if (format == OIIO::TypeDesc::UINT16) return SampleType::UInt16;
    return SampleType::Float;
}

OIIO::TypeDesc TypeDescOf(SampleType type) {
    switch (type) {
        case SampleType::UInt8: return OIIO::TypeDesc::UINT8;
        case SampleType::UInt16: return OIIO::TypeDesc::UINT16;
        case SampleType::Float: return OIIO::TypeDesc::FLOAT;
    }
    return OIIO::TypeDesc::FLOAT;
}

// All of the file's channels, widened to float without rescaling.
template <typename Sample>
std::vector<float> ReadSamples(OIIO::ImageInput& input, OIIO::TypeDesc type, const std::string& path,
                               const std::string& role) {
    const OIIO::ImageSpec& spec = input.spec();
    std::vector<Sample> samples(std::size_t(spec.width) * spec.height * spec.nchannels);
    if (!input.read_image(0, 0, 0, spec.nchannels, type, samples.data())) {
        throw ReadError(path, role, input.geterror());
    }
    return std::vector<float>(samples.begin(), samples.end());
}

// The colour channels in order: every channel but alpha.
std::vector<int> ColourChannels(const OIIO::ImageSpec& spec) {
    std::vector<int> channels;
    for (int c = 0; c < spec.nchannels; ++c) {
        if (c != spec.alpha_channel) channels.push_back(c);
    }
    return channels;
}

// Which formats hold which sample types exactly.
bool Holds(const std::string& format, SampleType type) {
    if (format == "png") return type != SampleType::Float;
    if (format == "tiff") return true;
    if (format == "openexr") return type == SampleType::Float;
    return false;
}

const char* Describe(SampleType type) {
    switch (type) {
        case SampleType::UInt8: return "8-bit";
        case SampleType::UInt16: return "16-bit";
        case SampleType::Float: return "32-bit float";
    }
    return "?";
}

}  // namespace

FileImage ReadImageFile(const std::string& path, const std::string& role) {
    std::error_code ec;
    if (!fs::exists(path, ec)) throw ReadError(path, role, "no such file");
    if (fs::is_directory(path, ec)) throw ReadError(path, role, "it is a directory");

    // Ask for the samples as stored: without the hint, OpenImageIO would
    // premultiply straight files itself, with its own rounding.
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(path, &config);
    if (!input) throw ReadError(path, role, PendingError());

    const OIIO::ImageSpec& spec = input->spec();
    if (spec.width <= 0 || spec.height <= 0 || spec.depth <= 0) {
        throw ReadError(path, role, "the image has no pixels (" + std::to_string(spec.width) + " x " +
                                  std::to_string(spec.height) + ")");
    }
    if (spec.depth > 1) throw ReadError(path, role, "it is a volume image, not a picture");
    const std::vector<int> colour = ColourChannels(spec);
    if (colour.empty()) throw ReadError(path, role, "the image has no colour channels");

    FileImage image;
    image.width = spec.width;
    image.height = spec.height;
    image.type = SampleTypeOf(spec.format);
    if (spec.alpha_channel < 0) {
        image.alpha = AlphaForm::Opaque;
    } else {
        image.alpha = spec.get_int_attribute("oiio:UnassociatedAlpha", 0) != 0 ? AlphaForm::Straight
                                                                              : AlphaForm::Premultiplied;
    }

    std::vector<float> samples;
    switch (image.type) {
        case SampleType::UInt8:
            samples = ReadSamples<std::uint8_t>(*input, OIIO::TypeDesc::UINT8, path, role);
            break;
        case SampleType::UInt16:
            samples = ReadSamples<std::uint16_t>(*input, OIIO::TypeDesc::UINT16, path, role);
            break;
        case SampleType::Float:
            samples = ReadSamples<float>(*input, OIIO::TypeDesc::FLOAT, path, role);
            break;
    }
    input->close();

    // Red, green, blue from the first three colour channels; a grey image
    // has one, repeated.
    const int red = colour[0];
    const int green = colour.size() >= 3 ? colour[1] : colour[0];
    const int blue = colour.size() >= 3 ? colour[2] : colour[0];
    const float full = FullScale(image.type);
    const std::size_t pixel_count = std::size_t(image.width) * image.height;
    image.rgba.resize(pixel_count * 4);
    for (std::size_t i = 0; i < pixel_count; ++i) {
        const float* in = &samples[i * spec.nchannels];
        float* out = &image.rgba[i * 4];
        out[0] = in[red];
        out[1] = in[green];
        out[2] = in[blue];
        out[3] = spec.alpha_channel >= 0 ? in[spec.alpha_channel] : full;
    }
    return image;
}

void CheckWritableAs(const std::string& path, SampleType type) {
    std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(path);
    if (!output) {
        OIIO::geterror();  // taken, so that it is not reported again at exit
        throw std::invalid_argument("cannot write '" + path + "': name a .png, .tif or .exr file");
    }
    const std::string format = output->format_name();
    if (format != "png" && format != "tiff" && format != "openexr") {
        throw std::invalid_argument("cannot write '" + path + "': " + format +
                                    " files are not written; name a .png, .tif or .exr file");
    }
    if (!Holds(format, type)) {
        throw std::invalid_argument("cannot write '" + path + "': a " + format + " file does not hold " +
                                    Describe(type) + " samples (PNG: 8 or 16 bits; TIFF: 8, 16 or 32-bit "
                                    "float; EXR: 32-bit float)");
    }
}

void WriteImageFile(const std::string& path, const std::string& format_name, const FileImage& image) {
    auto fail = [&](const std::string& problem) {
        return std::runtime_error("cannot write image '" + path + "': " + problem);
    };
    std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(format_name);
    if (!output) throw fail(PendingError());

    const bool with_alpha = image.alpha != AlphaForm::Opaque;
    const int channels = with_alpha ? 4 : 3;
    OIIO::ImageSpec spec(image.width, image.height, channels, TypeDescOf(image.type));
    if (with_alpha) {
        spec.alpha_channel = 3;
        // Written as given: OpenImageIO would otherwise divide by alpha itself.
        if (image.alpha == AlphaForm::Straight) spec.attribute("oiio:UnassociatedAlpha", 1);
    }

    const std::size_t pixel_count = std::size_t(image.width) * image.height;
    std::vector<float> packed(pixel_count * channels);
    for (std::size_t i = 0; i < pixel_count; ++i) {
        for (int c = 0; c < channels; ++c) packed[i * channels + c] = image.rgba[i * 4 + c];
    }

    if (!output->open(path, spec)) throw fail(output->geterror());
    bool written = false;
    switch (image.type) {
        case SampleType::UInt8: {
            const std::vector<std::uint8_t> samples(packed.begin(), packed.end());
            written = output->write_image(OIIO::TypeDesc::UINT8, samples.data());
            break;
        }
        case SampleType::UInt16: {
            const std::vector<std::uint16_t> samples(packed.begin(), packed.end());
            written = output->write_image(OIIO::TypeDesc::UINT16, samples.data());
            break;
        }
        case SampleType::Float: written = output->write_image(OIIO::TypeDesc::FLOAT, packed.data()); break;
    }
    if (!written) throw fail(output->geterror());
    if (!output->close()) throw fail(output->geterror());
}
