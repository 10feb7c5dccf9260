/*
 * Sends the setup commands through the dispatch and checks what each writes to the out data and
 * which host callbacks it makes. Commands without a handler must change nothing. About writes a
 * text of at most 255 characters. Global setup assigns fixed version and flag words. Params setup
 * adds two parameters and sets the count. Records are prefilled with a byte pattern, so any write
 * the dispatch should not make shows up in a byte-for-byte compare.
 */
#include <cstring>
#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/command_dispatch.h"
#include "tests/support/stand_in_host.h"

namespace {

using ::testing::ElementsAre;

// Setup commands take no output world. Only some take an extra record.
PF_Err Send(const EffectDescriptor& effect, PF_Cmd cmd, StandInHost& host, void* extra = nullptr) {
    return DispatchCommand(effect, cmd, &host.in_data, &host.out_data, host.params, nullptr, extra);
}

// A second Filled with the same byte gives the untouched image to memcmp against.
PF_OutData Filled(unsigned char byte) {
    PF_OutData out;
    std::memset(&out, byte, sizeof out);
    return out;
}

TEST(CommandDispatch, CommandsWithoutAHandlerSucceedAndTouchNothing) {
    // Besides unhandled command numbers, -1 and both extremes of PF_Cmd must also fall through to
    // success without touching anything.
    const PF_Cmd ignored[] = {2,  3,  5,  6,  7,  8,  9,  10, 12, 13, 14, 15, 16, 17, 18, 19,
                              20, 21, 22, 25, 26, -1, std::numeric_limits<PF_Cmd>::max(),
                              std::numeric_limits<PF_Cmd>::min()};
    for (PF_Cmd cmd : ignored) {
        StandInHost host;
        host.out_data = Filled(0x5A);
        EXPECT_EQ(Send(StandInHost::SpyEffect(), cmd, host), PF_Err_NONE) << cmd;
        const PF_OutData untouched = Filled(0x5A);
        EXPECT_EQ(std::memcmp(&host.out_data, &untouched, sizeof untouched), 0) << cmd;
        EXPECT_TRUE(host.calls().empty()) << cmd;
    }
}

// Null in_data and params show that About reads nothing but the descriptor. The NUL checked after
// the text shows nothing is appended.
TEST(About, WritesNameVersionCarriageReturnAndDescriptionWithNothingElseGiven) {
    PF_OutData out = Filled(0x5A);
    ASSERT_EQ(DispatchCommand(StandInHost::SpyEffect(), PF_Cmd_ABOUT, nullptr, &out, nullptr, nullptr, nullptr),
              PF_Err_NONE);
    const std::string want = "Spy 1.0 development 7\rRecords its render calls.";
    EXPECT_EQ(std::string(out.return_msg), want);
    EXPECT_EQ(out.return_msg[want.size()], '\0');
}

// A 400-character description is cut so the whole message is 255 characters, keeping the name and
// version prefix.
TEST(About, CutsALongTextAt255Characters) {
    const std::string long_description(400, 'x');
    const EffectDescriptor wordy = {"Wordy", "Test_Wordy", long_description.c_str(), nullptr, nullptr, nullptr};
    PF_OutData out = Filled(0x5A);
    ASSERT_EQ(DispatchCommand(wordy, PF_Cmd_ABOUT, nullptr, &out, nullptr, nullptr, nullptr), PF_Err_NONE);
    EXPECT_EQ(std::strlen(out.return_msg), 255u);
    EXPECT_EQ(std::string(out.return_msg).substr(0, 25), "Wordy 1.0 development 7\rx");
}

TEST(GlobalSetup, AssignsVersionAndFlagsWithNothingElseGiven) {
    // Because every bit starts set, exact equality shows the words are assigned, not ORed into.
    PF_OutData out = Filled(0xFF);  // every bit the host might have set beforehand
    ASSERT_EQ(DispatchCommand(StandInHost::SpyEffect(), PF_Cmd_GLOBAL_SETUP, nullptr, &out, nullptr, nullptr,
                              nullptr),
              PF_Err_NONE);
    EXPECT_EQ(out.my_version, 0x80007u);
    EXPECT_EQ(out.out_flags, 0x02000000);
    EXPECT_EQ(out.out_flags2, 0x08001400);
}

// Zero-filled definitions make padding and unused fields compare by memcmp, so the dispatch's
// definitions have to be zeroed the same way.
PF_ParamDef ZeroParam() {
    PF_ParamDef def;
    std::memset(&def, 0, sizeof def);
    return def;
}

void ExpectSameBytes(const PF_ParamDef& got, const PF_ParamDef& want) {
    EXPECT_EQ(std::memcmp(&got, &want, sizeof want), 0) << "name \"" << got.name << "\" id " << got.uu.id;
}

// The count becomes 3 from 77 though only two parameters are added. Both are appended at index -1,
// the layer with id 2 and then Amount with id 3.
TEST(ParamsSetup, AddsReferenceLayerThenAmountAndCountsThree) {
    StandInHost host;
    host.out_data.num_params = 77;
    ASSERT_EQ(Send(StandInHost::SpyEffect(), PF_Cmd_PARAMS_SETUP, host), PF_Err_NONE);
    EXPECT_EQ(host.out_data.num_params, 3);
    ASSERT_THAT(host.CallSequence(), ElementsAre(HostCallback::AddParam, HostCallback::AddParam));

    PF_ParamDef layer = ZeroParam();
    layer.param_type = PF_Param_LAYER;
    std::strcpy(layer.name, "Reference Layer");
    layer.u.ld.dephault = PF_LayerDefault_NONE;
    layer.uu.id = 2;
    EXPECT_EQ(host.calls()[0].index, -1);
    ExpectSameBytes(host.calls()[0].def, layer);

    PF_ParamDef amount = ZeroParam();
    amount.param_type = PF_Param_SLIDER;
    std::strcpy(amount.name, "Amount");
    amount.u.sd = {100, "", "", 0, 100, 0, 100, 100};
    amount.uu.id = 3;
    EXPECT_EQ(host.calls()[1].index, -1);
    ExpectSameBytes(host.calls()[1].def, amount);
}

// An error from either AddParam stops the command at once. The count stays 77, so it is written
// only after both adds succeed.
TEST(ParamsSetup, AnErrorFromTheHostIsReturnedAtOnce) {
    for (int failing : {0, 1}) {
        StandInHost host;
        host.out_data.num_params = 77;
        host.Inject({HostCallback::AddParam, failing, FaultKind::ReturnError, 33});
        EXPECT_EQ(Send(StandInHost::SpyEffect(), PF_Cmd_PARAMS_SETUP, host), 33);
        EXPECT_EQ(host.CountOf(HostCallback::AddParam), failing + 1);
        EXPECT_EQ(host.out_data.num_params, 77);
    }
}

}  // namespace
