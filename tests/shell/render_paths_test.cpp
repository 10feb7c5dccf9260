#include <cstring>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/command_dispatch.h"
#include "tests/support/stand_in_host.h"
#include "tests/support/test_image.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using C = HostCallback;

// Image records only: the spy routines never touch pixels.
struct Worlds {
    // The three records share one int as pixel memory but are distinct objects. Comparing the
    // routine's pointers with `&worlds.source` and the others shows which record went where.
    int pixel = 0;
    PF_EffectWorld source = ImageRecord(&pixel, 4, 1, 1);
    PF_EffectWorld reference = ImageRecord(&pixel, 4, 1, 1);
    PF_EffectWorld output = ImageRecord(&pixel, 4, 1, 1);
};

// Smart render gets no output world from the caller; it has to check the output out through the
// host, using `smart_render_extra`.
PF_Err SmartRender(StandInHost& host) {
    return DispatchCommand(StandInHost::SpyEffect(), PF_Cmd_SMART_RENDER, &host.in_data, &host.out_data,
                           host.params, nullptr, &host.smart_render_extra);
}

// Older render is the only path handed the output world directly, and it gets no extra record.
PF_Err OlderRender(StandInHost& host, PF_EffectWorld& output) {
    return DispatchCommand(StandInHost::SpyEffect(), PF_Cmd_RENDER, &host.in_data, &host.out_data, host.params,
                           &output, nullptr);
}

PF_Err PreRender(StandInHost& host) {
    return DispatchCommand(StandInHost::SpyEffect(), PF_Cmd_SMART_PRE_RENDER, &host.in_data, &host.out_data,
                           host.params, nullptr, &host.pre_render_extra);
}

// On the smart path the host hands these records back from its pixel and output check-outs.
void ReadyForSmartRender(StandInHost& host, Worlds& worlds) {
    host.source_pixels = &worlds.source;
    host.reference_pixels = &worlds.reference;
    host.output_pixels = &worlds.output;
}

// On the older path the source arrives copied into the input layer parameter, and the reference
// arrives through a parameter check-out.
void ReadyForOlderRender(StandInHost& host, Worlds& worlds) {
    host.input_layer.u.ld = worlds.source;
    host.reference_checkout = worlds.reference;
}

// Returns the first Routine call. If there is none, the test fails here, and a static default is
// returned so callers can still read fields without indexing an empty sequence.
const HostCall& RoutineCall(const StandInHost& host) {
    for (const HostCall& call : host.calls())
        if (call.callback == C::Routine) return call;
    static const HostCall none{C::Routine};
    ADD_FAILURE() << "no routine was called";
    return none;
}

// Check-outs run Amount, source pixels (id 0), reference pixels (id 1), output, then the routine.
// Check-ins undo them in reverse: reference, source, Amount. The output is never checked in.
TEST(SmartRender, ChecksOutInOrderAndChecksInInReverse) {
    StandInHost host;
    Worlds worlds;
    ReadyForSmartRender(host, worlds);
    ASSERT_EQ(SmartRender(host), PF_Err_NONE);
    EXPECT_THAT(host.CallSequence(),
                ElementsAre(C::CheckoutParam, C::CheckoutLayerPixels, C::CheckoutLayerPixels, C::CheckoutOutput,
                            C::Routine, C::CheckinLayerPixels, C::CheckinLayerPixels, C::CheckinParam));
    const std::vector<HostCall>& calls = host.calls();
    // On this path Amount is parameter index 2, checked out at the host's time 1200, with step 40
    // and scale 1000.
    EXPECT_EQ(calls[0].index, 2);
    EXPECT_EQ(calls[0].time, 1200);
    EXPECT_EQ(calls[0].time_step, 40);
    EXPECT_EQ(calls[0].time_scale, 1000u);
    EXPECT_EQ(calls[1].checkout_id, 0);
    EXPECT_EQ(calls[2].checkout_id, 1);
    EXPECT_EQ(calls[5].checkout_id, 1);
    EXPECT_EQ(calls[6].checkout_id, 0);
    EXPECT_EQ(calls[7].param, calls[0].param) << "Amount is checked in with the record it was checked out into";
    const HostCall& routine = calls[4];
    EXPECT_EQ(routine.source, &worlds.source);
    EXPECT_EQ(routine.reference, &worlds.reference);
    EXPECT_EQ(routine.output, &worlds.output);
}

