// Checks on the output's name made before anything is read, so that a
// render never destroys a file the user still has: not an input, and not a
// file whose permissions protect it from writing.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Throws std::invalid_argument when `output` is one of the inputs, each
// given as its option and path ("--source", "shot.png"): the same path, a
// link to it, or the same file by device and inode.
void RefuseOutputOverInputs(const std::string& output, const std::vector<std::pair<std::string, std::string>>& inputs);

// Throws std::runtime_error when a file exists at `output` and its
// permissions protect it from writing. The rename that puts the output in
// place would replace it regardless, so the tool asks first, as `rm` does;
// for root, whom no permission stops, a file with no write bit at all
// counts as protected.
void RefuseProtectedOutput(const std::string& output);
