// The built native modules, loaded as a host loads them: what registration,
// about and setup hand over, and that every render path runs the routine the
// effect binds at that depth, bit for bit.
#include <cstring>
#include <memory>
#include <string>
#include <tuple>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/shell_constants.h"
#include "tests/module_host/module_session.h"
#include "tests/modules/module_effects.h"
#include "tools/host_side/loaded_module.h"

// Lets test messages show a render case by its case name and amount rather than as raw bytes.
inline void PrintTo(const RenderCase& render_case, std::ostream* os) {
    *os << CaseName(render_case) << " at amount " << render_case.amount;
}

namespace {

using ::testing::ElementsAre;

// The two entry pointers are looked up in loaded, and each test calls them only while this struct
// still holds it.
struct Module {
    std::unique_ptr<LoadedModule> loaded;
    EffectMainFn effect_main = nullptr;
    PluginDataEntryFn plugin_data_entry = nullptr;
};

// Returns void so that ASSERT_* can be used inside it. Callers wrap it in ASSERT_NO_FATAL_FAILURE,
// so a missing entry ends the test instead of leaving a null pointer to be called.
void Load(const char* path, Module& module) {
    module.loaded = std::make_unique<LoadedModule>(path);
    module.effect_main = reinterpret_cast<EffectMainFn>(module.loaded->FindEntry("EffectMain"));
    module.plugin_data_entry = reinterpret_cast<PluginDataEntryFn>(module.loaded->FindEntry(kPluginDataEntryName));
    ASSERT_NE(module.effect_main, nullptr);
    ASSERT_NE(module.plugin_data_entry, nullptr);
}

// Any depth other than 8 or 16 selects the float routine. For example, depth 32 gives
// render_float.
DepthRenderFn RoutineOfDepth(const EffectDescriptor& effect, int depth) {
    return depth == 8 ? effect.render_8bit : depth == 16 ? effect.render_16bit : effect.render_float;
}

// Each test loads the module afresh in SetUp. A fatal failure there means the test body does not
// run.
class ModuleCommands : public testing::TestWithParam<ModuleEffect> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Load(GetParam().module_path, module_)); }

    PF_Err Send(PF_Cmd cmd, StandInHost& host) {
        return module_.effect_main(cmd, &host.in_data, &host.out_data, host.params, nullptr, nullptr);
    }

    Module module_;
};

// Three replies, including an arbitrary -1, show that the module returns the callback's result
// rather than a fixed value. host_data must equal the address of r, which shows that the pointer
// CallRegistration passes in reaches the callback unchanged.
TEST_P(ModuleCommands, RegistrationCallsBackOnceWithTheEffectsValuesAndReturnsTheCallbacksResult) {
    const EffectDescriptor& want = GetParam().expected;
    for (const PF_Err reply : {PF_Err_NONE, PF_Err_BAD_CALLBACK_PARAM, PF_Err(-1)}) {
        SCOPED_TRACE(reply);
        Registration r;
        r.reply = reply;
        EXPECT_EQ(CallRegistration(module_.plugin_data_entry, r, kStandInHostName), reply);
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.host_data, reinterpret_cast<PF_PluginDataPtr>(&r));
        EXPECT_EQ(r.display_name, want.display_name);
        EXPECT_EQ(r.match_name, want.match_name);
        EXPECT_EQ(r.category, "Corvane");
        EXPECT_EQ(r.entry_point_name, "EffectMain");
        EXPECT_EQ(r.kind, 0x65464B54);
        EXPECT_EQ(r.api_version, 13);
        EXPECT_EQ(r.api_subversion, 29);
        EXPECT_EQ(r.reserved_info, 8);
        EXPECT_EQ(r.support_address, kSupportAddress);
    }
}

// out_data is first filled with 0x5A. The comparison covers want.size() bytes, including the
// trailing NUL, so a message the module leaves unterminated shows up as a mismatch.
TEST_P(ModuleCommands, AboutIsNameVersionCarriageReturnAndDescription) {
    StandInHost host;
    std::memset(&host.out_data, 0x5A, sizeof host.out_data);
    ASSERT_EQ(Send(PF_Cmd_ABOUT, host), PF_Err_NONE);
    const std::string want = std::string(GetParam().expected.display_name) + " 1.0 development 7\r" +
                             GetParam().expected.description + '\0';
    EXPECT_EQ(std::string(host.out_data.return_msg, want.size()), want);
}

// Every byte starts as 0xFF. This means each field must be assigned outright: a field left alone,
// or only OR-ed into, would still hold all ones.
TEST_P(ModuleCommands, GlobalSetupAssignsVersionAndFlags) {
    StandInHost host;
    std::memset(&host.out_data, 0xFF, sizeof host.out_data);
    ASSERT_EQ(Send(PF_Cmd_GLOBAL_SETUP, host), PF_Err_NONE);
    EXPECT_EQ(host.out_data.my_version, 0x80007u);
    EXPECT_EQ(host.out_data.out_flags, 0x02000000);
    EXPECT_EQ(host.out_data.out_flags2, 0x08001400);
}

