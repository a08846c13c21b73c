// Every command line a player program is started with.

#include "player/PlayerCommandLine.h"

#include <gtest/gtest.h>

using namespace player;

namespace {

TEST(CommandLine, ModesOfTheScreenSaverConventions)
{
    // Each row gives the arguments, the output form the program was built as, the environment
    // string passed as the third argument (nullptr for none), and the expected mode and window id.
    // The rows show that letters are taken in either case, that ids come after a colon or as the
    // next argument, with 0x for hex, and that a readable id in the environment turns -root or an
    // empty line into Embed. With no arguments and an unreadable environment the result is
    // Settings; StandAlone then shows and Packed opens the settings.
    const struct {
        std::vector<std::string> Args;
        TOutputForm Form;
        const char* Environment;
        TLaunchMode Mode;
        std::uint64_t WindowId;
    } cases[] = {
        {{"z"}, TOutputForm::Unpacked, nullptr, TLaunchMode::Show, 0},
        {{" z"}, TOutputForm::Packed, nullptr, TLaunchMode::Show, 0},
        {{"Z"}, TOutputForm::Unpacked, nullptr, TLaunchMode::Show, 0},
        {{" v"}, TOutputForm::Unpacked, nullptr, TLaunchMode::Settings, 0},
        {{"/s"}, TOutputForm::Unpacked, nullptr, TLaunchMode::Show, 0},
        {{"/S"}, TOutputForm::Unpacked, nullptr, TLaunchMode::Show, 0},
        {{"-s"}, TOutputForm::Unpacked, nullptr, TLaunchMode::Show, 0},
        {{"/c"}, TOutputForm::Unpacked, nullptr, TLaunchMode::Settings, 0},
        {{"-C"}, TOutputForm::Unpacked, nullptr, TLaunchMode::Settings, 0},
        {{"/c:1234"}, TOutputForm::Unpacked, nullptr, TLaunchMode::Settings, 1234},
        {{"/p", "4711"}, TOutputForm::Unpacked, nullptr, TLaunchMode::Preview, 4711},
        {{"/P:0x2a"}, TOutputForm::Unpacked, nullptr, TLaunchMode::Preview, 42},
        {{"-p", "99"}, TOutputForm::Unpacked, nullptr, TLaunchMode::Preview, 99},
        {{"-window-id", "0x1200007"}, TOutputForm::Unpacked, nullptr, TLaunchMode::Embed, 0x1200007},
        {{"-root"}, TOutputForm::Unpacked, nullptr, TLaunchMode::Root, 0},
        {{"--root"}, TOutputForm::Unpacked, nullptr, TLaunchMode::Root, 0},
        {{"--window-id", "77"}, TOutputForm::Unpacked, nullptr, TLaunchMode::Embed, 77},
        {{"-root"}, TOutputForm::Unpacked, "0x400001", TLaunchMode::Embed, 0x400001},
        {{}, TOutputForm::Unpacked, "12345", TLaunchMode::Embed, 12345},
        {{}, TOutputForm::Unpacked, "not a window", TLaunchMode::Settings, 0},
        {{}, TOutputForm::StandAlone, nullptr, TLaunchMode::Show, 0},
        {{}, TOutputForm::Packed, nullptr, TLaunchMode::Settings, 0},
        {{"--window"}, TOutputForm::StandAlone, nullptr, TLaunchMode::Window, 0},
        {{"--window", "--seed", "7"}, TOutputForm::StandAlone, nullptr, TLaunchMode::Window, 0},
        {{"--list"}, TOutputForm::Packed, nullptr, TLaunchMode::List, 0},
    };
    for (const auto& c : cases) {
        // Each argument is wrapped in brackets in the failure text, so leading spaces and empty
        // argument lists stay visible.
        std::string line;
        for (const auto& a : c.Args)
            line += "[" + a + "]";
        const TLaunch launch = ParseCommandLine(c.Args, c.Form, c.Environment);
        EXPECT_EQ(launch.Mode, c.Mode) << line << " " << launch.Error;
        EXPECT_EQ(launch.WindowId, c.WindowId) << line;
    }
}

// Times come either from --at, a comma list of seconds turned into milliseconds (1.5 becomes
// 1500), or from --seconds and --fps.
TEST(CommandLine, RenderTimes)
{
    TLaunch at = ParseCommandLine({"--render", "out", "--size", "640x480", "--at", "0,1.5,20", "--seed", "9"},
                                  TOutputForm::StandAlone, nullptr);
    ASSERT_EQ(at.Mode, TLaunchMode::Render) << at.Error;
    EXPECT_EQ(at.RenderFolder, "out");
    EXPECT_EQ(at.Width, 640);
    EXPECT_EQ(at.Height, 480);
    EXPECT_EQ(at.Times_ms, (std::vector<std::int64_t>{0, 1500, 20000}));
    EXPECT_TRUE(at.HasSeed);
    // With --seed given, HasSeed is set alongside the value; the second line has no seed and must
    // leave it false, which keeps an unset seed apart from seed 0.
    EXPECT_EQ(at.Seed, 9u);
    // One second at 4 frames per second gives frames at 0, 250, 500 and 750 ms, the end itself not
    // included; --size also accepts an upper-case X here.
    const TLaunch rate = ParseCommandLine({"--render", "out", "--size", "32X24", "--seconds", "1", "--fps", "4"},
                                          TOutputForm::Unpacked, nullptr);
    ASSERT_EQ(rate.Mode, TLaunchMode::Render) << rate.Error;
    EXPECT_EQ(rate.Times_ms, (std::vector<std::int64_t>{0, 250, 500, 750}));
    EXPECT_FALSE(rate.HasSeed);
}

TEST(CommandLine, WrongLinesSayWhatIsWrong)
{
    // Each row is a bad line and a piece of the message it must produce. The piece is searched for
    // with find, so the wording around it may change. Zero is refused as a window id like a
    // non-number, --at cannot go with --fps, and 1e6 seconds at 1000 fps is 10^9 frames, over the
    // limit. --size without --render is also refused.
    const struct {
        std::vector<std::string> Args;
        const char* Message;
    } cases[] = {
        {{"x"}, "unknown argument \"x\""},
        {{"/p"}, "needs the id"},
        {{"/p", "abc"}, "is not a window id"},
        {{"/p", "0"}, "is not a window id"},
        {{"/c:"}, "needs a window id"},
        {{"-window-id"}, "-window-id needs a window id"},
        {{"-window-id", "0x"}, "-window-id needs a window id"},
        {{"/s", "v"}, "cannot be combined"},
        {{"--render"}, "needs a folder"},
        {{"--render", "out"}, "needs --size"},
        {{"--render", "out", "--size", "0x10", "--at", "1"}, "--size needs a size"},
        {{"--render", "out", "--size", "10x10"}, "either --at"},
        {{"--render", "out", "--size", "10x10", "--at", "1", "--fps", "2"}, "either --at"},
        {{"--render", "out", "--size", "10x10", "--seconds", "2"}, "both --seconds and --fps"},
        {{"--render", "out", "--size", "10x10", "--at", "1,-2"}, "\"-2\" is not a time"},
        {{"--render", "out", "--size", "10x10", "--seconds", "1e6", "--fps", "1000"}, "more than 100000"},
        {{"--render", "out", "--size", "10x10", "--at", "1", "--seed", "1.5"}, "--seed needs a whole number"},
        {{"/s", "--size", "10x10"}, "go with --render"},
    };
    for (const auto& c : cases) {
        // Every row is parsed as Packed, and the mode must be Error; a matching message alone is
        // not enough.
        const TLaunch launch = ParseCommandLine(c.Args, TOutputForm::Packed, nullptr);
        EXPECT_EQ(launch.Mode, TLaunchMode::Error) << c.Message;
        EXPECT_NE(launch.Error.find(c.Message), std::string::npos) << launch.Error;
    }
}

}  // namespace
