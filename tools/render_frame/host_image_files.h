// Image files straight to and from the host's pixels, a row at a time: a
// file is read into the host's pixel layout at the render's depth with no
// whole-image copy on the file's side, and the output is written from the
// host's pixels through a buffer of one row.
#pragma once

#include <functional>
#include <string>

#include "tools/render_frame/host_image.h"
#include "tools/render_frame/image_io.h"

// Called with the number of rows done after each row.
using RowsDone = std::function<void(long rows)>;

// The pixels of the file that `reader` opened, as host pixels of `depth`.
HostImage ReadHostImage(ImageFileReader& reader, BitDepth depth, const RowsDone& rows_done);

// Writes `image` to `path` in the format `format_name` calls for, as
// ToFileRow gives its rows; without an alpha channel when `opaque`.
void WriteHostImage(const HostImage& image, bool opaque, const std::string& path, const std::string& format_name,
                    const RowsDone& rows_done);
