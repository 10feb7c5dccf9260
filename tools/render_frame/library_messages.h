// What the image library says when it fails, as part of the tool's one line.
//
// OpenImageIO returns its errors as text of several lines, and the libraries
// beneath it (libpng, libtiff, ...) may print their own on standard error as
// well. Calls into the library run with standard error kept in a file, and
// what it printed or returned becomes one clause of the tool's message.
#pragma once

#include <functional>
#include <string>

// Runs `call` with standard error sent to an unnamed file; returns what was
// printed there meanwhile.
std::string RunQuietly(const std::function<void()>& call);

// One line from the library's error text and what it printed: its lines
// joined by "; ", each said once, and none that another line contains.
// "unknown error" when both are empty.
std::string LibraryMessage(const std::string& error_text, const std::string& printed = "");
