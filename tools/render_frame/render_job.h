// One render from image files to an image file, the tool's main mode: read
// both images, load and set up the effect, convert the images to the
// host's pixels at the chosen depth, render the frame through the chosen
// path, and write the output, all or nothing.
#pragma once

#include "tools/render_frame/command_line.h"

// Throws std::invalid_argument when the arguments and the files do not fit
// together (a float source on the older path, an output format that cannot
// hold the depth), std::runtime_error for everything else that fails. The
// output file exists only when everything succeeded.
void RenderImageFiles(const ToolOptions& options);
