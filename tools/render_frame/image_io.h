// Reading and writing image files through OpenImageIO, a band of rows at a
// time, so that no whole image is held on the file's side.
//
// Any file OpenImageIO reads is accepted: its first image, its data window
// taken as the whole image. Grey images count as red = green = blue; a
// file without an alpha channel is opaque. 8-bit and 16-bit samples are
// read as they are stored; every other kind (half, 32-bit integers, ...)
// is read as float. Writing covers PNG, TIFF and EXR, each at the sample
// types it holds exactly.
//
// Rows pass as red, green, blue, alpha for each pixel, on the file's own
// scale (see FileImage). Every failure is one message: what the image
// library said is folded into it, and nothing it prints reaches the
// terminal.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <OpenImageIO/imageio.h>

#include "tools/render_frame/file_image.h"

// An image file opened for reading: its header is read and checked, its
// pixels not yet.
class ImageFileReader {
public:
    // Throws std::runtime_error naming the file, its role ("source image")
    // and what is wrong with it: missing, unreadable, of a format
    // OpenImageIO cannot read, without pixels or without colour channels.
    ImageFileReader(std::string path, std::string role);
    ~ImageFileReader();
    ImageFileReader(const ImageFileReader&) = delete;
    ImageFileReader& operator=(const ImageFileReader&) = delete;

    const std::string& path() const { return path_; }
    const std::string& role() const { return role_; }
    int width() const { return width_; }
    int height() const { return height_; }
    SampleType type() const { return type_; }
    AlphaForm alpha() const { return alpha_; }

    // Reads every row top-down and hands each to `row` with its index.
    // Throws std::runtime_error, naming the file, when the pixels cannot be
    // read (a truncated or damaged file).
    void ReadRows(const std::function<void(int y, const float* rgba)>& row);

private:
    std::string path_;
    std::string role_;
    std::unique_ptr<OIIO::ImageInput> input_;
    int width_ = 0;
    int height_ = 0;
    SampleType type_ = SampleType::UInt8;
    AlphaForm alpha_ = AlphaForm::Opaque;
};

// An image file being written, a row at a time, top-down.
class ImageFileWriter {
public:
    // Opens `path` for writing in the format that `format_name` (a file
    // name) calls for. Integer samples are written straight, float samples
    // as they are, marked premultiplied; an opaque image gets no alpha
    // channel. Throws std::runtime_error naming `path` on failure.
    ImageFileWriter(const std::string& path, const std::string& format_name, int width, int height,
                    SampleType type, AlphaForm alpha);
    ~ImageFileWriter();
    ImageFileWriter(const ImageFileWriter&) = delete;
    ImageFileWriter& operator=(const ImageFileWriter&) = delete;

    // The next row: `rgba` holds four samples for each pixel.
    void WriteRow(const float* rgba);
    // Finishes the file; throws std::runtime_error when it cannot.
    void Close();

private:
    std::string path_;
    std::unique_ptr<OIIO::ImageOutput> output_;
    int width_;
    int channels_;
    SampleType type_;
    int next_row_ = 0;
    bool closed_ = false;
    std::vector<unsigned char> packed_;
};

// The whole image, read through ImageFileReader.
FileImage ReadImageFile(const std::string& path, const std::string& role);

// Throws std::invalid_argument when the file named `path` would not hold
// `type` exactly: PNG holds 8 and 16 bits, TIFF 8, 16 and 32-bit float, EXR
// 32-bit float; no other format is written. The message names the --depth
// and the formats that would.
void CheckWritableAs(const std::string& path, SampleType type);

// The whole image, written through ImageFileWriter.
void WriteImageFile(const std::string& path, const std::string& format_name, const FileImage& image);
