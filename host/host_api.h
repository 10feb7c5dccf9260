// Our own declaration of the host application's effect plug-in interface:
// the records, callbacks, constants and error codes that these plug-ins use,
// under the host's names. Only what the plug-ins read or write is declared.
#pragma once

#include <cstdint>

// Scalar types of the interface.
using A_char = char;
using A_u_char = std::uint8_t;
using A_short = std::int16_t;
using A_u_short = std::uint16_t;
using A_long = std::int32_t;
using A_u_long = std::uint32_t;
using PF_FpShort = float;

// Every command handler and callback reports a host error code; 0 is success.
using PF_Err = A_long;
constexpr PF_Err PF_Err_NONE = 0;
constexpr PF_Err PF_Err_OUT_OF_MEMORY = 4;
constexpr PF_Err PF_Err_INTERNAL_STRUCT_DAMAGED = 512;
constexpr PF_Err PF_Err_BAD_CALLBACK_PARAM = 516;

// Command numbers sent to the command entry.
using PF_Cmd = A_long;
constexpr PF_Cmd PF_Cmd_ABOUT = 0;
constexpr PF_Cmd PF_Cmd_GLOBAL_SETUP = 1;
constexpr PF_Cmd PF_Cmd_GLOBAL_SETDOWN = 3;
constexpr PF_Cmd PF_Cmd_PARAMS_SETUP = 4;
constexpr PF_Cmd PF_Cmd_RENDER = 11;
constexpr PF_Cmd PF_Cmd_SMART_PRE_RENDER = 23;
constexpr PF_Cmd PF_Cmd_SMART_RENDER = 24;

// Capability flags reported at global setup.
using PF_OutFlags = A_long;
using PF_OutFlags2 = A_long;
constexpr PF_OutFlags PF_OutFlag_DEEP_COLOR_AWARE = 1 << 25;
constexpr PF_OutFlags2 PF_OutFlag2_SUPPORTS_SMART_RENDER = 1 << 10;
constexpr PF_OutFlags2 PF_OutFlag2_FLOAT_COLOR_AWARE = 1 << 12;
constexpr PF_OutFlags2 PF_OutFlag2_SUPPORTS_THREADED_RENDERING = 1 << 27;

// Pixels: alpha, red, green, blue in memory order, colour premultiplied by alpha.
struct PF_Pixel8 {
    A_u_char alpha;
    A_u_char red;
    A_u_char green;
    A_u_char blue;
};

// Full scale is 32768, not 65535; a channel may hold more.
struct PF_Pixel16 {
    A_u_short alpha;
    A_u_short red;
    A_u_short green;
    A_u_short blue;
};

// Full scale is 1.0; any float value may occur, including NaN and infinities.
struct PF_PixelFloat {
    PF_FpShort alpha;
    PF_FpShort red;
    PF_FpShort green;
    PF_FpShort blue;
};

static_assert(sizeof(PF_Pixel8) == 4, "PF_Pixel8 is four bytes");
static_assert(sizeof(PF_Pixel16) == 8, "PF_Pixel16 is eight bytes");
static_assert(sizeof(PF_PixelFloat) == 16, "PF_PixelFloat is sixteen bytes");

using PF_WorldFlags = A_long;
// The image holds 16-bit pixels.
constexpr PF_WorldFlags PF_WorldFlag_DEEP = 1;

// An image: `rowbytes` is the signed distance from one row's start to the
// next; `data` null means that the image has no pixels. As a layer
// parameter's definition, `dephault` is the default layer.
struct PF_EffectWorld {
    PF_WorldFlags world_flags;
    void* data;
    A_long rowbytes;
    A_long width;
    A_long height;
    A_long dephault;
};
using PF_LayerDef = PF_EffectWorld;

constexpr A_long PF_LayerDefault_NONE = 0;

// Parameters.
using PF_ParamIndex = A_long;
using PF_ParamValue = A_long;
using PF_ParamType = A_long;
using PF_ParamFlags = A_long;
using PF_ParamUIFlags = A_long;
constexpr PF_ParamType PF_Param_LAYER = 0;
constexpr PF_ParamType PF_Param_SLIDER = 1;
constexpr int PF_MAX_EFFECT_PARAM_NAME_LEN = 31;
constexpr int PF_MAX_PARAM_VALUE_LEN = 31;
constexpr int PF_MAX_PARAM_DESCRIPTION_LEN = 31;

