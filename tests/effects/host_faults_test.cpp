// Every host callback that a command makes, failing once, with the real
// render routines behind the shell: each call of a clean run is made to
// return a distinct error, to throw std::bad_alloc and to throw another
// exception. The command must return that error (4 or 512 for the
// exceptions), make no call after the fault but the check-ins it owes, and
// leave the output as far written as the fault allows.
#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "shell/command_dispatch.h"
#include "tests/support/real_effects.h"
#include "tests/support/stand_in_host.h"
#include "tests/support/test_image.h"

namespace {

using C = HostCallback;

// The order must match kCommands in Send, which is indexed by this value.
enum class Path { SmartRender, OlderRender, PreRender, ParamsSetup };

// Labels used only in test traces. The trailing return covers values outside the enumeration.
const char* Name(Path path) {
    switch (path) {
        case Path::SmartRender: return "smart render";
        case Path::OlderRender: return "older render";
        case Path::PreRender: return "smart pre-render";
        case Path::ParamsSetup: return "parameter setup";
    }
    return "?";
}

// Check-ins are the only calls a command may still make after a fault.
bool IsCheckIn(C callback) { return callback == C::CheckinParam || callback == C::CheckinLayerPixels; }

// The pixel loop polls abort at output rows 0, 32 and 64: the last three
// polls of a render.
constexpr A_long kOutputWidth = 7;
// With 70 rows, the polls at rows 0, 32 and 64 fall inside the frame and row 96 does not, which
// gives the three pixel-loop polls.
constexpr A_long kOutputHeight = 70;
constexpr int kPixelLoopPolls = 3;

// One command with everything the host hands over, as new. Source and
// reference differ, so the transfer is active and every pass runs.
template <typename Pixel>
struct Command {
    // Sixteen-bit worlds carry PF_WorldFlag_DEEP. The pre-render result rectangle {1, 2, 3, 4} and
    // num_params 77 are values that a faulting command must leave as they are.
    Command(const EffectDescriptor& effect, Path path) : effect(effect), path(path) {
        source.Fill(PatternPixel<Pixel>);
        reference.Fill([](A_long x, A_long y) { return PatternPixel<Pixel>(y * 3 + 1, x * 5 + 2); });
        const PF_WorldFlags depth_flag = std::is_same_v<Pixel, PF_Pixel16> ? PF_WorldFlag_DEEP : 0;
        for (TestImage<Pixel>* image : {&source, &reference, &output}) image->world()->world_flags = depth_flag;

        host.in_data.output_origin_x = 1;
        host.amount_checkout = 60;
        host.amount_value.u.sd.value = 60;
        host.source_pixels = source.world();
        host.reference_pixels = reference.world();
        host.output_pixels = output.world();
        host.smart_render_input.bitdepth = kBitDepth<Pixel>;
        host.input_layer.u.ld = *source.world();
        host.reference_checkout = *reference.world();
        // Matches the 6 by 40 source image.
        host.source_result_rect = {0, 0, 6, 40};
        host.pre_render_input.output_request.rect = {0, 0, kOutputWidth, kOutputHeight};
        host.pre_render_output.result_rect = {1, 2, 3, 4};
        host.out_data.num_params = 77;
    }

    PF_Err Send() {
        static constexpr PF_Cmd kCommands[] = {PF_Cmd_SMART_RENDER, PF_Cmd_RENDER, PF_Cmd_SMART_PRE_RENDER,
                                               PF_Cmd_PARAMS_SETUP};
        // Pre-render gets the pre-render extra record; every other path gets the smart-render one.
        void* const extra = path == Path::PreRender ? static_cast<void*>(&host.pre_render_extra)
                                                    : static_cast<void*>(&host.smart_render_extra);
        return DispatchCommand(effect, kCommands[static_cast<int>(path)], &host.in_data, &host.out_data,
                               host.params, output.world(), extra);
    }

