// A check that a module reads and writes the host's records at the host's
// offsets: every command is sent with records whose every byte that the host
// does not set for it holds a pattern (non-null pointers, distinct integers,
// text), and afterwards every byte of every record is compared with what it
// held before. Only the fields the command writes may differ, and they must
// hold what it writes; the output image changes in its pixels only.
#pragma once

#include <ostream>

#include "host/module_entries.h"

// Prints one line per command that kept to its fields. Throws
// std::runtime_error naming the first record and bytes that went wrong.
void CheckPatternedRecords(EffectMainFn effect_main, std::ostream& out);
