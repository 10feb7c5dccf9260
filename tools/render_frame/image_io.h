// Reading and writing image files through OpenImageIO.
//
// Any file OpenImageIO reads is accepted: its first image, its data window
// taken as the whole image. Grey images count as red = green = blue; a
// file without an alpha channel is opaque. 8-bit and 16-bit samples are
// read as they are stored; every other kind (half, 32-bit integers, ...)
// is read as float. Writing covers PNG, TIFF and EXR, each at the sample
// types it holds exactly.
#pragma once

#include <string>

#include "tools/render_frame/file_image.h"

// Throws std::runtime_error naming the file, its role ("source image") and
// what is wrong with it: missing, unreadable, of a format OpenImageIO cannot
// read, without pixels or without colour channels.
FileImage ReadImageFile(const std::string& path, const std::string& role);

// Throws std::invalid_argument when the file named `path` would not hold
// `type` exactly: PNG holds 8 and 16 bits, TIFF 8, 16 and 32-bit float, EXR
// 32-bit float; no other format is written.
void CheckWritableAs(const std::string& path, SampleType type);

// Writes `image` to `path` in the format that `format_name` (a file name)
// calls for. Integer samples are written straight, float samples as they
// are, marked premultiplied; an opaque image gets no alpha channel. Throws
// std::runtime_error naming `path` on failure.
void WriteImageFile(const std::string& path, const std::string& format_name, const FileImage& image);
