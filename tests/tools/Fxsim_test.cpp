// The particle simulation tool: what it reads, what it refuses, and the frames it prints,
// checked against vectors worked out from the particle rules by hand (a 32-bit float model of
// the clocks in Python), not against the tool's own earlier output.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "support/JsonLite.h"
#include "support/ShellCommand.h"

namespace {

// Each test runs the built fxsim program in a shell and checks its exit status and its printed
// text. A normal run prints one JSON value per line, the setup first and then the frames, so frame
// k stands at lines[k + 1]. The fxsim helper runs and parses; liveCounts reduces the frames to
// particle counts. The frame time 0.125 is exact in binary, which lets some tests compare
// positions and times for plain equality.
const std::string kTool = std::string(ZV_BINARY_DIR) + "/tools/fxsim";

struct SimRun {
    int status = -1;
    std::vector<zvtest::Json> lines;
    std::string out;
};

// The arguments enter the shell command as they are, so a value with a space or a | needs its own
// double quotes. With withErrors the error stream is merged into out and lines stays empty,
// because messages are not JSON; otherwise that stream is dropped so it cannot disturb the parse.
SimRun fxsim(const std::string& args, bool withErrors = false) {
    SimRun r;
    r.status = zvtest::runShell("ZV_LOG_ECHO=0 " + kTool + " " + args + (withErrors ? " 2>&1" : " 2>/dev/null"), &r.out);
    bool ok = false;
    if (!withErrors) {
        r.lines = zvtest::parseJsonLines(r.out, &ok);
        EXPECT_TRUE(ok) << r.out.substr(0, 400);
    }
    return r;
}

// Live particles per frame.
std::vector<int> liveCounts(const SimRun& r) {
    std::vector<int> out;
    // Starting at 1 skips the setup line, so element k of the result is frame k.
    for (std::size_t i = 1; i < r.lines.size(); ++i) out.push_back(static_cast<int>(r.lines[i]["live"].num()));
    return out;
}

TEST(Fxsim, HelpAndRefusals) {
    SimRun help = fxsim("--help", true);
    EXPECT_EQ(0, help.status);
    EXPECT_NE(std::string::npos, help.out.find("usage: fxsim"));
    // nan is among the cases because number parsers such as strtod accept it, so a successful
    // parse alone does not make a usable frame time.
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--frames -1", "--frames takes"},
        {"--dt nan", "--dt takes"},
        {"--seed x", "--seed takes"},
        {"--bogus", "unknown option --bogus"},
        {"nokey", "is not key=value"},
        {"emitter.size=1", "comes before any emitter=TYPE"},
        {"emitter=Cone", "no emitter kind 'Cone'"},
        {"emitter=Box emitter.nope=1", "emitter0 (Box) does not know the key 'nope'"},
        {"emitter=Box emitter.dyn.size=fixed:1", "takes no dynamic value"},
        {"affector=NoSuchKind", "no affector kind 'NoSuchKind'"},
        {"render=NoSuchKind", "no renderer kind 'NoSuchKind'"},
        {"technique.nope=1", "the technique does not know the key 'nope'"},
        {"system.cycle_total_time=abc", "needs a number"},
        {"system.bogus=1", "the system has no key 'bogus'"},
        {"other.key=1", "unknown key 'other.key'"},
    };
    for (const Case& c : cases) {
        SimRun r = fxsim(c.args, true);
        EXPECT_EQ(2, r.status) << c.args;
        EXPECT_NE(std::string::npos, r.out.find(c.message)) << c.args << ": " << r.out;
    }
}

