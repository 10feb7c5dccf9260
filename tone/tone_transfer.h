// The colour mapping of tone matching: moves one source colour onto the
// reference's tones and exchanges the source's colour cast at its tone for
// the reference's at the new tone.
#pragma once

#include "pixel/straight_color.h"
#include "tone/tone_profile.h"

struct ToneProfilePair {
    ToneProfile source;
    ToneProfile reference;
};

// Writes the transferred colour into `transferred` (a separate record: the
// render loop blends it with `color`). Unlimited: may leave 0..1.
void TransferTone(const ToneProfilePair& profiles, const StraightColor& color, StraightColor& transferred);
