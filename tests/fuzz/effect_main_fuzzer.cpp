// Fuzzes a module's command entry, EffectMain, bound to its effect's real
// routines, through the stand-in host: any command, any Amount, any bit
// depth, null pixels from a check-out, references of the other depth,
// pre-render rectangles anywhere in 32 bits, images of any shape, and any
// host callback failing or throwing at any of its calls. It checks that:
// - no exception leaves EffectMain;
// - every successful check-out is checked in exactly once, newest first,
//   and no failed one is;
// - an exception gives 4 (out of memory) or 512, whatever came before it;
//   otherwise the result is the first error: the first failing check-out's
//   or abort's code, else 516 for a request the paths refuse, else the
//   first failing check-in's code;
// - nothing is written when no routine runs, and the images handed over
//   are never written outside the output's pixels (AddressSanitizer);
// - pre-render's rectangle is the source's clipped to the request, never
//   inverted, and untouched when a check-out fails.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/host_api.h"
#include "tests/fuzz/exact_image.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_pixels.h"
#include "tests/support/stand_in_host.h"

extern "C" PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                             PF_LayerDef* output, void* extra);

namespace {

constexpr A_long kMaxWidth = 24;
constexpr A_long kMaxHeight = 40;

bool IsCheckOut(HostCallback callback) {
    return callback == HostCallback::CheckoutParam || callback == HostCallback::CheckoutLayerPixels ||
           callback == HostCallback::CheckoutOutput || callback == HostCallback::CheckoutLayer ||
           callback == HostCallback::AddParam;
}
bool IsCheckIn(HostCallback callback) {
    return callback == HostCallback::CheckinParam || callback == HostCallback::CheckinLayerPixels;
}
bool IsDeep(const PF_EffectWorld& world) { return (world.world_flags & PF_WorldFlag_DEEP) != 0; }

// The fault, if any, that the host planned for a logged call.
std::optional<FaultKind> PlannedFault(const std::vector<HostFault>& faults, const std::vector<HostCall>& calls,
                                      std::size_t i) {
    int occurrence = 0;
    for (std::size_t j = 0; j < i; ++j) occurrence += calls[j].callback == calls[i].callback;
    for (const HostFault& fault : faults)
        if (fault.callback == calls[i].callback && fault.occurrence == occurrence) return fault.kind;
    return std::nullopt;
}

template <typename Pixel>
void FuzzCommand(FuzzInput& in, PF_Cmd cmd, StandInHost& host, PF_WorldFlags output_flags) {
    constexpr std::size_t kChannel = sizeof(Pixel{}.alpha);
    ExactImage source(ReadShape(in, sizeof(Pixel), kChannel, kMaxWidth, kMaxHeight, true), sizeof(Pixel));
    ExactImage reference(ReadShape(in, sizeof(Pixel), kChannel, kMaxWidth, kMaxHeight, true), sizeof(Pixel));
    ExactImage output(ReadShape(in, sizeof(Pixel), kChannel, kMaxWidth, kMaxHeight, false), sizeof(Pixel));
    source.world()->world_flags = in.Int32();
    reference.world()->world_flags = in.Int32();
    output.world()->world_flags = output_flags;
    host.in_data.output_origin_x = in.Origin();
    host.in_data.output_origin_y = in.Origin();

    const std::uint8_t nulls = in.Byte();
    host.source_pixels = (nulls & 1) ? nullptr : source.world();
    host.reference_pixels = (nulls & 2) ? nullptr : reference.world();
    host.output_pixels = (nulls & 4) ? nullptr : output.world();
    host.input_layer.u.ld = *source.world();
    host.reference_checkout = *reference.world();

    std::vector<HostFault> faults;
    for (int n = in.Byte() % 5; n > 0; --n) {
        HostFault fault{static_cast<HostCallback>(in.Byte() % 8), in.Byte() % 16,
                        static_cast<FaultKind>(in.Byte() % 3), 0};
        fault.code = in.Int32();
        faults.push_back(fault);
        host.Inject(fault);
    }
    PF_PreRenderOutput& pre_render = host.pre_render_output;
    if (cmd == PF_Cmd_SMART_PRE_RENDER) {
        host.source_result_rect = in.Raw<PF_LRect>();
        host.source_max_result_rect = in.Raw<PF_LRect>();
        host.pre_render_input.output_request.rect = in.Raw<PF_LRect>();
        pre_render.result_rect = {1, 2, 3, 4};
        pre_render.max_result_rect = {5, 6, 7, 8};
    }
    host.out_data.num_params = 77;

    PixelSource pixels(in.rest(), in.rest_size(), false);
    pixels.Fill<Pixel>(source);
    pixels.Fill<Pixel>(reference);
    pixels.Fill<Pixel>(output);
    const std::vector<unsigned char> source_before = source.Pixels();
    const std::vector<unsigned char> reference_before = reference.Pixels();
    const std::vector<unsigned char> output_before = output.Pixels();

    void* const extra = cmd == PF_Cmd_SMART_PRE_RENDER ? static_cast<void*>(&host.pre_render_extra)
                                                       : static_cast<void*>(&host.smart_render_extra);
    PF_Err result = PF_Err_NONE;
    try {
        result = EffectMain(cmd, &host.in_data, &host.out_data, host.params, output.world(), extra);
    } catch (...) {
        FUZZ_CHECK(false, "an exception left EffectMain (command %d)", cmd);
    }

    const std::vector<HostCall>& calls = host.calls();
    const std::string audit = AuditCheckIns(calls);
    FUZZ_CHECK(audit.empty(), "command %d: %s", cmd, audit.c_str());

    // The request the paths refuse with 516, once every check-out succeeded.
    bool refused = false;
    if (cmd == PF_Cmd_SMART_RENDER) {
        const A_short depth = host.smart_render_input.bitdepth;
        refused = host.source_pixels == nullptr || host.output_pixels == nullptr ||
                  (depth != 8 && depth != 16 && depth != 32);
    } else if (cmd == PF_Cmd_RENDER) {
        refused = host.amount_value.u.sd.value > 0 && host.reference_checkout.data != nullptr &&
                  IsDeep(host.reference_checkout) != IsDeep(host.input_layer.u.ld);
    }
    // An exception reaches the entry whatever error came before it; the
    // check-ins it unwinds through may throw again, unheard.
    std::optional<PF_Err> want;
    bool checked_out_all = true;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].threw && !want) {
            want = PlannedFault(faults, calls, i) == FaultKind::ThrowBadAlloc ? PF_Err_OUT_OF_MEMORY
                                                                              : PF_Err_INTERNAL_STRUCT_DAMAGED;
        }
        if (!calls[i].Succeeded() && IsCheckOut(calls[i].callback)) checked_out_all = false;
    }
    for (std::size_t i = 0; i < calls.size() && !want; ++i) {
        if (calls[i].result != PF_Err_NONE && !IsCheckIn(calls[i].callback)) want = calls[i].result;
    }
    if (!want && refused) want = PF_Err_BAD_CALLBACK_PARAM;
    for (std::size_t i = 0; i < calls.size() && !want; ++i) {
        if (calls[i].result != PF_Err_NONE) want = calls[i].result;
    }
    FUZZ_CHECK(result == want.value_or(PF_Err_NONE), "command %d returned %d, not %d", cmd, result,
               want.value_or(PF_Err_NONE));

    const bool routine_runs = (cmd == PF_Cmd_SMART_RENDER || cmd == PF_Cmd_RENDER) && checked_out_all && !refused;
    if (!routine_runs) FUZZ_CHECK(output.Pixels() == output_before, "command %d wrote the output", cmd);
    FUZZ_CHECK(source.Pixels() == source_before && reference.Pixels() == reference_before,
               "command %d wrote an image other than the output", cmd);
    FUZZ_CHECK(source.PaddingIntact() && reference.PaddingIntact() && output.PaddingIntact(),
               "command %d wrote row padding", cmd);

    if (cmd == PF_Cmd_SMART_PRE_RENDER) {
        const PF_LRect& got = pre_render.result_rect;
        if (result != PF_Err_NONE) {
            FUZZ_CHECK(got.left == 1 && got.top == 2 && got.right == 3 && got.bottom == 4 &&
                           pre_render.max_result_rect.left == 5 && pre_render.max_result_rect.bottom == 8,
                       "a failed pre-render wrote its output record");
        } else {
            const PF_LRect& s = host.source_result_rect;
            const PF_LRect& r = host.pre_render_input.output_request.rect;
            FUZZ_CHECK(got.left == std::max(s.left, r.left) && got.top == std::max(s.top, r.top) &&
                           got.right >= got.left && got.bottom >= got.top &&
                           got.right <= std::max(got.left, std::min(s.right, r.right)) &&
                           got.bottom <= std::max(got.top, std::min(s.bottom, r.bottom)),
                       "pre-render reported (%d, %d, %d, %d)", got.left, got.top, got.right, got.bottom);
            FUZZ_CHECK(std::memcmp(&pre_render.max_result_rect, &host.source_max_result_rect, sizeof(PF_LRect)) == 0,
                       "pre-render changed the source's largest extent");
        }
    }
    if (cmd == PF_Cmd_PARAMS_SETUP) {
        FUZZ_CHECK(host.out_data.num_params == (result == PF_Err_NONE ? 3 : 77), "parameter count %d after %d",
                   host.out_data.num_params, result);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr PF_Cmd kCommands[] = {PF_Cmd_SMART_RENDER, PF_Cmd_RENDER,        PF_Cmd_SMART_PRE_RENDER,
                                           PF_Cmd_PARAMS_SETUP, PF_Cmd_GLOBAL_SETUP, PF_Cmd_ABOUT,
                                           PF_Cmd_GLOBAL_SETDOWN};
    FuzzInput in(data, size);
    const std::uint8_t command = in.Byte();
    const PF_Cmd cmd = command < 0xF0 ? kCommands[command % std::size(kCommands)] : in.Int32();

    StandInHost host;
    const std::uint8_t amount = in.Byte();
    host.amount_checkout = (amount & 0x80) ? in.Int32() : amount % 101;
    host.amount_value.u.sd.value = host.amount_checkout;
    const std::uint8_t depth = in.Byte();
    static constexpr A_short kDepths[] = {8, 16, 32};
    host.smart_render_input.bitdepth = depth < 0xF0 ? kDepths[depth % 3] : in.Raw<A_short>();
    const PF_WorldFlags output_flags = in.Int32();

    // The images are of the depth the called routine reads: smart render's
    // bit depth, or the older render's output's deep flag.
    const bool deep = cmd == PF_Cmd_SMART_RENDER ? host.smart_render_input.bitdepth == 16
                                                 : (output_flags & PF_WorldFlag_DEEP) != 0;
    if (cmd == PF_Cmd_SMART_RENDER && host.smart_render_input.bitdepth == 32) {
        FuzzCommand<PF_PixelFloat>(in, cmd, host, output_flags);
    } else if (deep) {
        FuzzCommand<PF_Pixel16>(in, cmd, host, output_flags);
    } else {
        FuzzCommand<PF_Pixel8>(in, cmd, host, output_flags);
    }
    return 0;
}
