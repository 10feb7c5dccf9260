// How a host has a frame rendered: smart pre-render then smart render, or
// the older render call, which carries only 8 and 16 bits.
#pragma once

enum class RenderPath { Smart, Older };
