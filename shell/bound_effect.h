// The one effect a module is built for. Each module defines it in its
// effect's folder and the entry points read it: there is no table of effects
// and no choice at run time.
#pragma once

#include "shell/effect_descriptor.h"

extern const EffectDescriptor kBoundEffect;