// An integer slider.
struct PF_SliderDef {
    PF_ParamValue value;
    A_char value_str[PF_MAX_PARAM_VALUE_LEN + 1];
    A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
    PF_ParamValue valid_min;
    PF_ParamValue valid_max;
    PF_ParamValue slider_min;
    PF_ParamValue slider_max;
    PF_ParamValue dephault;
};

union PF_ParamDefUnion {
    PF_LayerDef ld;
    PF_SliderDef sd;
};

// A parameter's definition at parameter setup, its value when handed over
// or checked out.
struct PF_ParamDef {
    union {
        A_long id;
        A_long change_flag;
    } uu;
    PF_ParamUIFlags ui_flags;
    A_short ui_width;
    A_short ui_height;
    PF_ParamType param_type;
    A_char name[PF_MAX_EFFECT_PARAM_NAME_LEN + 1];
    PF_ParamFlags flags;
    PF_ParamDefUnion u;
};
using PF_ParamDefPtr = PF_ParamDef*;
using PF_ParamList = PF_ParamDef**;

// The host's handle for one effect instance; opaque to the plug-in.
using PF_ProgPtr = struct PF_ProgressInfo*;

struct PF_InteractCallbacks {
    PF_Err (*checkout_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time,
                             A_long time_step, A_u_long time_scale, PF_ParamDef* param);
    PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
    PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
    // Nonzero asks the current render to stop; the code is returned unchanged.
    PF_Err (*abort)(PF_ProgPtr effect_ref);
};

// The host's input record of every command.
struct PF_InData {
    PF_InteractCallbacks inter;
    PF_ProgPtr effect_ref;
    A_long current_time;
    A_long time_step;
    A_u_long time_scale;
    // Where the source's pixel (0, 0) lies in the output.
    A_long output_origin_x;
    A_long output_origin_y;
};

// The host's output record of every command.
struct PF_OutData {
    A_u_long my_version;
    A_long num_params;
    PF_OutFlags out_flags;
    PF_OutFlags2 out_flags2;
    A_char return_msg[256];
};

// Smart rendering.
struct PF_LRect {
    A_long left;
    A_long top;
    A_long right;
    A_long bottom;
};

using PF_Field = A_long;
using PF_ChannelMask = A_long;
using PF_Boolean = A_u_char;
constexpr PF_ChannelMask PF_ChannelMask_ARGB = 15;

struct PF_RenderRequest {
    PF_LRect rect;
    PF_Field field;
    PF_ChannelMask channel_mask;
    PF_Boolean preserve_rgb_of_zero_alpha;
    A_char unused[3];
    A_long reserved[4];
};

struct PF_CheckoutResult {
    PF_LRect result_rect;
    PF_LRect max_result_rect;
};

struct PF_PreRenderInput {
    PF_RenderRequest output_request;
    A_short bitdepth;
};

struct PF_PreRenderOutput {
    PF_LRect result_rect;
    PF_LRect max_result_rect;
    PF_Boolean solid;
    A_long flags;
    void* pre_render_data;
};

struct PF_PreRenderCallbacks {
    PF_Err (*checkout_layer)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_id,
                             const PF_RenderRequest* request, A_long what_time, A_long time_step,
                             A_u_long time_scale, PF_CheckoutResult* result);
};

struct PF_PreRenderExtra {
    PF_PreRenderInput* input;
    PF_PreRenderOutput* output;
    PF_PreRenderCallbacks* cb;
};

struct PF_SmartRenderInput {
    PF_RenderRequest output_request;
    A_short bitdepth;
};

struct PF_SmartRenderCallbacks {
    PF_Err (*checkout_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_id, PF_EffectWorld** pixels);
    PF_Err (*checkin_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_id);
    PF_Err (*checkout_output)(PF_ProgPtr effect_ref, PF_EffectWorld** output);
};

struct PF_SmartRenderExtra {
    PF_SmartRenderInput* input;
    PF_SmartRenderCallbacks* cb;
};

// Registration.
using PF_PluginDataPtr = struct PF_PluginData*;
struct SPBasicSuite;
using PF_PluginDataCB2 = PF_Err (*)(PF_PluginDataPtr host_data, const A_u_char* name,
                                    const A_u_char* match_name, const A_u_char* category,
                                    const A_u_char* entry_point_name, A_long kind,
                                    A_long api_version, A_long api_subversion,
                                    A_long reserved_info, const A_u_char* support_url);
