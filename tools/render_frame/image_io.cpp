/*
 * Wraps OpenImageIO for input and output a row at a time. The reader checks a file's header in its
 * constructor. ReadRows then reads bands of scanlines, or a row of tiles, into one reused byte
 * buffer and gathers each row into red, green, blue, alpha floats for a callback. The writer opens
 * its file in its constructor and packs each row into one reused buffer of the file's sample type.
 * Close must be called to learn whether the file was finished. Library calls run through
 * RunQuietly, so anything they print is folded into the thrown message.
 */
#include "tools/render_frame/image_io.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include <OpenImageIO/imageio.h>

#include "tools/render_frame/library_messages.h"

namespace {

namespace fs = std::filesystem;

// Rows read at once from a file stored in scanlines; a tiled file is read a
// row of tiles at a time.
constexpr int kBandRows = 64;

// Messages name the file's role: role "source image" and path a.png give "cannot read the source
// image 'a.png': ...".
std::runtime_error ReadError(const std::string& path, const std::string& role, const std::string& problem) {
    return std::runtime_error("cannot read the " + role + " '" + path + "': " + problem);
}

std::runtime_error WriteError(const std::string& path, const std::string& problem) {
    return std::runtime_error("cannot write image '" + path + "': " + problem);
}

// Only unsigned 8-bit and 16-bit samples keep their type. Half, signed or 32-bit integer samples
// fall to Float, and ReadRows then asks the library to convert them to float.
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

std::size_t SampleBytes(SampleType type) {
    switch (type) {
        case SampleType::UInt8: return 1;
        case SampleType::UInt16: return 2;
        case SampleType::Float: return 4;
    }
    return 4;
}

// The colour channels in order: every channel but alpha.
std::vector<int> ColourChannels(const OIIO::ImageSpec& spec) {
    std::vector<int> channels;
    // A file without alpha has alpha_channel below zero, so every channel counts as colour.
    for (int c = 0; c < spec.nchannels; ++c) {
        if (c != spec.alpha_channel) channels.push_back(c);
    }
    return channels;
}

// One row of red, green, blue, alpha as `channels` samples a pixel; the
// samples are whole numbers or floats that the type holds exactly.
template <typename Sample>
void PackRow(const float* rgba, int width, int channels, Sample* out) {
    // Takes the first `channels` of each four inputs, so a three-channel file drops alpha. Values
    // are cast, not rounded or clamped, so 254.7 would be stored as 254.
    for (int x = 0; x < width; ++x, rgba += 4, out += channels) {
        for (int c = 0; c < channels; ++c) out[c] = static_cast<Sample>(rgba[c]);
    }
}

// Red, green, blue, alpha of one row of a band of `channels` samples a pixel.
template <typename Sample>
void GatherRow(const Sample* in, int width, int channels, const int rgba_channels[4], float full, float* out) {
    for (int x = 0; x < width; ++x, in += channels, out += 4) {
        out[0] = static_cast<float>(in[rgba_channels[0]]);
        out[1] = static_cast<float>(in[rgba_channels[1]]);
        out[2] = static_cast<float>(in[rgba_channels[2]]);
        // A file without alpha has rgba_channels[3] below zero and gets `full` for every pixel.
        out[3] = rgba_channels[3] >= 0 ? static_cast<float>(in[rgba_channels[3]]) : full;
    }
}

// The format's name as people write it, with its article.
std::string AFile(const std::string& format) {
    if (format == "png") return "a PNG file";
    if (format == "tiff") return "a TIFF file";
    if (format == "openexr") return "an OpenEXR file";
    return "a " + format + " file";
}

std::string FilesOf(const std::string& format) {
    if (format == "jpeg") return "JPEG files";
    std::string name = format;
    // Any other format name is upper-cased: "bmp" gives "BMP files".
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name + " files";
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

// What holds the samples that `format` does not: another --depth, or
// another format.
std::string Instead(const std::string& format) {
    // Reached only when Holds says no. TIFF never gets that answer, and other formats are refused
    // before Holds is asked, so the fallback serves OpenEXR alone.
    if (format == "png") return "name --depth 8 or 16, or a .tif or .exr file";
    return "name --depth 32, or a .png or .tif file";  // EXR, asked for integer samples
}

}  // namespace

ImageFileReader::ImageFileReader(std::string path, std::string role) : path_(std::move(path)), role_(std::move(role)) {
    std::error_code ec;
    // Checked before opening so the message states the problem plainly; an error from the check
    // itself, reported through `ec`, counts as missing.
    if (!fs::exists(path_, ec)) throw ReadError(path_, role_, "no such file");
    if (fs::is_directory(path_, ec)) throw ReadError(path_, role_, "it is a directory");

    // Ask for the samples as stored: without the hint, OpenImageIO would
    // premultiply straight files itself, with its own rounding.
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    // RunQuietly keeps anything the format libraries print off the terminal and hands it on for
    // LibraryMessage if the open fails.
    const std::string printed = RunQuietly([&] { input_ = OIIO::ImageInput::open(path_, &config); });
    if (!input_) throw ReadError(path_, role_, LibraryMessage(OIIO::geterror(), printed));

    const OIIO::ImageSpec& spec = input_->spec();
    if (spec.width <= 0 || spec.height <= 0 || spec.depth <= 0) {
        throw ReadError(path_, role_, "the image has no pixels (" + std::to_string(spec.width) + " x " +
                                          std::to_string(spec.height) + ")");
    }
    if (spec.depth > 1) throw ReadError(path_, role_, "it is a volume image, not a picture");
    // ReadRows indexes colour[0] without checking, so this check is what keeps that read valid.
    if (ColourChannels(spec).empty()) throw ReadError(path_, role_, "the image has no colour channels");

    width_ = spec.width;
    height_ = spec.height;
    type_ = SampleTypeOf(spec.format);
    if (spec.alpha_channel < 0) {
        alpha_ = AlphaForm::Opaque;
    } else {
        // The result is Straight when the opened file reports the attribute as set and
        // premultiplied otherwise, so a format that ignores the hint counts as premultiplied.
        alpha_ = spec.get_int_attribute("oiio:UnassociatedAlpha", 0) != 0 ? AlphaForm::Straight
                                                                          : AlphaForm::Premultiplied;
    }
}

ImageFileReader::~ImageFileReader() {
    // Closing runs quietly and its result is ignored, so a reader dropped part-way prints nothing.
    if (input_) RunQuietly([&] { input_->close(); });
}

void ImageFileReader::ReadRows(const std::function<void(int y, const float* rgba)>& row) {
    const OIIO::ImageSpec spec = input_->spec();
    // Red, green, blue from the first three colour channels; a grey image
    // has one, repeated.
    const std::vector<int> colour = ColourChannels(spec);
    // Fewer than three colour channels read as grey: a grey-and-alpha file with nchannels 2 and
    // alpha_channel 1 gives {0, 0, 0, 1}.
    const int rgba_channels[4] = {colour[0], colour.size() >= 3 ? colour[1] : colour[0],
                                  colour.size() >= 3 ? colour[2] : colour[0], spec.alpha_channel};
    const int channels = spec.nchannels;
    const bool tiled = spec.tile_width > 0 && spec.tile_height > 0;
    const int band_rows = tiled ? spec.tile_height : kBandRows;
    const std::size_t row_samples = std::size_t(width_) * std::size_t(channels);
    // The band holds band_rows rows of every channel: 10 pixels wide, 4 channels, 16-bit and 64
    // rows make 40 × 64 × 2 = 5120 bytes.
    std::vector<unsigned char> band(row_samples * std::size_t(band_rows) * SampleBytes(type_));
    // One row of four floats a pixel, reused for every row handed to `row`, so the callback must
    // copy whatever it keeps.
    std::vector<float> rgba(std::size_t(width_) * 4);
    const float full = FullScale(type_);

    for (int top = 0; top < height_; top += band_rows) {
        // The last band may be short: a height of 100 reads 64 rows from 0, then 36 rows from 64.
        const int rows = std::min(band_rows, height_ - top);
        bool read = false;
        const std::string printed = RunQuietly([&] {
            // Reads are offset by the data window's origin. A file whose window starts at y = 10
            // reads its first band from 10 up to 74, yet its rows are still handed out numbered
            // from 0.
            read = tiled ? input_->read_tiles(0, 0, spec.x, spec.x + width_, spec.y + top, spec.y + top + rows, spec.z,
                                              spec.z + 1, 0, channels, TypeDescOf(type_), band.data())
                         : input_->read_scanlines(0, 0, spec.y + top, spec.y + top + rows, spec.z, 0, channels,
                                                  TypeDescOf(type_), band.data());
        });
        // A failed band ends the read, after the rows of earlier bands have already been handed to
        // `row`.
        if (!read) throw ReadError(path_, role_, LibraryMessage(input_->geterror(), printed));
        for (int r = 0; r < rows; ++r) {
            switch (type_) {
                case SampleType::UInt8:
                    // Offsets count samples, not bytes, so each type's pointer is cast before r *
                    // row_samples is added; for 8-bit samples the two counts agree.
                    GatherRow(band.data() + r * row_samples, width_, channels, rgba_channels, full, rgba.data());
                    break;
                case SampleType::UInt16:
                    GatherRow(reinterpret_cast<const std::uint16_t*>(band.data()) + r * row_samples, width_,
                              channels, rgba_channels, full, rgba.data());
                    break;
                case SampleType::Float:
                    GatherRow(reinterpret_cast<const float*>(band.data()) + r * row_samples, width_, channels,
                              rgba_channels, full, rgba.data());
                    break;
            }
            row(top + r, rgba.data());
        }
    }
}

FileImage ReadImageFile(const std::string& path, const std::string& role) {
    ImageFileReader reader(path, role);
    FileImage image;
    image.width = reader.width();
    image.height = reader.height();
    image.type = reader.type();
    image.alpha = reader.alpha();
    // Sized in full before reading, since each row is copied into its place as it arrives.
    image.rgba.resize(std::size_t(image.width) * std::size_t(image.height) * 4);
    reader.ReadRows(
        [&](int y, const float* rgba) { std::copy_n(rgba, std::size_t(image.width) * 4, image.Pixel(0, y)); });
    return image;
}

void CheckWritableAs(const std::string& path, SampleType type) {
    std::unique_ptr<OIIO::ImageOutput> output;
    // Created from the file name alone, only to learn which format the library picks for it;
    // nothing is opened or written.
    const std::string printed = RunQuietly([&] { output = OIIO::ImageOutput::create(path); });
    if (!output) {
        OIIO::geterror();  // taken, so that it is not reported again at exit
        throw std::invalid_argument("cannot write '" + path + "': name a .png, .tif or .exr file");
    }
    const std::string format = output->format_name();
    if (format != "png" && format != "tiff" && format != "openexr") {
        throw std::invalid_argument("cannot write '" + path + "': " + FilesOf(format) +
                                    " are not written; name a .png, .tif or .exr file");
    }
    // A .png named with Float samples passes the first two checks and fails here with "a PNG file
    // does not hold 32-bit float samples".
    if (!Holds(format, type)) {
        throw std::invalid_argument("cannot write '" + path + "': " + AFile(format) + " does not hold " +
                                    Describe(type) + " samples; " + Instead(format));
    }
}

ImageFileWriter::ImageFileWriter(const std::string& path, const std::string& format_name, int width, int height,
                                 SampleType type, AlphaForm alpha)
    : path_(path), width_(width), channels_(alpha == AlphaForm::Opaque ? 3 : 4), type_(type) {
    const std::string printed = RunQuietly([&] { output_ = OIIO::ImageOutput::create(format_name); });
    if (!output_) throw WriteError(path_, LibraryMessage(OIIO::geterror(), printed));

    OIIO::ImageSpec spec(width, height, channels_, TypeDescOf(type));
    if (channels_ == 4) {
        spec.alpha_channel = 3;
        // Written as given: OpenImageIO would otherwise divide by alpha itself.
        if (alpha == AlphaForm::Straight) spec.attribute("oiio:UnassociatedAlpha", 1);
    }
    bool opened = false;
    const std::string open_printed = RunQuietly([&] { opened = output_->open(path_, spec); });
    if (!opened) throw WriteError(path_, LibraryMessage(output_->geterror(), open_printed));
    // One packed row of the file's type, reused by every WriteRow: width × channels × bytes per
    // sample.
    packed_.resize(std::size_t(width) * std::size_t(channels_) * SampleBytes(type));
}

ImageFileWriter::~ImageFileWriter() {
    // A writer given up on still lets go of its file; its errors are moot.
    if (output_ && !closed_) {
        RunQuietly([&] {
            output_->close();
            output_->geterror();
        });
    }
}

// Each call writes scanline next_row_, so rows must come top-down, one call each, packed first
// into packed_.
void ImageFileWriter::WriteRow(const float* rgba) {
    switch (type_) {
        case SampleType::UInt8: PackRow(rgba, width_, channels_, packed_.data()); break;
        case SampleType::UInt16:
            PackRow(rgba, width_, channels_, reinterpret_cast<std::uint16_t*>(packed_.data()));
            break;
        case SampleType::Float: PackRow(rgba, width_, channels_, reinterpret_cast<float*>(packed_.data())); break;
    }
    bool written = false;
    const std::string printed =
        RunQuietly([&] { written = output_->write_scanline(next_row_, 0, TypeDescOf(type_), packed_.data()); });
    if (!written) throw WriteError(path_, LibraryMessage(output_->geterror(), printed));
    ++next_row_;
}

void ImageFileWriter::Close() {
    bool closed = false;
    const std::string printed = RunQuietly([&] { closed = output_->close(); });
    closed_ = true;
    if (!closed) throw WriteError(path_, LibraryMessage(output_->geterror(), printed));
}

void WriteImageFile(const std::string& path, const std::string& format_name, const FileImage& image) {
    ImageFileWriter writer(path, format_name, image.width, image.height, image.type, image.alpha);
    for (int y = 0; y < image.height; ++y) writer.WriteRow(image.Pixel(0, y));
    // Called here so a failure to finish throws; without it the destructor would close the file
    // and drop the error.
    writer.Close();
}
