/*
 * Sends each command again with the host's records filled with byte patterns instead of zeros.
 * This checks that the module writes only the fields it may and that its results do not depend on
 * the untouched bytes. PatternHost and PatternWorld fill records and restore the fields the host
 * sets. RecordWatch snapshots each watched record before a command, and ExpectOnly compares the
 * records afterwards against the Fields that command may write. CheckSetupCommands covers the
 * three setup commands and their values. CheckRender renders each case once plainly and once
 * patterned, then requires equal digests, untouched row padding and, for smart render, equal
 * rectangles and layer requests.
 */
#include "tests/module_host/patterned_records.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/module_host/module_session.h"

namespace {

// Byte i of a record patterned with `seed`: no four consecutive bytes are
// zero, so no pointer is null and every integer differs from its neighbours.
template <typename Record>
void Pattern(Record& record, unsigned seed) {
    // Byte i is seed + 0x25·i modulo 256: seed 0x11 gives 0x11, 0x36, 0x5B, 0x80 and so on.
    // Because 0x25 is odd, zero recurs only once every 256 bytes.
    auto* const bytes = reinterpret_cast<unsigned char*>(&record);
    for (std::size_t i = 0; i < sizeof(Record); ++i) bytes[i] = static_cast<unsigned char>(seed + 0x25 * i);
}

// A byte range [offset, offset+size) within the watched record named `record`.
struct Field {
    const char* record;
    std::size_t offset, size;
};
#define FIELD(record, Type, field) Field{record, offsetof(Type, field), sizeof(Type::field)}

// Every record of one command, byte for byte before the command.
class RecordWatch {
public:
    template <typename Record>
    void Watch(const char* name, const Record& record) {
        // Stores a pointer to the live record and a copy of its bytes, so the record must still
        // exist when ExpectOnly runs.
        const auto* const bytes = reinterpret_cast<const unsigned char*>(&record);
        watched_.push_back({name, bytes, std::vector<unsigned char>(bytes, bytes + sizeof(Record))});
    }

