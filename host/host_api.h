// Our own declaration of the host application's effect plug-in interface:
// the records, callbacks, constants and error codes that these plug-ins use,
// under the host's names. Records are declared whole, at the host's layouts;
// constants and callbacks only as far as the plug-ins use them.
#pragma once

#include <cstddef>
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

// Each record's full scale: fully opaque, full intensity.
template <typename Pixel>
inline constexpr auto kPixelFullScale = nullptr;
template <>
inline constexpr A_u_char kPixelFullScale<PF_Pixel8> = 255;
template <>
inline constexpr A_u_short kPixelFullScale<PF_Pixel16> = 32768;
template <>
inline constexpr PF_FpShort kPixelFullScale<PF_PixelFloat> = 1.0f;

// Every record below has the host's size, alignment and field offsets for
// 64-bit Windows, all of its fields in the host's order, under the host's
// names, so that a module reads and writes the host's own bytes. The same
// fixed-width fields give the same layout on 64-bit Linux. Each record is
// checked where it is declared.
#define HOST_RECORD_IS(record, size, alignment)                                                   \
    static_assert(sizeof(record) == (size), #record " has the host's size");                      \
    static_assert(alignof(record) == (alignment), #record " has the host's alignment")
#define HOST_FIELD_AT(record, field, offset) \
    static_assert(offsetof(record, field) == (offset), #record "." #field " lies at the host's offset")

// The host's boolean: one byte.
using PF_Boolean = char;
// 16.16 fixed point.
using PF_Fixed = A_long;
// A block of memory that the host allocates and moves; opaque here.
using PF_Handle = void*;
// A callback of the host that the plug-ins never call: only its place in a
// record matters.
using PF_UnusedCallback = void (*)();

struct PF_LRect {
    A_long left;
    A_long top;
    A_long right;
    A_long bottom;
};
HOST_RECORD_IS(PF_LRect, 16, 4);
HOST_FIELD_AT(PF_LRect, left, 0);
HOST_FIELD_AT(PF_LRect, top, 4);
HOST_FIELD_AT(PF_LRect, right, 8);
HOST_FIELD_AT(PF_LRect, bottom, 12);

struct PF_RationalScale {
    A_long num;
    A_u_long den;
};
HOST_RECORD_IS(PF_RationalScale, 8, 4);
HOST_FIELD_AT(PF_RationalScale, num, 0);
HOST_FIELD_AT(PF_RationalScale, den, 4);

struct PF_Point {
    A_long h;
    A_long v;
};
HOST_RECORD_IS(PF_Point, 8, 4);
HOST_FIELD_AT(PF_Point, h, 0);
HOST_FIELD_AT(PF_Point, v, 4);

struct PF_SpecVersion {
    A_short major;
    A_short minor;
};
HOST_RECORD_IS(PF_SpecVersion, 4, 2);
HOST_FIELD_AT(PF_SpecVersion, major, 0);
HOST_FIELD_AT(PF_SpecVersion, minor, 2);

using PF_WorldFlags = A_long;
// The image holds 16-bit pixels.
constexpr PF_WorldFlags PF_WorldFlag_DEEP = 1;

// An image: `rowbytes` is the signed distance from one row's start to the
// next; `data` null means that the image has no pixels. As a layer
// parameter's definition, `dephault` is the default layer.
struct PF_EffectWorld {
    void* reserved0;
    void* reserved1;
    PF_WorldFlags world_flags;
    void* data;
    A_long rowbytes;
    A_long width;
    A_long height;
    PF_LRect extent_hint;
    void* platform_ref;
    A_long reserved_long1;
    void* reserved_long4;
    PF_RationalScale pix_aspect_ratio;
    void* reserved_long2;
    A_long origin_x;
    A_long origin_y;
    A_long reserved_long3;
    A_long dephault;
};
using PF_LayerDef = PF_EffectWorld;
HOST_RECORD_IS(PF_LayerDef, 120, 8);
HOST_FIELD_AT(PF_LayerDef, reserved0, 0);
HOST_FIELD_AT(PF_LayerDef, reserved1, 8);
HOST_FIELD_AT(PF_LayerDef, world_flags, 16);
HOST_FIELD_AT(PF_LayerDef, data, 24);
HOST_FIELD_AT(PF_LayerDef, rowbytes, 32);
HOST_FIELD_AT(PF_LayerDef, width, 36);
HOST_FIELD_AT(PF_LayerDef, height, 40);
HOST_FIELD_AT(PF_LayerDef, extent_hint, 44);
HOST_FIELD_AT(PF_LayerDef, platform_ref, 64);
HOST_FIELD_AT(PF_LayerDef, reserved_long1, 72);
HOST_FIELD_AT(PF_LayerDef, reserved_long4, 80);
HOST_FIELD_AT(PF_LayerDef, pix_aspect_ratio, 88);
HOST_FIELD_AT(PF_LayerDef, reserved_long2, 96);
HOST_FIELD_AT(PF_LayerDef, origin_x, 104);
HOST_FIELD_AT(PF_LayerDef, origin_y, 108);
HOST_FIELD_AT(PF_LayerDef, reserved_long3, 112);
HOST_FIELD_AT(PF_LayerDef, dephault, 116);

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
HOST_RECORD_IS(PF_SliderDef, 88, 4);
HOST_FIELD_AT(PF_SliderDef, value, 0);
HOST_FIELD_AT(PF_SliderDef, value_str, 4);
HOST_FIELD_AT(PF_SliderDef, value_desc, 36);
HOST_FIELD_AT(PF_SliderDef, valid_min, 68);
HOST_FIELD_AT(PF_SliderDef, valid_max, 72);
HOST_FIELD_AT(PF_SliderDef, slider_min, 76);
HOST_FIELD_AT(PF_SliderDef, slider_max, 80);
HOST_FIELD_AT(PF_SliderDef, dephault, 84);

// Only the two kinds these effects use; the layer is the host's largest
// kind, so the union has the host's size.
union PF_ParamDefUnion {
    PF_LayerDef ld;
    PF_SliderDef sd;
};
HOST_RECORD_IS(PF_ParamDefUnion, 120, 8);
HOST_FIELD_AT(PF_ParamDefUnion, ld, 0);
HOST_FIELD_AT(PF_ParamDefUnion, sd, 0);

// A parameter's definition at parameter setup, its value when handed over
// or checked out.
struct PF_ParamDef {
    union {
        A_long id;
        A_long change_flags;
    } uu;
    PF_ParamUIFlags ui_flags;
    A_short ui_width;
    A_short ui_height;
    PF_ParamType param_type;
    A_char name[PF_MAX_EFFECT_PARAM_NAME_LEN + 1];
    PF_ParamFlags flags;
    A_long unused;
    PF_ParamDefUnion u;
};
using PF_ParamDefPtr = PF_ParamDef*;
using PF_ParamList = PF_ParamDef**;
HOST_RECORD_IS(PF_ParamDef, 176, 8);
HOST_FIELD_AT(PF_ParamDef, uu, 0);
HOST_FIELD_AT(PF_ParamDef, ui_flags, 4);
HOST_FIELD_AT(PF_ParamDef, ui_width, 8);
HOST_FIELD_AT(PF_ParamDef, ui_height, 10);
HOST_FIELD_AT(PF_ParamDef, param_type, 12);
HOST_FIELD_AT(PF_ParamDef, name, 16);
HOST_FIELD_AT(PF_ParamDef, flags, 48);
HOST_FIELD_AT(PF_ParamDef, unused, 52);
HOST_FIELD_AT(PF_ParamDef, u, 56);

// The host's handle for one effect instance; opaque to the plug-in.
using PF_ProgPtr = struct PF_ProgressInfo*;

struct PF_InteractCallbacks {
    PF_Err (*checkout_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time,
                             A_long time_step, A_u_long time_scale, PF_ParamDef* param);
    PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
    PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
    // Nonzero asks the current render to stop; the code is returned unchanged.
    PF_Err (*abort)(PF_ProgPtr effect_ref);
    PF_UnusedCallback progress;
    PF_UnusedCallback register_ui;
    PF_UnusedCallback checkout_layer_audio;
    PF_UnusedCallback checkin_layer_audio;
    PF_UnusedCallback get_audio_data;
    void* reserved_str[3];
    void* reserved[10];
};
HOST_RECORD_IS(PF_InteractCallbacks, 176, 8);
HOST_FIELD_AT(PF_InteractCallbacks, checkout_param, 0);
HOST_FIELD_AT(PF_InteractCallbacks, checkin_param, 8);
HOST_FIELD_AT(PF_InteractCallbacks, add_param, 16);
HOST_FIELD_AT(PF_InteractCallbacks, abort, 24);
HOST_FIELD_AT(PF_InteractCallbacks, progress, 32);
HOST_FIELD_AT(PF_InteractCallbacks, register_ui, 40);
HOST_FIELD_AT(PF_InteractCallbacks, checkout_layer_audio, 48);
HOST_FIELD_AT(PF_InteractCallbacks, checkin_layer_audio, 56);
HOST_FIELD_AT(PF_InteractCallbacks, get_audio_data, 64);
HOST_FIELD_AT(PF_InteractCallbacks, reserved_str, 72);
HOST_FIELD_AT(PF_InteractCallbacks, reserved, 96);

struct PF_SoundFormatInfo {
    double rateF;
    A_short num_channels;
    A_short format;
    A_short sample_size;
};
HOST_RECORD_IS(PF_SoundFormatInfo, 16, 8);
HOST_FIELD_AT(PF_SoundFormatInfo, rateF, 0);
HOST_FIELD_AT(PF_SoundFormatInfo, num_channels, 8);
HOST_FIELD_AT(PF_SoundFormatInfo, format, 10);
HOST_FIELD_AT(PF_SoundFormatInfo, sample_size, 12);

struct PF_SoundWorld {
    PF_SoundFormatInfo fi;
    A_long num_samples;
    void* dataP;
};
HOST_RECORD_IS(PF_SoundWorld, 32, 8);
HOST_FIELD_AT(PF_SoundWorld, fi, 0);
HOST_FIELD_AT(PF_SoundWorld, num_samples, 16);
HOST_FIELD_AT(PF_SoundWorld, dataP, 24);

// The host's utility callbacks and basic suite: never used, opaque.
struct PF_UtilCallbacks;
struct SPBasicSuite;

// The host's input record of every command.
struct PF_InData {
    PF_InteractCallbacks inter;
    PF_UtilCallbacks* utils;
    PF_ProgPtr effect_ref;
    A_long quality;
    PF_SpecVersion version;
    A_long serial_num;
    A_long appl_id;
    A_long num_params;
    A_long reserved;
    A_long what_cpu;
    A_long what_fpu;
    A_long current_time;
    A_long time_step;
    A_long total_time;
    A_long local_time_step;
    A_u_long time_scale;
    A_long field;
    PF_Fixed shutter_angle;
    A_long width;
    A_long height;
    PF_LRect extent_hint;
    // Where the source's pixel (0, 0) lies in the output.
    A_long output_origin_x;
    A_long output_origin_y;
    PF_RationalScale downsample_x;
    PF_RationalScale downsample_y;
    PF_RationalScale pixel_aspect_ratio;
    A_long in_flags;
    PF_Handle global_data;
    PF_Handle sequence_data;
    PF_Handle frame_data;
    A_long start_sampL;
    A_long dur_sampL;
    A_long total_sampL;
    PF_SoundWorld src_snd;
    SPBasicSuite* pica_basicP;
    A_long pre_effect_source_origin_x;
    A_long pre_effect_source_origin_y;
    PF_Fixed shutter_phase;
};
HOST_RECORD_IS(PF_InData, 408, 8);
HOST_FIELD_AT(PF_InData, inter, 0);
HOST_FIELD_AT(PF_InData, utils, 176);
HOST_FIELD_AT(PF_InData, effect_ref, 184);
HOST_FIELD_AT(PF_InData, quality, 192);
HOST_FIELD_AT(PF_InData, version, 196);
HOST_FIELD_AT(PF_InData, serial_num, 200);
HOST_FIELD_AT(PF_InData, appl_id, 204);
HOST_FIELD_AT(PF_InData, num_params, 208);
HOST_FIELD_AT(PF_InData, reserved, 212);
HOST_FIELD_AT(PF_InData, what_cpu, 216);
HOST_FIELD_AT(PF_InData, what_fpu, 220);
HOST_FIELD_AT(PF_InData, current_time, 224);
HOST_FIELD_AT(PF_InData, time_step, 228);
HOST_FIELD_AT(PF_InData, total_time, 232);
HOST_FIELD_AT(PF_InData, local_time_step, 236);
HOST_FIELD_AT(PF_InData, time_scale, 240);
HOST_FIELD_AT(PF_InData, field, 244);
HOST_FIELD_AT(PF_InData, shutter_angle, 248);
HOST_FIELD_AT(PF_InData, width, 252);
HOST_FIELD_AT(PF_InData, height, 256);
HOST_FIELD_AT(PF_InData, extent_hint, 260);
HOST_FIELD_AT(PF_InData, output_origin_x, 276);
HOST_FIELD_AT(PF_InData, output_origin_y, 280);
HOST_FIELD_AT(PF_InData, downsample_x, 284);
HOST_FIELD_AT(PF_InData, downsample_y, 292);
HOST_FIELD_AT(PF_InData, pixel_aspect_ratio, 300);
HOST_FIELD_AT(PF_InData, in_flags, 308);
HOST_FIELD_AT(PF_InData, global_data, 312);
HOST_FIELD_AT(PF_InData, sequence_data, 320);
HOST_FIELD_AT(PF_InData, frame_data, 328);
HOST_FIELD_AT(PF_InData, start_sampL, 336);
HOST_FIELD_AT(PF_InData, dur_sampL, 340);
HOST_FIELD_AT(PF_InData, total_sampL, 344);
HOST_FIELD_AT(PF_InData, src_snd, 352);
HOST_FIELD_AT(PF_InData, pica_basicP, 384);
HOST_FIELD_AT(PF_InData, pre_effect_source_origin_x, 392);
HOST_FIELD_AT(PF_InData, pre_effect_source_origin_y, 396);
HOST_FIELD_AT(PF_InData, shutter_phase, 400);

// The host's output record of every command.
struct PF_OutData {
    A_u_long my_version;
    A_char name[32];
    PF_Handle global_data;
    A_long num_params;
    PF_Handle sequence_data;
    A_long flat_sdata_size;
    PF_Handle frame_data;
    A_long width;
    A_long height;
    PF_Point origin;
    PF_OutFlags out_flags;
    A_char return_msg[256];
    A_long start_sampL;
    A_long dur_sampL;
    PF_SoundWorld dest_snd;
    PF_OutFlags2 out_flags2;
};
HOST_RECORD_IS(PF_OutData, 408, 8);
HOST_FIELD_AT(PF_OutData, my_version, 0);
HOST_FIELD_AT(PF_OutData, name, 4);
HOST_FIELD_AT(PF_OutData, global_data, 40);
HOST_FIELD_AT(PF_OutData, num_params, 48);
HOST_FIELD_AT(PF_OutData, sequence_data, 56);
HOST_FIELD_AT(PF_OutData, flat_sdata_size, 64);
HOST_FIELD_AT(PF_OutData, frame_data, 72);
HOST_FIELD_AT(PF_OutData, width, 80);
HOST_FIELD_AT(PF_OutData, height, 84);
HOST_FIELD_AT(PF_OutData, origin, 88);
HOST_FIELD_AT(PF_OutData, out_flags, 96);
HOST_FIELD_AT(PF_OutData, return_msg, 100);
HOST_FIELD_AT(PF_OutData, start_sampL, 356);
HOST_FIELD_AT(PF_OutData, dur_sampL, 360);
HOST_FIELD_AT(PF_OutData, dest_snd, 368);
HOST_FIELD_AT(PF_OutData, out_flags2, 400);

// Smart rendering.
using PF_Field = A_long;
using PF_ChannelMask = A_long;
constexpr PF_ChannelMask PF_ChannelMask_ARGB = 15;
// Which graphics processor framework a frame is rendered with; an enumeration.
using PF_GPU_Framework = A_long;

struct PF_RenderRequest {
    PF_LRect rect;
    PF_Field field;
    PF_ChannelMask channel_mask;
    PF_Boolean preserve_rgb_of_zero_alpha;
    A_char unused[3];
    A_long reserved[4];
};
HOST_RECORD_IS(PF_RenderRequest, 44, 4);
HOST_FIELD_AT(PF_RenderRequest, rect, 0);
HOST_FIELD_AT(PF_RenderRequest, field, 16);
HOST_FIELD_AT(PF_RenderRequest, channel_mask, 20);
HOST_FIELD_AT(PF_RenderRequest, preserve_rgb_of_zero_alpha, 24);
HOST_FIELD_AT(PF_RenderRequest, unused, 25);
HOST_FIELD_AT(PF_RenderRequest, reserved, 28);

struct PF_CheckoutResult {
    PF_LRect result_rect;
    PF_LRect max_result_rect;
    PF_RationalScale par;
    PF_Boolean solid;
    A_char reservedB[3];
    A_long ref_width;
    A_long ref_height;
    A_long reserved[6];
};
HOST_RECORD_IS(PF_CheckoutResult, 76, 4);
HOST_FIELD_AT(PF_CheckoutResult, result_rect, 0);
HOST_FIELD_AT(PF_CheckoutResult, max_result_rect, 16);
HOST_FIELD_AT(PF_CheckoutResult, par, 32);
HOST_FIELD_AT(PF_CheckoutResult, solid, 40);
HOST_FIELD_AT(PF_CheckoutResult, reservedB, 41);
HOST_FIELD_AT(PF_CheckoutResult, ref_width, 44);
HOST_FIELD_AT(PF_CheckoutResult, ref_height, 48);
HOST_FIELD_AT(PF_CheckoutResult, reserved, 52);

struct PF_PreRenderInput {
    PF_RenderRequest output_request;
    A_short bitdepth;
    const void* gpu_data;
    PF_GPU_Framework what_gpu;
    A_u_long device_index;
};
HOST_RECORD_IS(PF_PreRenderInput, 64, 8);
HOST_FIELD_AT(PF_PreRenderInput, output_request, 0);
HOST_FIELD_AT(PF_PreRenderInput, bitdepth, 44);
HOST_FIELD_AT(PF_PreRenderInput, gpu_data, 48);
HOST_FIELD_AT(PF_PreRenderInput, what_gpu, 56);
HOST_FIELD_AT(PF_PreRenderInput, device_index, 60);

struct PF_PreRenderOutput {
    PF_LRect result_rect;
    PF_LRect max_result_rect;
    PF_Boolean solid;
    PF_Boolean reserved;
    A_short flags;
    void* pre_render_data;
    void (*delete_pre_render_data_func)(void* pre_render_data);
};
HOST_RECORD_IS(PF_PreRenderOutput, 56, 8);
HOST_FIELD_AT(PF_PreRenderOutput, result_rect, 0);
HOST_FIELD_AT(PF_PreRenderOutput, max_result_rect, 16);
HOST_FIELD_AT(PF_PreRenderOutput, solid, 32);
HOST_FIELD_AT(PF_PreRenderOutput, reserved, 33);
HOST_FIELD_AT(PF_PreRenderOutput, flags, 34);
HOST_FIELD_AT(PF_PreRenderOutput, pre_render_data, 40);
HOST_FIELD_AT(PF_PreRenderOutput, delete_pre_render_data_func, 48);

struct PF_PreRenderCallbacks {
    PF_Err (*checkout_layer)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_id,
                             const PF_RenderRequest* request, A_long what_time, A_long time_step,
                             A_u_long time_scale, PF_CheckoutResult* result);
    PF_UnusedCallback GuidMixInPtr;
};
HOST_RECORD_IS(PF_PreRenderCallbacks, 16, 8);
HOST_FIELD_AT(PF_PreRenderCallbacks, checkout_layer, 0);
HOST_FIELD_AT(PF_PreRenderCallbacks, GuidMixInPtr, 8);

struct PF_PreRenderExtra {
    PF_PreRenderInput* input;
    PF_PreRenderOutput* output;
    PF_PreRenderCallbacks* cb;
};
HOST_RECORD_IS(PF_PreRenderExtra, 24, 8);
HOST_FIELD_AT(PF_PreRenderExtra, input, 0);
HOST_FIELD_AT(PF_PreRenderExtra, output, 8);
HOST_FIELD_AT(PF_PreRenderExtra, cb, 16);

struct PF_SmartRenderInput {
    PF_RenderRequest output_request;
    A_short bitdepth;
    void* pre_render_data;
    const void* gpu_data;
    PF_GPU_Framework what_gpu;
    A_u_long device_index;
};
HOST_RECORD_IS(PF_SmartRenderInput, 72, 8);
HOST_FIELD_AT(PF_SmartRenderInput, output_request, 0);
HOST_FIELD_AT(PF_SmartRenderInput, bitdepth, 44);
HOST_FIELD_AT(PF_SmartRenderInput, pre_render_data, 48);
HOST_FIELD_AT(PF_SmartRenderInput, gpu_data, 56);
HOST_FIELD_AT(PF_SmartRenderInput, what_gpu, 64);
HOST_FIELD_AT(PF_SmartRenderInput, device_index, 68);

struct PF_SmartRenderCallbacks {
    PF_Err (*checkout_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_id, PF_EffectWorld** pixels);
    PF_Err (*checkin_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_id);
    PF_Err (*checkout_output)(PF_ProgPtr effect_ref, PF_EffectWorld** output);
};
HOST_RECORD_IS(PF_SmartRenderCallbacks, 24, 8);
HOST_FIELD_AT(PF_SmartRenderCallbacks, checkout_layer_pixels, 0);
HOST_FIELD_AT(PF_SmartRenderCallbacks, checkin_layer_pixels, 8);
HOST_FIELD_AT(PF_SmartRenderCallbacks, checkout_output, 16);

struct PF_SmartRenderExtra {
    PF_SmartRenderInput* input;
    PF_SmartRenderCallbacks* cb;
};
HOST_RECORD_IS(PF_SmartRenderExtra, 16, 8);
HOST_FIELD_AT(PF_SmartRenderExtra, input, 0);
HOST_FIELD_AT(PF_SmartRenderExtra, cb, 8);

#undef HOST_RECORD_IS
#undef HOST_FIELD_AT

// Registration.
using PF_PluginDataPtr = struct PF_PluginData*;
using PF_PluginDataCB2 = PF_Err (*)(PF_PluginDataPtr host_data, const A_u_char* name,
                                    const A_u_char* match_name, const A_u_char* category,
                                    const A_u_char* entry_point_name, A_long kind,
                                    A_long api_version, A_long api_subversion,
                                    A_long reserved_info, const A_u_char* support_url);
