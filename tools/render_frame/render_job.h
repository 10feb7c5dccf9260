// One render from image files to an image file, the tool's main mode: check
// the output's name and both files' headers, load and set up the effect,
// read both images straight into the host's pixels at the chosen depth,
// render the frame through the chosen path, and write the output, all or
// nothing.
#pragma once

#include "tools/render_frame/command_line.h"

// Throws std::invalid_argument when the arguments and the files do not fit
// together (the output names an input, a float source on the older path, an
// output format that cannot hold the depth), std::runtime_error for
// everything else that fails, sizes the tool cannot hold among them. The
// output file exists only when everything succeeded; Ctrl-C, SIGTERM and
// SIGHUP leave no file behind either.
void RenderImageFiles(const ToolOptions& options);