// num_params is expected to be 3 while the callback records only two additions. Both additions are
// made at index -1.
TEST_P(ModuleCommands, ParameterSetupAddsReferenceLayerThenAmount) {
    StandInHost host;
    ASSERT_EQ(Send(PF_Cmd_PARAMS_SETUP, host), PF_Err_NONE);
    EXPECT_EQ(host.out_data.num_params, 3);
    ASSERT_THAT(host.CallSequence(), ElementsAre(HostCallback::AddParam, HostCallback::AddParam));
    const PF_ParamDef& layer = host.calls()[0].def;
    const PF_ParamDef& amount = host.calls()[1].def;
    EXPECT_EQ(host.calls()[0].index, -1);
    EXPECT_STREQ(layer.name, "Reference Layer");
    EXPECT_EQ(layer.param_type, PF_Param_LAYER);
    EXPECT_EQ(layer.uu.id, 2);
    EXPECT_EQ(host.calls()[1].index, -1);
    EXPECT_STREQ(amount.name, "Amount");
    EXPECT_EQ(amount.param_type, PF_Param_SLIDER);
    EXPECT_EQ(amount.uu.id, 3);
    EXPECT_EQ(amount.u.sd.valid_max, 100);
    EXPECT_EQ(amount.u.sd.dephault, 100);
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleCommands, testing::ValuesIn(kModuleEffects), EffectName);

// Each test takes one effect paired with one render case, and the two are combined in full at
// instantiation.
class ModuleRender : public testing::TestWithParam<std::tuple<ModuleEffect, RenderCase>> {};

// The frames carry transparent pixels, an output origin and a reference of
// another size; an amount below 100 makes the blend count too.
TEST_P(ModuleRender, OutputIsBitIdenticalToTheRoutineTheEffectBindsAtThatDepth) {
    // Each case loads its own copy of the module rather than sharing one with ModuleCommands.
    const auto& [effect, render_case] = GetParam();
    Module module;
    ASSERT_NO_FATAL_FAILURE(Load(effect.module_path, module));
    // WithPixelOfDepth calls the lambda with a value of the pixel type for this depth. Only the
    // value's type is used.
    WithPixelOfDepth(render_case.depth, [&](auto pixel) {
        using Pixel = decltype(pixel);
        Frames<Pixel> through_module = MakeFrames<Pixel>();
        StandInHost host;
        ASSERT_EQ(SendRender(module.effect_main, host, render_case, through_module), PF_Err_NONE);
        // On the smart path, pre-render must report the source rectangle as the result rectangle.
        if (render_case.path == RenderPath::Smart) {
            const PF_LRect& result = host.pre_render_output.result_rect;
            EXPECT_EQ(std::tie(result.left, result.top, result.right, result.bottom),
                      std::tie(kSourceRect.left, kSourceRect.top, kSourceRect.right, kSourceRect.bottom));
        }

        // Rendered directly, with the amount as the host's slider over 100.
        auto render_directly = [&](const EffectDescriptor& descriptor) {
            // Fresh frames and a fresh host give the direct render the same starting inputs that
            // the module render had.
            Frames<Pixel> frames = MakeFrames<Pixel>();
            StandInHost direct;
            HandOver(direct, render_case, frames);
            // The slider value becomes a fraction: an amount of 50 passes 0.5 and an amount of 100
            // passes 1.0.
            EXPECT_EQ(RoutineOfDepth(descriptor, render_case.depth)(&direct.in_data, frames.source.world(),
                                                                     frames.reference.world(),
                                                                     frames.output.world(), render_case.amount / 100.0),
                      PF_Err_NONE);
            return frames.output.storage();
        };
        // SameBits compares the stored pixels bit for bit, so float results must match exactly and
        // not merely be close.
        EXPECT_TRUE(SameBits(through_module.output.storage(), render_directly(effect.expected)));
        // The frames tell the effects apart, so a routine bound to the wrong effect shows.
        for (const ModuleEffect& other : kModuleEffects) {
            // The effect under test is skipped by display name, so only the other effects'
            // routines are rendered for contrast.
            if (std::strcmp(other.expected.display_name, effect.expected.display_name) == 0) continue;
            EXPECT_FALSE(SameBits(through_module.output.storage(), render_directly(other.expected)))
                << other.expected.display_name;
        }
    });
}

// Test names join the effect's display name and the case name with an underscore, for example
// Quenlor_ followed by CaseName of the case.
INSTANTIATE_TEST_SUITE_P(Modules, ModuleRender,
                         testing::Combine(testing::ValuesIn(kModuleEffects), testing::ValuesIn(kRenderCases)),
                         [](const testing::TestParamInfo<std::tuple<ModuleEffect, RenderCase>>& info) {
                             return std::string(std::get<0>(info.param).expected.display_name) + "_" +
                                    CaseName(std::get<1>(info.param));
                         });

}  // namespace