    const EffectDescriptor& effect;
    Path path;
    // Source and reference differ in size and row order, so the transfer is active.
    TestImage<Pixel> source{6, 40};
    TestImage<Pixel> reference{5, 33, RowOrder::BottomUp};
    TestImage<Pixel> output{kOutputWidth, kOutputHeight};
    StandInHost host;
};

// Rows [0, rows) as `written` has them, the others as `untouched` has them.
template <typename Pixel>
void ExpectRowsWritten(const TestImage<Pixel>& got, const TestImage<Pixel>& written,
                       const TestImage<Pixel>& untouched, A_long rows) {
    // Stops at the first wrong row, so that a failure produces one message.
    for (A_long y = 0; y < kOutputHeight; ++y) {
        const TestImage<Pixel>& want = y < rows ? written : untouched;
        for (A_long x = 0; x < kOutputWidth; ++x) {
            if (!SameBits(got.at(x, y), want.at(x, y))) {
                ADD_FAILURE() << "output row " << y << (y < rows ? " not written" : " written") << ", "
                              << rows << " rows expected written";
                return;
            }
        }
    }
}

// First records a clean run's host calls. Then, for each call in turn, it sends a fresh command in
// which only that call fails, in each of the three ways. It checks the result code, that the call
// sequence matches the clean one up to the fault, that only check-ins follow, how many output rows
// were written, and the untouched host records.
template <typename Pixel>
void ExpectEveryFaultHandled(const EffectDescriptor& effect, Path path) {
    SCOPED_TRACE(::testing::Message() << effect.display_name << ", " << Name(path) << ", "
                                      << sizeof(Pixel) / 4 * 8 << " bits");
    const bool renders = path == Path::SmartRender || path == Path::OlderRender;
    Command<Pixel> clean(effect, path);
    // The clean log is the list of calls to fail. AuditCheckIns must report nothing for it, and
    // for every faulty run.
    ASSERT_EQ(clean.Send(), PF_Err_NONE);
    const std::vector<HostCall> log = clean.host.calls();
    ASSERT_EQ(AuditCheckIns(log), "");

    std::vector<std::size_t> polls;
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].callback == C::Abort) polls.push_back(i);
    // Never sent, so its output keeps its initial content.
    const Command<Pixel> untouched(effect, path);
    if (renders) {
        // The statistics passes poll before the pixel loop, so there must be more polls than the
        // loop's three.
        ASSERT_GT(polls.size(), std::size_t{kPixelLoopPolls}) << "the statistics passes poll too";
        // The clean output is the routine's own, called directly.
        StandInHost quiet;
        quiet.in_data.output_origin_x = 1;
        TestImage<Pixel> direct(kOutputWidth, kOutputHeight);
        // The 0.6 must equal what the shell makes of amount 60, or the outputs differ.
        ASSERT_EQ(RoutineFor<Pixel>(effect)(&quiet.in_data, clean.source.world(), clean.reference.world(),
                                             direct.world(), 0.6),
                  PF_Err_NONE);
        ASSERT_TRUE(SameBits(clean.output.storage(), direct.storage()));
        // Without this check, an effect that changed nothing would pass every row check.
        ASSERT_FALSE(SameBits(clean.output.storage(), untouched.output.storage()));
    }
    // The log index of the pixel loop's first poll. Paths that do not render use the log's length,
    // so their row count stays 0.
    const std::size_t first_pixel_poll = renders ? polls[polls.size() - kPixelLoopPolls] : log.size();

    // Codes start at 9001 and go up by one for each injected fault, so every returned error can be
    // traced to its fault.
    PF_Err code = 9000;
    for (std::size_t i = 0; i < log.size(); ++i) {
        int occurrence = 0;
        // Counts earlier calls to the same callback, so that Inject hits exactly call i.
        for (std::size_t j = 0; j < i; ++j) occurrence += log[j].callback == log[i].callback;
        // How many output rows the command has written when call i fails.
        A_long rows_written = 0;
        if (i >= first_pixel_poll) {
            // A failing pixel-loop poll at index k (0, 1 or 2) leaves 32*k rows written; failing
            // the poll at row 64 leaves 64. Any other call at or after the first pixel poll is
            // assumed to fail after all 70 rows are written.
            rows_written = log[i].callback == C::Abort
                               ? 32 * static_cast<A_long>(std::find(polls.begin(), polls.end(), i) - polls.begin() -
                                                           (polls.size() - kPixelLoopPolls))
                               : kOutputHeight;
        }
        for (FaultKind kind : {FaultKind::ReturnError, FaultKind::ThrowBadAlloc, FaultKind::ThrowOther}) {
            ++code;
            SCOPED_TRACE(::testing::Message() << "call " << i << " (" << Name(log[i].callback) << " #"
                                              << occurrence << ") "
                                              << (kind == FaultKind::ReturnError ? "returns " + std::to_string(code)
                                                  : kind == FaultKind::ThrowBadAlloc ? "throws std::bad_alloc"
                                                                                     : "throws another exception"));
            Command<Pixel> faulty(effect, path);
            faulty.host.Inject({log[i].callback, occurrence, kind, code});
            // The two exceptions map to PF_Err_OUT_OF_MEMORY and PF_Err_INTERNAL_STRUCT_DAMAGED,
            // the 4 and 512 of the file comment.
            const PF_Err want = kind == FaultKind::ReturnError     ? code
                                : kind == FaultKind::ThrowBadAlloc ? PF_Err_OUT_OF_MEMORY
                                                                   : PF_Err_INTERNAL_STRUCT_DAMAGED;
            EXPECT_EQ(faulty.Send(), want);

            const std::vector<HostCall>& calls = faulty.host.calls();
            EXPECT_EQ(AuditCheckIns(calls), "");
            ASSERT_GT(calls.size(), i);
            // Up to and including the fault, the calls must be the clean run's calls.
            for (std::size_t j = 0; j <= i; ++j) ASSERT_EQ(calls[j].callback, log[j].callback) << "call " << j;
            for (std::size_t j = i + 1; j < calls.size(); ++j) {
                EXPECT_TRUE(IsCheckIn(calls[j].callback)) << "after the fault: " << Name(calls[j].callback);
            }

            ExpectRowsWritten(faulty.output, clean.output, untouched.output, rows_written);
            if (path == Path::PreRender) {
                // The record must still hold the values the constructor set.
                const PF_LRect& rect = faulty.host.pre_render_output.result_rect;
                EXPECT_TRUE(rect.left == 1 && rect.top == 2 && rect.right == 3 && rect.bottom == 4)
                    << "pre-render's output record written";
            }
            // 77 was set by the constructor, and no fault may lead to out_data being rewritten.
            EXPECT_EQ(faulty.host.out_data.num_params, 77);
        }
    }
}

