// The effects as built into modules: where each module lies and what it must
// hand the host. Written out here rather than taken from the effects' own
// sources, so that a wrong name, text or routine there shows.
#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "balance/balance_render.h"
#include "shell/effect_descriptor.h"
#include "tone/tone_render.h"

struct ModuleEffect {
    const char* module_path;  // from the build: VARNHOLT_MODULE, QUENLOR_MODULE
    EffectDescriptor expected;
};

inline const ModuleEffect kModuleEffects[] = {
    {VARNHOLT_MODULE,
     {"Varnholt", "Ardelvine_Varnholt", "Matches reference tones with subtle low-chroma color adaptation.",
      RenderToneMatch8, RenderToneMatch16, RenderToneMatchFloat}},
    {QUENLOR_MODULE,
     {"Quenlor", "Ardelvine_Quenlor", "Matches reference RGB color balance and contrast.", RenderBalanceMatch8,
      RenderBalanceMatch16, RenderBalanceMatchFloat}},
};

// Test names and messages show the effect by its name.
inline void PrintTo(const ModuleEffect& effect, std::ostream* os) { *os << effect.expected.display_name; }
inline std::string EffectName(const testing::TestParamInfo<ModuleEffect>& info) {
    return info.param.expected.display_name;
}