TEST(Fxsim, TheFirstLineIsWhatTheObjectsReadBack) {
    SimRun r = fxsim("--frames 0 technique.particle_quota=-3 emitter=box emitter.cycle_time=2 emitter.live_time=random:1,2 "
              "\"emitter.dyn.velocity=curve_linear:0 1|1 3\" system.cycle_total_time=2");
    EXPECT_EQ(0, r.status);
    ASSERT_EQ(1u, r.lines.size());
    const zvtest::Json& setup = r.lines[0]["setup"];
    std::map<std::string, std::string> read;
    // Looking up a key that was not printed gives an empty string, so a missing entry fails its
    // comparison below.
    for (const zvtest::Json& item : setup.items) read[item["object"].str() + "." + item["key"].str()] = item["read"].str();
    EXPECT_EQ("0", read["technique.particle_quota"]);  // no negative count
    EXPECT_EQ("Box", read["emitter0.type"]);
    EXPECT_EQ("1.00 2.00", read["emitter0.cycle_time"]);  // the missing second number is 1, then sorted
    EXPECT_EQ("random:1.00,2.00", read["emitter0.live_time"]);
    EXPECT_EQ("curve_linear:0.00 1.00|1.00 3.00|", read["emitter0.velocity"]);
    EXPECT_EQ("2", read["system.cycle_total_time"]);
}

TEST(Fxsim, EmissionFramesOfRate10AtFrameTime0016) {
    SimRun r = fxsim("--frames 188 --dt 0.016 emitter=Point");
    ASSERT_EQ(0, r.status);
    ASSERT_EQ(189u, r.lines.size());
    // At rate 10 a particle is due every 0.1 s, or 6.25 frames. The first comes in frame 6, the
    // seventh step, since 6 * 0.016 = 0.096 is too early and 7 * 0.016 = 0.112 is enough. Every
    // fourth one is due exactly on a step (0.4 s is 25 steps, frame 24), and there the rounding of
    // the float clock decides the frame.
    const std::vector<int> emitting = {6,   12,  18,  24,  31,  37,  43,  49,  56,  62,  68,  74,  81,  87, 93,
                                       99,  106, 112, 118, 124, 131, 137, 143, 149, 156, 162, 168, 174, 181};
    const std::vector<int> live = liveCounts(r);
    for (int k = 0; k < 188; ++k) {
        int expected = 0;
        // The comparison adds 1 for each emission so far, which also means that no particle may
        // die within the 188 frames.
        for (int e : emitting) expected += e <= k;
        ASSERT_EQ(expected, live[static_cast<std::size_t>(k)]) << "frame " << k;
    }
    EXPECT_EQ(10, live[62]);
    EXPECT_EQ(29, live[187]);
}

TEST(Fxsim, ASteadyTechniquesCountsAndPositions) {
    SimRun r = fxsim("--frames 40 --dt 0.125 emitter=Point emitter.emission_rate=8 emitter.live_time=fixed:1 "
                  "emitter.velocity=fixed:8 emitter.angle=fixed:0");
    ASSERT_EQ(0, r.status);
    // One particle comes per frame and is shown for nine frames, the last with no time left, so
    // the count climbs to 9. The 8s from frame 24 to 32 are the mark of one emission missed in
    // frame 24: the gap stays in view for nine frames as well.
    const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,
                                       9, 9, 9, 9, 8, 8, 8, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(expected, liveCounts(r));
    // Frame 20: oldest first, x from 8 (at rest, time to live 0) down to the newest at 1.
    const zvtest::Json& particles = r.lines[21]["particles"];
    std::vector<double> xs, ttls;
    for (const zvtest::Json& p : particles.items) {
        xs.push_back(p["pos"][0].num());
        ttls.push_back(p["ttl"].num());
        EXPECT_EQ(0, p["kind"].num());
        EXPECT_EQ(8, p["dir"][0].num());
    }
    // Speed 8 for 0.125 s is one unit a frame, and a new particle already moves in the frame that
    // emits it. In its ninth frame it has no time left and does not move, hence two particles at
    // 8.
    EXPECT_EQ((std::vector<double>{8, 8, 7, 6, 5, 4, 3, 2, 1}), xs);
    EXPECT_EQ((std::vector<double>{0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1}), ttls);
}