// Smart render is tried at every depth for both effects.
TEST(HostFaults, SmartRender) {
    for (const EffectDescriptor* effect : {&kToneMatchEffect, &kBalanceMatchEffect}) {
        ExpectEveryFaultHandled<PF_Pixel8>(*effect, Path::SmartRender);
        ExpectEveryFaultHandled<PF_Pixel16>(*effect, Path::SmartRender);
        ExpectEveryFaultHandled<PF_PixelFloat>(*effect, Path::SmartRender);
    }
}

// The older render path is tried at 8 and 16 bits only.
TEST(HostFaults, OlderRender) {
    for (const EffectDescriptor* effect : {&kToneMatchEffect, &kBalanceMatchEffect}) {
        ExpectEveryFaultHandled<PF_Pixel8>(*effect, Path::OlderRender);
        ExpectEveryFaultHandled<PF_Pixel16>(*effect, Path::OlderRender);
    }
}

// These two commands make no render call, so one effect at one depth is enough.
TEST(HostFaults, PreRenderAndParameterSetup) {
    ExpectEveryFaultHandled<PF_Pixel8>(kToneMatchEffect, Path::PreRender);
    ExpectEveryFaultHandled<PF_Pixel8>(kToneMatchEffect, Path::ParamsSetup);
}

}  // namespace