// With the slider at 37 the routine receives 0.37. At 0 it receives 0.0 and a null reference:
// smart render then checks out only the source pixels, and older render skips the reference
// check-out and check-in altogether.
TEST(RenderPaths, AmountIsTheSliderOverOneHundredAndZeroSkipsTheReference) {
    struct Case {
        A_long slider;
        double amount;
    } cases[] = {{100, 1.0}, {37, 0.37}, {1, 0.01}, {0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        Worlds worlds;
        {
            StandInHost host;
            ReadyForSmartRender(host, worlds);
            host.amount_checkout = c.slider;
            ASSERT_EQ(SmartRender(host), PF_Err_NONE);
            EXPECT_EQ(RoutineCall(host).amount, c.amount);
            // Zero is tested before the reference is fetched, so the reference never costs a
            // check-out.
            EXPECT_EQ(RoutineCall(host).reference, c.slider > 0 ? &worlds.reference : nullptr);
            EXPECT_EQ(host.CountOf(C::CheckoutLayerPixels), c.slider > 0 ? 2 : 1);
            EXPECT_EQ(host.CountOf(C::CheckinLayerPixels), c.slider > 0 ? 2 : 1);
        }
        {
            StandInHost host;
            ReadyForOlderRender(host, worlds);
            // Older render reads Amount from the parameter array's value. Its only CheckoutParam
            // is the reference layer, so that count drops to 0 with the slider.
            host.amount_value.u.sd.value = c.slider;
            ASSERT_EQ(OlderRender(host, worlds.output), PF_Err_NONE);
            EXPECT_EQ(RoutineCall(host).amount, c.amount);
            EXPECT_EQ(RoutineCall(host).reference_record.data, c.slider > 0 ? worlds.reference.data : nullptr);
            EXPECT_EQ(host.CountOf(C::CheckoutParam), c.slider > 0 ? 1 : 0);
            EXPECT_EQ(host.CountOf(C::CheckinParam), c.slider > 0 ? 1 : 0);
        }
    }
}

// Depths 8, 16 and 32 each pick the routine of that depth. Any other value, including 0 and -8,
// returns PF_Err_BAD_CALLBACK_PARAM without calling a routine. Both layers and Amount are still
// checked in, so the depth is judged after all check-outs.
TEST(SmartRender, PicksTheRoutineByBitDepthAndRefusesOtherDepths) {
    struct Case {
        A_short bitdepth;
        int routine_depth;  // 0: refused with 516
    } cases[] = {{8, 8}, {16, 16}, {32, 32}, {0, 0}, {1, 0}, {24, 0}, {64, 0}, {-8, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitdepth);
        StandInHost host;
        Worlds worlds;
        ReadyForSmartRender(host, worlds);
        host.smart_render_input.bitdepth = c.bitdepth;
        EXPECT_EQ(SmartRender(host), c.routine_depth ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_EQ(host.CountOf(C::Routine), c.routine_depth ? 1 : 0);
        if (c.routine_depth) {
            EXPECT_EQ(RoutineCall(host).depth, c.routine_depth);
        }
        EXPECT_EQ(host.CountOf(C::CheckinLayerPixels), 2);
        EXPECT_EQ(host.CountOf(C::CheckinParam), 1);
    }
}

// Every way smart render can fail, with the exact calls that still run.
TEST(SmartRender, FailuresReturnTheFirstErrorAndCheckInWhatWasCheckedOut) {
    // Short aliases keep each case's expected call list on one or two lines.
    const C param_out = C::CheckoutParam, pixels_out = C::CheckoutLayerPixels, output_out = C::CheckoutOutput,
            pixels_in = C::CheckinLayerPixels, param_in = C::CheckinParam, routine = C::Routine;
    // A fault is {callback, which call of it counting from 0, kind, code}. From the cases: a
    // failed check-out is itself never checked in, but everything before it is. A null source or
    // output gives 516 with no routine call. A routine error beats later check-in errors, and of
    // two failing check-ins the first (the reference's) wins.
    struct Case {
        const char* what;
        std::vector<HostFault> faults;
        bool null_source = false, null_output = false;
        PF_Err routine_result = PF_Err_NONE;
        PF_Err want;
        std::vector<C> calls;
    } cases[] = {
        {"Amount check-out fails", {{param_out, 0, FaultKind::ReturnError, 11}}, false, false, 0, 11, {param_out}},
        {"source pixels fail", {{pixels_out, 0, FaultKind::ReturnError, 12}}, false, false, 0, 12,
         {param_out, pixels_out, param_in}},
        {"reference pixels fail", {{pixels_out, 1, FaultKind::ReturnError, 13}}, false, false, 0, 13,
         {param_out, pixels_out, pixels_out, pixels_in, param_in}},
        {"output fails", {{output_out, 0, FaultKind::ReturnError, 14}}, false, false, 0, 14,
         {param_out, pixels_out, pixels_out, output_out, pixels_in, pixels_in, param_in}},
        {"null source", {}, true, false, 0, 516,
         {param_out, pixels_out, pixels_out, output_out, pixels_in, pixels_in, param_in}},
        {"null output", {}, false, true, 0, 516,
         {param_out, pixels_out, pixels_out, output_out, pixels_in, pixels_in, param_in}},
        {"routine fails", {}, false, false, 15, 15,
         {param_out, pixels_out, pixels_out, output_out, routine, pixels_in, pixels_in, param_in}},
        {"routine fails before failing check-ins",
         {{pixels_in, 0, FaultKind::ReturnError, 21}, {param_in, 0, FaultKind::ReturnError, 22}}, false, false, 15,
         15, {param_out, pixels_out, pixels_out, output_out, routine, pixels_in, pixels_in, param_in}},
        {"reference and source check-ins fail: the reference's first",
         {{pixels_in, 0, FaultKind::ReturnError, 21}, {pixels_in, 1, FaultKind::ReturnError, 23}}, false, false, 0,
         21, {param_out, pixels_out, pixels_out, output_out, routine, pixels_in, pixels_in, param_in}},
        {"only the Amount check-in fails", {{param_in, 0, FaultKind::ReturnError, 22}}, false, false, 0, 22,
         {param_out, pixels_out, pixels_out, output_out, routine, pixels_in, pixels_in, param_in}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInHost host;
        Worlds worlds;
        ReadyForSmartRender(host, worlds);
        // A null world stands for a host that reports success but hands back no pixels.
        if (c.null_source) host.source_pixels = nullptr;
        if (c.null_output) host.output_pixels = nullptr;
        host.routine_result = c.routine_result;
        for (const HostFault& fault : c.faults) host.Inject(fault);
        EXPECT_EQ(SmartRender(host), c.want);
        EXPECT_THAT(host.CallSequence(), ElementsAreArray(c.calls));
    }
}

// The depth follows only the output's PF_WorldFlag_DEEP bit: flags 6 give 8, DEEP|6 gives 16. No
// flag combination reaches 32. The only host calls are the reference layer's check-out at index 1,
// the routine, and the check-in.
TEST(OlderRender, PicksTheDepthByTheOutputAndNeverTheFloatRoutine) {
    for (PF_WorldFlags output_flags : {0, PF_WorldFlag_DEEP, PF_WorldFlag_DEEP | 6, 6}) {
        SCOPED_TRACE(output_flags);
        StandInHost host;
        Worlds worlds;
        // The source's and reference's depth agree with each other, not with the output.
        ReadyForOlderRender(host, worlds);
        worlds.output.world_flags = output_flags;
        ASSERT_EQ(OlderRender(host, worlds.output), PF_Err_NONE);
        EXPECT_EQ(RoutineCall(host).depth, output_flags & PF_WorldFlag_DEEP ? 16 : 8);
        // Compared by data pointer, because ReadyForOlderRender copied the source record into the
        // input layer, so the routine sees a different record with the same pixels.
        EXPECT_EQ(RoutineCall(host).source->data, worlds.source.data);
        EXPECT_EQ(RoutineCall(host).output, &worlds.output);
        EXPECT_THAT(host.CallSequence(), ElementsAre(C::CheckoutParam, C::Routine, C::CheckinParam));
        EXPECT_EQ(host.calls()[0].index, 1);
        EXPECT_EQ(host.calls()[2].param, host.calls()[0].param);
    }
}

// Only the DEEP bit of source and reference has to match: flags 2 against 4 render. A reference
// with null data counts as absent and is never compared. On refusal the reference is still checked
// in once.
TEST(OlderRender, RefusesAReferenceOfAnotherDepthAndChecksItBackIn) {
    struct Case {
        const char* what;
        PF_WorldFlags source_flags, reference_flags;
        bool reference_has_data;
        PF_Err want;
    } cases[] = {
        {"16-bit reference, 8-bit source", 0, PF_WorldFlag_DEEP, true, PF_Err_BAD_CALLBACK_PARAM},
        {"8-bit reference, 16-bit source", PF_WorldFlag_DEEP, 0, true, PF_Err_BAD_CALLBACK_PARAM},
        {"other bits differ", 2, 4, true, PF_Err_NONE},
        {"a reference without data is never compared", 0, PF_WorldFlag_DEEP, false, PF_Err_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInHost host;
        Worlds worlds;
        worlds.source.world_flags = c.source_flags;
        worlds.reference.world_flags = c.reference_flags;
        if (!c.reference_has_data) worlds.reference.data = nullptr;
        ReadyForOlderRender(host, worlds);
        EXPECT_EQ(OlderRender(host, worlds.output), c.want);
        EXPECT_EQ(host.CountOf(C::Routine), c.want == PF_Err_NONE ? 1 : 0);
        EXPECT_EQ(host.CountOf(C::CheckinParam), 1);
    }
}

// A check-in error is returned only when the routine succeeded. Routine error 32 wins over
// check-in error 33.
TEST(OlderRender, FailuresReturnTheFirstError) {
    struct Case {
        const char* what;
        std::vector<HostFault> faults;
        PF_Err routine_result;
        PF_Err want;
        std::vector<C> calls;
    } cases[] = {
        {"reference check-out fails", {{C::CheckoutParam, 0, FaultKind::ReturnError, 31}}, 0, 31, {C::CheckoutParam}},
        {"routine fails", {}, 32, 32, {C::CheckoutParam, C::Routine, C::CheckinParam}},
        {"routine fails, check-in fails too", {{C::CheckinParam, 0, FaultKind::ReturnError, 33}}, 32, 32,
         {C::CheckoutParam, C::Routine, C::CheckinParam}},
        {"check-in fails", {{C::CheckinParam, 0, FaultKind::ReturnError, 33}}, 0, 33,
         {C::CheckoutParam, C::Routine, C::CheckinParam}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInHost host;
        Worlds worlds;
        ReadyForOlderRender(host, worlds);
        host.routine_result = c.routine_result;
        for (const HostFault& fault : c.faults) host.Inject(fault);
        EXPECT_EQ(OlderRender(host, worlds.output), c.want);
        EXPECT_THAT(host.CallSequence(), ElementsAreArray(c.calls));
    }
}

// Both layers are asked for whole, with a ±30000 rect. The reported result is the source clipped
// to the request, never smaller than empty. Case two: left max(0,200)=200, top 200, right
// min(100,300)=100 raised to 200, bottom likewise, giving {200,200,200,200}. Case four gives
// {10,10,10,10} the same way.
TEST(PreRender, AsksForBothWholeLayersAndReportsTheSourceClippedToTheRequest) {
    struct Case {
        PF_LRect source, asked, want;
    } cases[] = {
        {{0, 0, 1920, 1080}, {100, 50, 500, 300}, {100, 50, 500, 300}},
        {{0, 0, 100, 100}, {200, 200, 300, 300}, {200, 200, 200, 200}},
        {{0, 0, 100, 100}, {-50, -20, 60, 400}, {0, 0, 60, 100}},
        {{10, 10, 20, 20}, {0, 0, 5, 5}, {10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        StandInHost host;
        host.source_result_rect = c.source;
        host.source_max_result_rect = {-7, -8, 9000, 9001};
        PF_RenderRequest& asked = host.pre_render_input.output_request;
        asked.rect = c.asked;
        asked.field = 2;
        asked.channel_mask = 1;
        asked.reserved[3] = 99;
        ASSERT_EQ(PreRender(host), PF_Err_NONE);
        const PF_LRect& got = host.pre_render_output.result_rect;
        EXPECT_EQ(got.left, c.want.left);
        EXPECT_EQ(got.top, c.want.top);
        EXPECT_EQ(got.right, c.want.right);
        EXPECT_EQ(got.bottom, c.want.bottom);
        // The maximum result rect is the source's maximum copied unclipped, {-7,-8,9000,9001}.
        EXPECT_EQ(host.pre_render_output.max_result_rect.right, 9000) << "not clipped";
        EXPECT_EQ(host.pre_render_output.max_result_rect.top, -8);

        ASSERT_THAT(host.CallSequence(), ElementsAre(C::CheckoutLayer, C::CheckoutLayer));
        // Layer 0 is the source and 1 the reference. Each uses its layer index as checkout id, the
        // current time, and full ARGB, and keeps the host's field and reserved bytes.
        for (A_long layer : {0, 1}) {
            const HostCall& call = host.calls()[layer];
            EXPECT_EQ(call.index, layer);
            EXPECT_EQ(call.checkout_id, layer);
            EXPECT_EQ(call.time, 1200);
            EXPECT_EQ(call.request.rect.left, -30000);
            EXPECT_EQ(call.request.rect.top, -30000);
            EXPECT_EQ(call.request.rect.right, 30000);
            EXPECT_EQ(call.request.rect.bottom, 30000);
            EXPECT_EQ(call.request.channel_mask, PF_ChannelMask_ARGB);
            EXPECT_EQ(call.request.preserve_rgb_of_zero_alpha, 1);
            EXPECT_EQ(call.request.field, 2) << "copied from the host's request";
            EXPECT_EQ(call.request.reserved[3], 99);
        }
    }
}

// When either check-out fails, its code 41 comes back and no later check-out runs. Both rects keep
// their old values, so the output is written only after both layers succeed.
TEST(PreRender, AFailedCheckOutLeavesTheOutputRecordAsItWas) {
    for (int failing : {0, 1}) {
        StandInHost host;
        host.source_result_rect = {0, 0, 10, 10};
        host.pre_render_output.result_rect = {1, 2, 3, 4};
        host.pre_render_output.max_result_rect = {5, 6, 7, 8};
        host.Inject({C::CheckoutLayer, failing, FaultKind::ReturnError, 41});
        EXPECT_EQ(PreRender(host), 41);
        EXPECT_EQ(host.CountOf(C::CheckoutLayer), failing + 1);
        EXPECT_EQ(host.pre_render_output.result_rect.left, 1);
        EXPECT_EQ(host.pre_render_output.result_rect.bottom, 4);
        EXPECT_EQ(host.pre_render_output.max_result_rect.left, 5);
    }
}

// No exception leaves the command entry, and what was checked out is still checked in.
TEST(CommandDispatch, ExceptionsBecomeErrorCodes) {
    // A bad_alloc becomes 4 and any other exception 512. A throw in one check-in still lets the
    // remaining check-ins run. A throw at output check-out skips the routine but checks both
    // layers and Amount back in.
    struct Case {
        const char* what;
        PF_Cmd cmd;
        HostFault fault;
        PF_Err want;
        std::vector<C> calls;
    } cases[] = {
        {"routine out of memory", PF_Cmd_SMART_RENDER, {C::Routine, 0, FaultKind::ThrowBadAlloc}, 4,
         {C::CheckoutParam, C::CheckoutLayerPixels, C::CheckoutLayerPixels, C::CheckoutOutput, C::Routine,
          C::CheckinLayerPixels, C::CheckinLayerPixels, C::CheckinParam}},
        {"routine throws", PF_Cmd_SMART_RENDER, {C::Routine, 0, FaultKind::ThrowOther}, 512,
         {C::CheckoutParam, C::CheckoutLayerPixels, C::CheckoutLayerPixels, C::CheckoutOutput, C::Routine,
          C::CheckinLayerPixels, C::CheckinLayerPixels, C::CheckinParam}},
        {"output check-out throws", PF_Cmd_SMART_RENDER, {C::CheckoutOutput, 0, FaultKind::ThrowOther}, 512,
         {C::CheckoutParam, C::CheckoutLayerPixels, C::CheckoutLayerPixels, C::CheckoutOutput,
          C::CheckinLayerPixels, C::CheckinLayerPixels, C::CheckinParam}},
        {"a check-in throws: the rest still run", PF_Cmd_SMART_RENDER,
         {C::CheckinLayerPixels, 0, FaultKind::ThrowBadAlloc}, 4,
         {C::CheckoutParam, C::CheckoutLayerPixels, C::CheckoutLayerPixels, C::CheckoutOutput, C::Routine,
          C::CheckinLayerPixels, C::CheckinLayerPixels, C::CheckinParam}},
        {"Amount check-out throws", PF_Cmd_SMART_RENDER, {C::CheckoutParam, 0, FaultKind::ThrowBadAlloc}, 4,
         {C::CheckoutParam}},
        {"older render's routine throws", PF_Cmd_RENDER, {C::Routine, 0, FaultKind::ThrowOther}, 512,
         {C::CheckoutParam, C::Routine, C::CheckinParam}},
        {"older render's check-in throws", PF_Cmd_RENDER, {C::CheckinParam, 0, FaultKind::ThrowBadAlloc}, 4,
         {C::CheckoutParam, C::Routine, C::CheckinParam}},
        {"pre-render check-out throws", PF_Cmd_SMART_PRE_RENDER, {C::CheckoutLayer, 1, FaultKind::ThrowOther}, 512,
         {C::CheckoutLayer, C::CheckoutLayer}},
        {"parameter setup out of memory", PF_Cmd_PARAMS_SETUP, {C::AddParam, 1, FaultKind::ThrowBadAlloc}, 4,
         {C::AddParam, C::AddParam}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInHost host;
        Worlds worlds;
        // Both paths are readied, so one host serves whichever command a case sends.
        ReadyForSmartRender(host, worlds);
        ReadyForOlderRender(host, worlds);
        host.Inject(c.fault);
        // Pre-render needs its own extra record; the other commands get the smart render one.
        void* extra = c.cmd == PF_Cmd_SMART_PRE_RENDER ? static_cast<void*>(&host.pre_render_extra)
                                                       : static_cast<void*>(&host.smart_render_extra);
        EXPECT_EQ(DispatchCommand(StandInHost::SpyEffect(), c.cmd, &host.in_data, &host.out_data, host.params,
                                  &worlds.output, extra),
                  c.want);
        EXPECT_THAT(host.CallSequence(), ElementsAreArray(c.calls));
    }
}

}  // namespace
