/*
 * Connects the image file reader and writer to host pixels. Reading converts each row the reader
 * yields into the host image, at the file's sample type and alpha form. Writing converts each host
 * row into one reused row of four floats a pixel before the writer takes it. Both report progress
 * after every row.
 */
#include "tools/render_frame/host_image_files.h"

#include <vector>

#include "tools/render_frame/premultiplied_conversion.h"

HostImage ReadHostImage(ImageFileReader& reader, BitDepth depth, const RowsDone& rows_done) {
    HostImage image(depth, reader.width(), reader.height());
    reader.ReadRows([&](int y, const float* rgba) {
        ToHostRow(rgba, reader.type(), reader.alpha(), image, y);
        rows_done(y + 1);
    });
    return image;
}

void WriteHostImage(const HostImage& image, bool opaque, const std::string& path, const std::string& format_name,
                    const RowsDone& rows_done) {
    // When `opaque` is set, it replaces the depth's own alpha form, so the writer gives the file
    // three channels.
    ImageFileWriter writer(path, format_name, image.width(), image.height(), FileTypeFor(image.depth()),
                           opaque ? AlphaForm::Opaque : FileAlphaFor(image.depth()));
    std::vector<float> row(std::size_t(image.width()) * 4);
    for (A_long y = 0; y < image.height(); ++y) {
        ToFileRow(image, y, row.data());
        writer.WriteRow(row.data());
        rows_done(y + 1);
    }
    writer.Close();
}