    // Throws unless every byte outside `written` is as it was.
    void ExpectOnly(const std::vector<Field>& written, const std::string& command) const {
        for (const Watched& w : watched_) {
            for (std::size_t i = 0; i < w.before.size(); ++i) {
                // A changed byte passes only if a Field with the same record name covers it; names
                // are compared as text.
                if (w.now[i] == w.before[i] || Written(written, w.name, i)) continue;
                throw std::runtime_error(command + " wrote byte " + std::to_string(i) + " of " + w.name +
                                         ", which is none of its fields");
            }
        }
    }

private:
    struct Watched {
        std::string name;
        // Points at the live record, which is read again at check time.
        const unsigned char* now;
        std::vector<unsigned char> before;
    };
    static bool Written(const std::vector<Field>& written, const std::string& record, std::size_t at) {
        for (const Field& f : written) {
            // The range is half-open, so a field of size 4 at offset 8 covers bytes 8 to 11.
            if (record == f.record && at >= f.offset && at < f.offset + f.size) return true;
        }
        return false;
    }
    std::vector<Watched> watched_;
};

// The host's records of one command, patterned wherever the host sets
// nothing the effect may read, with the fields it does set put back.
void PatternHost(StandInHost& host) {
    // Copied before patterning so that the host-set fields can be put back afterwards.
    const PF_InData set = host.in_data;
    Pattern(host.in_data, 0x11);
    // The host's callbacks, time values and output origin are restored over the pattern.
    host.in_data.inter.checkout_param = set.inter.checkout_param;
    host.in_data.inter.checkin_param = set.inter.checkin_param;
    host.in_data.inter.add_param = set.inter.add_param;
    host.in_data.inter.abort = set.inter.abort;
    host.in_data.effect_ref = set.effect_ref;
    host.in_data.current_time = set.current_time;
    host.in_data.time_step = set.time_step;
    host.in_data.time_scale = set.time_scale;
    host.in_data.output_origin_x = set.output_origin_x;
    host.in_data.output_origin_y = set.output_origin_y;
    Pattern(host.out_data, 0x22);
    Pattern(host.input_layer, 0x33);
    Pattern(host.reference_layer_value, 0x44);
    Pattern(host.amount_value, 0x55);
    Pattern(host.checkout_param_record, 0x66);
    Pattern(host.checkout_layer_record, 0x77);
    Pattern(host.pre_render_input, 0x88);
    Pattern(host.pre_render_output, 0x99);
    // Only GuidMixInPtr is patterned in the pre-render callbacks; the other callbacks keep what
    // the host set.
    Pattern(host.pre_render_callbacks.GuidMixInPtr, 0xAA);
    Pattern(host.smart_render_input, 0xBB);
}

// An image record whose every field but the five the host fills for an
// image holds a pattern.
void PatternWorld(PF_EffectWorld& world, unsigned seed) {
    // Saved first so that flags, data, rowbytes, width and height survive the pattern.
    const PF_EffectWorld set = world;
    Pattern(world, seed);
    world.world_flags = set.world_flags;
    world.data = set.data;
    world.rowbytes = set.rowbytes;
    world.width = set.width;
    world.height = set.height;
}

void WatchHost(RecordWatch& watch, const StandInHost& host) {
    // These names are the ones error messages print and Field entries match against.
    watch.Watch("in_data", host.in_data);
    watch.Watch("out_data", host.out_data);
    watch.Watch("params[0]", host.input_layer);
    watch.Watch("params[1]", host.reference_layer_value);
    watch.Watch("params[2]", host.amount_value);
    watch.Watch("PF_PreRenderExtra", host.pre_render_extra);
    watch.Watch("PF_PreRenderInput", host.pre_render_input);
    watch.Watch("PF_PreRenderOutput", host.pre_render_output);
    watch.Watch("PF_PreRenderCallbacks", host.pre_render_callbacks);
    watch.Watch("PF_SmartRenderExtra", host.smart_render_extra);
    watch.Watch("PF_SmartRenderInput", host.smart_render_input);
    watch.Watch("PF_SmartRenderCallbacks", host.smart_render_callbacks);
}

// The two definitions parameter setup passes, whole: zero but for the
// fields it sets.
std::vector<PF_ParamDef> ExpectedDefinitions() {
    // Zeroed whole, padding included, so the memcmp below compares every byte of each definition.
    PF_ParamDef layer, amount;
    std::memset(&layer, 0, sizeof layer);
    std::memset(&amount, 0, sizeof amount);
    layer.uu.id = 2;
    layer.param_type = PF_Param_LAYER;
    std::strcpy(layer.name, "Reference Layer");
    layer.u.ld.dephault = PF_LayerDefault_NONE;
    amount.uu.id = 3;
    amount.param_type = PF_Param_SLIDER;
    std::strcpy(amount.name, "Amount");
    // The slider's value, default, valid range and slider range are all 0..100 with value 100.
    amount.u.sd.value = 100;
    amount.u.sd.valid_min = 0;
    amount.u.sd.valid_max = 100;
    amount.u.sd.slider_min = 0;
    amount.u.sd.slider_max = 100;
    amount.u.sd.dephault = 100;
    return {layer, amount};
}

void CheckSetupCommands(EffectMainFn effect_main, std::ostream& out) {
    struct Command {
        PF_Cmd cmd;
        const char* name;
        std::vector<Field> written;
    };
    // Each command lists the only out_data fields it may write; every other watched byte must keep
    // its pattern.
    const Command commands[] = {
        {PF_Cmd_ABOUT, "about", {FIELD("out_data", PF_OutData, return_msg)}},
        {PF_Cmd_GLOBAL_SETUP,
         "global setup",
         {FIELD("out_data", PF_OutData, my_version), FIELD("out_data", PF_OutData, out_flags),
          FIELD("out_data", PF_OutData, out_flags2)}},
        {PF_Cmd_PARAMS_SETUP, "parameter setup", {FIELD("out_data", PF_OutData, num_params)}},
    };
    for (const Command& command : commands) {
        // A fresh, patterned host for each command, so no command sees another's writes.
        StandInHost host;
        PatternHost(host);
        RecordWatch watch;
        WatchHost(watch, host);
        RequireNoError(effect_main(command.cmd, &host.in_data, &host.out_data, host.params, nullptr, nullptr),
                       command.name);
        watch.ExpectOnly(command.written, command.name);
        out << "patterned records, " << command.name << ": wrote only its fields";
        if (command.cmd == PF_Cmd_ABOUT) {
            const char* const text = host.out_data.return_msg;
            // strnlen is bounded by the array size, so a missing terminator is detected without
            // reading past return_msg.
            Require(strnlen(text, sizeof host.out_data.return_msg) < sizeof host.out_data.return_msg,
                    "the about text is not terminated in return_msg");
        }
        if (command.cmd == PF_Cmd_GLOBAL_SETUP) {
            // Global setup must write exactly these three values, even with patterned records.
            Require(host.out_data.my_version == 0x80007 && host.out_data.out_flags == 0x02000000 &&
                        host.out_data.out_flags2 == 0x08001400,
                    "global setup wrote other values");
        }
        if (command.cmd == PF_Cmd_PARAMS_SETUP) {
            Require(host.out_data.num_params == 3, "parameter setup wrote num_params " +
                                                       std::to_string(host.out_data.num_params));
            const std::vector<PF_ParamDef> expected = ExpectedDefinitions();
            std::size_t added = 0;
            // AddParam calls are matched in order against the expected list, and a third call
            // fails the added < size test.
            for (const HostCall& call : host.calls()) {
                if (call.callback != HostCallback::AddParam) continue;
                Require(added < expected.size() && std::memcmp(&call.def, &expected[added], sizeof call.def) == 0,
                        "parameter setup's definition " + std::to_string(added + 1) +
                            " differs from the host's layout of it");
                ++added;
            }
            Require(added == expected.size(), "parameter setup added " + std::to_string(added) + " definitions");
            out << ", and two whole definitions";
        }
        out << "\n";
    }
}

// The output's bytes beyond each row's pixels, which no render may touch.
template <typename Pixel>
std::vector<unsigned char> Padding(const TestImage<Pixel>& image) {
    const PF_EffectWorld& world = *image.world();
    const auto* const storage = reinterpret_cast<const unsigned char*>(image.storage().data());
    // Padding is the bytes from width·sizeof(Pixel) up to rowbytes in each row.
    const std::size_t row_bytes = std::size_t(world.rowbytes), pixel_bytes = sizeof(Pixel) * world.width;
    std::vector<unsigned char> padding;
    for (A_long y = 0; y < world.height; ++y) {
        // Storage is walked from row 0, matching the output's top-down order.
        padding.insert(padding.end(), storage + y * row_bytes + pixel_bytes, storage + (y + 1) * row_bytes);
    }
    return padding;
}

template <typename Pixel>
std::string CheckRender(EffectMainFn effect_main, const RenderCase& render_case) {
    // A plain render first, whose rectangles and digest the patterned render must reproduce.
    Frames<Pixel> plain = MakeFrames<Pixel>();
    StandInHost plain_host;
    RequireNoError(SendRender(effect_main, plain_host, render_case, plain), CaseName(render_case));

    Frames<Pixel> frames = MakeFrames<Pixel>();
    // Each world gets a different seed, so a byte read from the wrong record changes the result.
    PatternWorld(*frames.source.world(), 0xC1);
    PatternWorld(*frames.reference.world(), 0xD2);
    PatternWorld(*frames.output.world(), 0xE3);
    StandInHost host;
    PatternHost(host);
    // HandOver runs after patterning, so every value the case sets overwrites the pattern.
    HandOver(host, render_case, frames);
    // Captured before the render so that any write into the padding shows up afterwards.
    const std::vector<unsigned char> padding = Padding(frames.output);

    RecordWatch watch;
    WatchHost(watch, host);
    // The three world records are watched too, and the render may change none of their bytes.
    watch.Watch("the source's PF_EffectWorld", *frames.source.world());
    watch.Watch("the reference's PF_EffectWorld", *frames.reference.world());
    watch.Watch("the output's PF_EffectWorld", *frames.output.world());
    const std::string name = CaseName(render_case);
    RequireNoError(SendRender(effect_main, host, render_case, frames), name + " with patterned records");

    std::vector<Field> written;
    if (render_case.path == RenderPath::Smart) {
        written = {FIELD("PF_PreRenderOutput", PF_PreRenderOutput, result_rect),
                   FIELD("PF_PreRenderOutput", PF_PreRenderOutput, max_result_rect)};
        const PF_PreRenderOutput& reported = host.pre_render_output;
        Require(std::memcmp(&reported.result_rect, &plain_host.pre_render_output.result_rect, sizeof(PF_LRect)) ==
                        0 &&
                    std::memcmp(&reported.max_result_rect, &plain_host.pre_render_output.max_result_rect,
                                sizeof(PF_LRect)) == 0,
                name + ": pre-render reported other rectangles");
        // The request goes out as the host's, but for the three fields pre-render sets.
        for (const HostCall& call : host.calls()) {
            if (call.callback != HostCallback::CheckoutLayer) continue;
            // Begins from the host's request and takes the three fields pre-render may change from
            // the recorded call, so any other difference fails the memcmp.
            PF_RenderRequest asked = host.pre_render_input.output_request;
            asked.rect = call.request.rect;
            asked.channel_mask = call.request.channel_mask;
            asked.preserve_rgb_of_zero_alpha = call.request.preserve_rgb_of_zero_alpha;
            Require(std::memcmp(&asked, &call.request, sizeof asked) == 0,
                    name + ": the layer request does not carry the host's other fields");
        }
    }
    watch.ExpectOnly(written, name);
    // The padding of every row must come back byte for byte.
    Require(Padding(frames.output) == padding, name + " wrote beyond the output's rows");
    // The patterned render must produce exactly the pixels of the plain render.
    Require(Digest(*frames.output.world(), sizeof(Pixel)) == Digest(*plain.output.world(), sizeof(Pixel)),
            name + ": the output differs from the one rendered with zeroed records");
    return "patterned records, " + name + ": wrote only " +
           (render_case.path == RenderPath::Smart ? "the two rectangles and " : "") +
           "the output's pixels, the same as with zeroed records";
}

#undef FIELD

}  // namespace

void CheckPatternedRecords(EffectMainFn effect_main, std::ostream& out) {
    // Setup commands first, then each render case at its depth's pixel type.
    CheckSetupCommands(effect_main, out);
    for (const RenderCase& render_case : kRenderCases) {
        WithPixelOfDepth(render_case.depth, [&](auto pixel) {
            out << CheckRender<decltype(pixel)>(effect_main, render_case) << "\n";
        });
    }
}