TEST(Fxsim, AShortBudgetIsSharedInProportion) {
    SimRun r = fxsim("--frames 2 --dt 0.125 emitter=Point emitter.name=fill emitter.force_emit=true emitter.emission_rate=40 "
                  "emitter.live_time=fixed:100 "
                  "emitter=Point emitter.name=a emitter.force_emit=true emitter.emission_rate=15 "
                  "emitter.emitter_start_time=0.2 emitter.live_time=fixed:100 "
                  "emitter=Point emitter.name=b emitter.force_emit=true emitter.emission_rate=5 "
                  "emitter.emitter_start_time=0.2 emitter.live_time=fixed:100");
    // The start time 0.2 keeps a and b out of the first frame, so fill has its 40 before they ask
    // for 15 and 5. Their 7 and 2 are what ten places shared 3 to 1 give, 7.5 and 2.5, cut down to
    // whole numbers.
    ASSERT_EQ(0, r.status);
    std::map<std::string, int> by;
    for (const zvtest::Json& p : r.lines[2]["particles"].items) by[p["emitter"].str()]++;
    EXPECT_EQ(40, by["fill"]);
    EXPECT_EQ(7, by["a"]);
    EXPECT_EQ(2, by["b"]);
}

TEST(Fxsim, TheSeededBoxParticle) {
    SimRun r = fxsim("--frames 1 --dt 0.125 --seed 1 emitter=Box \"emitter.size=10 20 30\"");
    ASSERT_EQ(0, r.status);
    const zvtest::Json& p = r.lines[1]["particles"][0];
    // The quotient is about 0.79844, which makes an angle of 15.97 degrees; 30 times its cosine is
    // 28.842. The factor 0.017453 turns degrees into radians.
    const double vx = 30 * std::cos(20 * (1714636915 / 2147483648.0) * 0.017453);
    EXPECT_NEAR(vx, p["dir"][0].num(), 1e-3);
    EXPECT_NEAR(28.8424, p["dir"][0].num(), 1e-3);
    const double speed = std::sqrt(std::pow(p["dir"][0].num(), 2) + std::pow(p["dir"][1].num(), 2) +
                                   std::pow(p["dir"][2].num(), 2));
    EXPECT_NEAR(30.0, speed, 1e-3);
    // Printed after the frame's motion: the start plus an eighth of a second of flight.
    EXPECT_NEAR(3.40188 + vx * 0.125, p["pos"][0].num(), 1e-3);
    EXPECT_NEAR(-2.11234 + p["dir"][1].num() * 0.125, p["pos"][1].num(), 1e-3);
    EXPECT_NEAR(8.49298 + p["dir"][2].num() * 0.125, p["pos"][2].num(), 1e-3);
    EXPECT_EQ(3, p["total"].num());
    EXPECT_EQ(64, p["size"][1].num());
    EXPECT_EQ(1, p["rect"][3].num());
    EXPECT_EQ(1, p["colour"][3].num());

    // The same seed gives the same run; another seed another.
    const std::string run = "--frames 30 --seed 7 emitter=Sphere emitter.start_color=0 emitter.live_time=random:0.1,0.5";
    // The whole printed text is compared, so a run may depend on nothing but its arguments.
    EXPECT_EQ(fxsim(run).out, fxsim(run).out);
    EXPECT_NE(fxsim(run).out, fxsim("--frames 30 --seed 8 emitter=Sphere emitter.start_color=0 "
                                    "emitter.live_time=random:0.1,0.5").out);
}

TEST(Fxsim, EmitterCopiesAppearAsKindOne) {
    SimRun r = fxsim("--frames 2 --dt 0.125 technique.emitter_quota=3 emitter=Point emitter.emitted_name=x "
                  "emitter.force_emit=true emitter.emission_rate=2 emitter=Point emitter.name=x emitter.velocity=fixed:0");
    ASSERT_EQ(0, r.status);
    int copies = 0, visual = 0;
    for (const zvtest::Json& p : r.lines[2]["particles"].items) (p["kind"].num() == 1 ? copies : visual)++;
    // Sent out in the first frame, the copies emit from the second on: at rate 10, 1.25 each.
    EXPECT_EQ(2, copies);
    EXPECT_EQ(2, visual);
}

}  // namespace
