// Recording the stick and the jump freeze, through the host's input ticks.
#include <random>

#include "plugin_fixture.h"

namespace {

// Feeds numbered stick samples into the plugin one tick at a time and checks the records it keeps:
// the rolling history, the chains before and after a jump, and the freeze countdown a jump press
// starts. Tests first call Ready, then Sample, and read the plugin's fields directly. Table tests
// restart and load the plugin for each row, while the last test mixes samples, console settings
// and game states and compares the plugin with a small model of its own.
class InputCapture : public PluginTest {
  protected:
    // Training mode is entered before the load. Tests that call Restart take the reference again
    // from here for each row.
    Padtrail& Ready() {
        EnterTraining();
        return LoadAndSettle();
    }
    // A sample whose horizontal axis tells it apart from every other.
    float Next() { return (++serial) / 4096.0f; }
    void Sample(bool jump) { Tick(Next(), 0.25f, jump); }
    // Counted up before use, so the first sample is 1/4096 and a Steer of 0 can only be a record
    // no sample wrote. Restarts within a test leave it running, so rows share no values, and
    // multiples of 1/4096 this small are exact floats that can be compared with ==.
    int serial = 0;
};

TEST_F(InputCapture, RightAfterLoadTheHistoryIsZeroRecords) {
    Padtrail& p = Ready();
    for (const auto& record : p.history)
        EXPECT_EQ(record.Steer + record.Pitch + record.Jump, 0.0f);
    for (int i = 1; i <= 22; ++i) {
        Sample(false);
        EXPECT_EQ(p.history.size(), 22u);
        const auto zeros = std::count_if(p.history.begin(), p.history.end(),
                                         [](const ControllerInput& r) { return r.Steer == 0; });
        // The length is fixed, so each new record pushes out one zero: 17 are left after 5 samples
        // and none after 22.
        EXPECT_EQ(zeros, 22 - i);
    }
}

TEST_F(InputCapture, JumpEdges) {
    const struct {
        const char* name;
        std::vector<std::string> steps;  // "j" jump sample, "." plain sample, else a console line
        // The jump sample itself uses up one tick: a press leaves 479, and three more samples
        // leave 476. Console lines use none, so "j", a setting, ".", "j" ends at 477 when the
        // second press starts nothing.
        int freezeLeft;
        int snapshots;  // jump samples seen as the newest pre-jump record
        // Follows the button even with the pause off, which is why switching the pause on under a
        // held button is not a new press.
        bool jumpHeld;
    } rows[] = {
        {"held jump freezes once", {"j", "j", "j", "j"}, 476, 1, true},
        {"second press while frozen restarts", {"j", ".", ".", "j"}, 479, 2, true},
        {"pause off: no freeze", {"pdt_pause_on_jump 0", "j"}, 0, 0, true},
        {"switched on while held: nothing until pressed again",
         {"pdt_pause_on_jump 0", "j", "pdt_pause_on_jump 1", "j", "j"},
         0,
         0,
         true},
        {"released and pressed again after switching on",
         {"pdt_pause_on_jump 0", "j", "pdt_pause_on_jump 1", ".", "j"},
         479,
         1,
         true},
        {"switched off while frozen: the countdown runs on",
         {"j", "pdt_pause_on_jump 0", ".", "j"},
         477,
         1,
         true},
        {"one-sample freeze never shows", {"pdt_history_duration 0.1", "j"}, 11, 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Restart();
        // Removed before Ready loads the plugin, so a row does not start from settings an earlier
        // row changed.
        std::filesystem::remove(CfgPath());
        Padtrail& p = Ready();
        int snapshots = 0;
        // Samples are positive, so -1 matches none and the first snapshot is counted.
        float lastSnapshot = -1;
        for (const std::string& step : row.steps) {
            if (step == "j" || step == ".")
                Sample(step == "j");
            else
                Console(step);
            // Runs after each step, console lines too. A snapshot stays in place over later steps,
            // so it is counted only when its newest Steer differs from the last one counted.
            if (!p.preJumpInputs.empty() && p.preJumpInputs.back().Jump &&
                p.preJumpInputs.back().Steer != lastSnapshot) {
                lastSnapshot = p.preJumpInputs.back().Steer;
                ++snapshots;
                // On the tick of the press the jump sample ends the pre-jump chain, starts the
                // post-jump chain and is the newest in the history.
                EXPECT_EQ(p.postJumpInputs.size(), 1u);
                EXPECT_EQ(p.postJumpInputs.front().Steer, lastSnapshot);
                EXPECT_EQ(p.history.back().Steer, lastSnapshot);
            }
        }
        EXPECT_EQ(p.freezeTicksLeft, row.freezeLeft);
        EXPECT_EQ(snapshots, row.snapshots);
        EXPECT_EQ(p.jumpHeldLastTick, row.jumpHeld);
    }
}

TEST_F(InputCapture, DefaultFreezeLasts479SamplesAndPostChainStopsGrowing) {
    Padtrail& p = Ready();
    Sample(true);
    const float jumpSample = p.history.back().Steer;
    for (int i = 1; i <= 479; ++i) {
        // Before plain sample i there are 480 - i ticks left, so the last one, 479, still finds 1.
        EXPECT_GT(p.freezeTicksLeft, 0) << i;
        Sample(false);
    }
    EXPECT_EQ(p.freezeTicksLeft, 0);
    ASSERT_EQ(p.postJumpInputs.size(), 22u);
    EXPECT_EQ(p.postJumpInputs.front().Steer, jumpSample);
    // The chain holds the jump sample and the 21 after it. The other 458 samples of the freeze are
    // not added.
    EXPECT_EQ(p.postJumpInputs.back().Steer, jumpSample + 21 / 4096.0f);
}

TEST_F(InputCapture, EveryFiringRecordsTheLocalCarOnce) {
    Padtrail& p = Ready();
    host->game.car_count = 3;
    Sample(false);
    const float steer = p.history.back().Steer;
    // One tick with three cars adds three records, all of the local car's input, so the same Steer
    // is found three times.
    EXPECT_EQ(std::count_if(p.history.begin(), p.history.end(),
                            [&](const ControllerInput& r) { return r.Steer == steer; }),
              3);
}

TEST_F(InputCapture, GameStateGate) {
    using host::GameMode;
    const struct {
        const char* name;
        GameMode mode;
        bool matchEnded, localCar;
        const char* settings;  // console lines before the tick
        // A match that has ended stops recording offline but not in training or online, and the
        // training switch covers offline matches too.
        bool records;
    } rows[] = {
        {"training", GameMode::training, false, true, "", true},
        {"training, match ended", GameMode::training, true, true, "", true},
        {"training, its switch off", GameMode::training, false, true, "pdt_en_training 0", false},
        {"plugin off", GameMode::training, false, true, "pdt_enable 0", false},
        {"online", GameMode::online, true, true, "", true},
        {"online, its switch off", GameMode::online, false, true, "pdt_en_online_game 0", false},
        {"offline match", GameMode::offline, false, true, "", true},
        {"offline match ended", GameMode::offline, true, true, "", false},
        {"offline, training switch off", GameMode::offline, false, true, "pdt_en_training 0",
         false},
        {"menu", GameMode::menu, false, true, "", false},
        {"no local car", GameMode::training, false, false, "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Restart();
        std::filesystem::remove(CfgPath());
        Padtrail& p = Ready();
        host->game.mode = row.mode;
        host->game.set_match_ended(row.matchEnded);
        host->game.local_car_present = row.localCar;
        if (*row.settings)
            Console(row.settings);
        // One jump sample tests both outcomes: if it is recorded, the newest Steer is no longer 0
        // and a freeze begins.
        Sample(true);
        EXPECT_EQ(p.history.back().Steer != 0, row.records);
        EXPECT_EQ(!host->game.frame().calls.empty(),
                  row.records || !row.localCar);  // drawn when active
        EXPECT_EQ(p.freezeTicksLeft > 0, row.records);
    }
}

// A seeded random walk through everything that touches the capture, checking
// the invariants after every step.
TEST_F(InputCapture, InvariantsHoldOnARandomWalk) {
    Padtrail& p = Ready();
    // The standard fixes this generator's output, so a failing step number comes up again on the
    // next run.
    std::mt19937 random(20261216);
    bool everSized = false;      // preJumpInputs sized by a snapshot or a length change
    bool lengthChanged = false;  // since the last snapshot
    float jumpSample = 0;
    // The model of jumpHeldLastTick. It changes only on ticks that were recorded.
    bool lastJump = false;
    const char* lengths[] = {"0.1", "0.186", "0.5", "1", "5", "0.05", "9"};
    const char* durations[] = {"0.1", "0.2", "4.0", "20", "0.01"};

    for (int step = 0; step < 6000; ++step) {
        const int choice = random() % 100;
        if (choice < 70) {
            const bool jump = random() % 4 == 0;
            const float steer = Next();
            host->game.car_count = 1 + random() % 2;
            Tick(steer, (random() % 200 - 100) / 100.0f, jump);
            // Steer is unique to this tick, so finding it newest shows the tick was recorded,
            // without working out mode, switches and car here again.
            if (p.history.back().Steer == steer) {
                // A snapshot needs a press, not a held button, and the pause switched on at that
                // moment.
                if (jump && !lastJump && p.pauseOnJump) {
                    everSized = true;
                    lengthChanged = false;
                    jumpSample = steer;
                }
                // Outside the test above, so a press made with the pause off still counts as held
                // later.
                lastJump = jump;
            }
        } else if (choice < 76) {
            Console(std::string("pdt_history_length ") + lengths[random() % 7]);
            everSized = true;
            // A new length also resizes the pre-jump chain, so its newest record need not be the
            // jump sample until the next snapshot.
            lengthChanged = true;
        } else if (choice < 80) {
            Console(std::string("pdt_history_duration ") + durations[random() % 5]);
        } else if (choice < 86) {
            Console(std::string("pdt_pause_on_jump ") + (random() % 2 ? "1" : "0"));
        } else if (choice < 92) {
            host->game.mode = static_cast<host::GameMode>(random() % 4);
            host->game.set_match_ended(random() % 5 == 0);
            host->game.local_car_present = random() % 6 != 0;
        } else {
            // Drawing alone must leave the capture as it was; the checks below run after it as
            // well.
            host->game.frame();
        }

        SCOPED_TRACE(step);
        ASSERT_EQ(p.history.size(), static_cast<std::size_t>(p.historyCapacity));
        // Holds from the load on, before any jump, whereas the pre-jump chain stays empty until
        // something sizes it.
        ASSERT_GE(p.postJumpInputs.size(), 1u);
        ASSERT_LE(p.postJumpInputs.size(), p.history.size());
        ASSERT_EQ(p.preJumpInputs.size(), everSized ? p.history.size() : 0u);
        ASSERT_GE(p.freezeTicksLeft, 0);
        // The chains may outlast the freeze, so they are tied to the last press only while it
        // runs.
        if (p.freezeTicksLeft > 0) {
            ASSERT_FALSE(p.preJumpInputs.empty());
            if (!lengthChanged) {
                ASSERT_EQ(p.preJumpInputs.back().Steer, jumpSample);
                ASSERT_EQ(p.postJumpInputs.front().Steer, jumpSample);
            }
        }
        ASSERT_EQ(p.jumpHeldLastTick, lastJump);
    }
}

}  // namespace
