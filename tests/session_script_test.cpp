// Session scripts as units: what the writer writes, the reader reads back as
// the same directives, and what a directive does to the host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "plugin_fixture.h"
#include "printable.h"
#include "player.h"
#include "session_script.h"
#include "session_writer.h"

namespace {

using script::Directive;
using Kind = Directive::Kind;

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Text as it is shown: an invisible character once as its escape, the bytes
// after it escaped in their turn, and a sequence the text's end cuts short
// escaped byte by byte, whatever the bytes after the end are. No two texts
// show the same: a backslash that would pass for an escape is escaped.
TEST(Printable, EscapesEachCharacterOnceAndStopsAtTheTextsEnd) {
    const std::string cut = "name\xC3\xA9 and more";
    const struct {
        std::string_view text;
        std::string shown;
    } rows[] = {
        {"a\xE2\x80\x8B\x01\x02\x03", "a\\u{200B}\\x01\\x02\\x03"},
        {std::string_view(cut.data(), 5), "name\\xC3"},
        {std::string_view(cut.data(), 6), "name\xC3\xA9"},
        {"a\\u{200B}", "a\\\\u{200B}"},
        {"one\ntwo\\x0A\\\\", "one\\x0Atwo\\\\x0A\\\\\\"},
        {"\\x41 \\xG1 \\u{ \\n\\t\tx", "\\\\x41 \\xG1 \\\\u{ \\n\\t\\x09x"},
        {"C:\\users\\root\\Temp\\xavier\\", "C:\\users\\root\\Temp\\xavier\\"},  // a Windows path
        // Default-ignorable code points show nothing either.
        {"\xCD\x8F\xEF\xB8\x8F\xE3\x85\xA4\xE1\x85\x9F\xEF\xBE\xA0\xE1\xA0\x8B\xE1\x9E\xB4"
         "\xF3\xA0\x84\x80",
         "\\u{034F}\\u{FE0F}\\u{3164}\\u{115F}\\u{FFA0}\\u{180B}\\u{17B4}\\u{E0100}"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(messages::printable(row.text), row.shown) << row.shown;
}

TEST(SessionScript, WhatTheWriterWritesReadsBackAsTheSameDirective) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Directive directives[] = {
        {.kind = Kind::tick, .count = 3, .steer = 0.1f, .pitch = -1, .jump = true},
        {.kind = Kind::tick, .steer = -0.0f, .pitch = 1e-7f},
        {.kind = Kind::tick, .steer = nan, .pitch = std::numeric_limits<float>::infinity()},
        {.kind = Kind::wait, .seconds = 1.0 / 120.0},
        {.kind = Kind::frame, .count = 2},
        {.kind = Kind::console, .text = "pdt_color_jump_icon \"#FF0000FF\""},
        {.kind = Kind::console, .text = "say \"two words\"  #not-a-comment"},
        {.kind = Kind::console, .text = "a\"b say"},  // a quote inside a word
        // Typed lines whose words a naive quoting would change.
        {.kind = Kind::console, .text = "pdt_posx \"3\"#0\"0"},
        {.kind = Kind::console, .text = "pdt_posx #3 //4"},
        {.kind = Kind::console, .text = "say \"// not a comment\" x//y"},
        {.kind = Kind::console, .text = "say C:\\dir\\ \"back\\slash\\\" \\\"q"},
        {.kind = Kind::console, .text = "say \"a\ttab\"\tand\t\"\""},
        {.kind = Kind::console, .text = "say \"h\xC3\xA9 \xE2\x80\x8B\" \xF0\x9F\x8E\xAE\"x"},
        {.kind = Kind::mode, .mode = host::GameMode::online},
        {.kind = Kind::match, .flag = true},
        {.kind = Kind::car, .flag = false},
        {.kind = Kind::cars, .count = 0},
        {.kind = Kind::unload},
        {.kind = Kind::load},
    };
    for (const Directive& d : directives) {
        const std::string line = script::format_directive(d);
        SCOPED_TRACE(line);
        std::optional<script::ScriptError> error;
        const std::vector<Directive> read =
            script::parse_script(d.kind == Kind::load ? "unload\n" + line : line, error);
        ASSERT_FALSE(error) << error->message;
        const Directive& back = read.back();
        EXPECT_EQ(back.kind, d.kind);
        EXPECT_EQ(back.count, d.count);
        EXPECT_EQ(back.jump, d.jump);
        EXPECT_EQ(back.mode, d.mode);
        EXPECT_EQ(back.flag, d.flag);
        EXPECT_EQ(back.seconds, d.seconds);
        EXPECT_TRUE(SameBits(back.steer, d.steer) ||
                    (std::isnan(back.steer) && std::isnan(d.steer)));
        EXPECT_TRUE(SameBits(back.pitch, d.pitch));
        if (d.kind == Kind::console) {
            // The console reads the same words back, quoted or not.
            EXPECT_EQ(host::split_words(back.text), host::split_words(d.text));
        }
    }
}

TEST(SessionScript, AConsoleLineIsWhatFollowsTheWordWithoutBlanksOrComment) {
    const struct {
        const char* line;
        const char* text;
    } rows[] = {
        {"console  pdt_size 100 \t", "pdt_size 100"},
        {"\tconsole\t say \"a  b\"", "say \"a  b\""},
        {"console say a #b", "say a"},
        {"console say a\t#b", "say a"},
        {"console say a#b # c", "say a#b"},
        {"console say \"# b\"", "say \"# b\""},
    };
    for (const auto& row : rows) {
        std::optional<script::ScriptError> error;
        const std::vector<Directive> read = script::parse_script(row.line, error);
        ASSERT_FALSE(error) << row.line << ": " << error->message;
        ASSERT_EQ(read.size(), 1u) << row.line;
        EXPECT_EQ(read[0].kind, Kind::console);
        EXPECT_EQ(read[0].text, row.text) << row.line;
    }
}

TEST(SessionScript, EverySystemsLineEndsCountAsOneAndTheLargestFrameIsTaken) {
    const struct {
        const char* text;
        std::vector<int> lines;  // of each frame directive
    } rows[] = {
        {"frame 1\r\nframe 2\n", {1, 2}},
        {"frame 1\rframe 2\r", {1, 2}},
        {"frame 1\r\r\nframe 2", {1, 3}},
        {"frame 1\n\rframe 2\r\n", {1, 3}},
        {"\rframe 1\r", {2}},
        {" \t\nframe 1\n", {2}},  // blanks only: an empty line
        {"frame 60000000\n", {1}},
    };
    for (const auto& row : rows) {
        std::optional<script::ScriptError> error;
        std::vector<int> lines;
        for (const Directive& d : script::parse_script(row.text, error))
            lines.push_back(d.line);
        EXPECT_FALSE(error) << row.text;
        EXPECT_EQ(lines, row.lines) << row.text;
    }
    std::optional<script::ScriptError> error;
    script::parse_script("frame 60000001\n", error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message,
              "frame: N must be a whole number from 1 to 60000000, not \"60000001\"");
}

TEST(SessionScript, TheWriterCollapsesRunsOfOneInputAndWritesOnlyWhenStopped) {
    TempFolder folder;
    const auto path = folder.path() / "recorded.txt";
    script::SessionWriter writer;
    std::string error;
    ASSERT_TRUE(writer.start(path, error)) << error;
    writer.header("# header\n");
    auto tick = [&](float steer, bool jump = false) {
        writer.write(Directive{.kind = Kind::tick, .steer = steer, .jump = jump});
    };
    tick(0.5f);
    tick(0.5f);
    tick(0.5f, true);  // another input
    tick(-0.0f);       // -0 is not 0
    tick(0.0f);
    writer.write(Directive{.kind = Kind::console, .text = " "});  // no words: nothing
    writer.write(Directive{.kind = Kind::frame});
    tick(0.0f);  // a run after a frame starts again
    writer.write(Directive{.kind = Kind::frame});
    // A run as long as a line may say, and then no longer.
    for (int i = 0; i < 3; ++i)
        writer.write(Directive{.kind = Kind::tick, .count = script::kMaxTicks / 2});
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(writer.stop(error)) << error;
    EXPECT_EQ(ReadFile(path), "# header\n"
                              "tick 2 0.5 0 0\n"
                              "tick 1 0.5 0 1\n"
                              "tick 1 -0 0 0\n"
                              "tick 1 0 0 0\n"
                              "frame 1\n"
                              "tick 1 0 0 0\n"
                              "frame 1\n"
                              "tick 120000000 0 0 0\n"
                              "tick 60000000 0 0 0\n");
    // Stopped again, or never started: nothing to do, and nothing fails.
    EXPECT_TRUE(writer.stop(error));
    script::SessionWriter never;
    never.write(Directive{.kind = Kind::frame});
    EXPECT_TRUE(never.stop(error));
    // A place it cannot write: it says why, at the start.
    script::SessionWriter nowhere;
    EXPECT_FALSE(nowhere.start(folder.path() / "missing" / "x.txt", error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

// A program's own part of a script, as the player hands it over.
struct RecordedStage : script::Stage {
    std::vector<std::string> calls;
    int stop_after_ticks = -1;  // the tick (from 0) at which `ticked` says stop
    bool loads = true;
    bool ticked(const Directive&, int index) override {
        calls.push_back(fmt::format("tick {}", index));
        return index != stop_after_ticks;
    }
    bool frame(const Directive& d) override {
        calls.push_back("frame " + d.name);
        return true;
    }
    bool load() override {
        calls.push_back("load");
        return loads;
    }
    void unload() override { calls.push_back("unload"); }
};

TEST(SessionScript, ThePlayerChangesTheHostAndTheGameStateReplaysItself) {
    TempFolder data;
    host::Host played(data.path() / "played");
    played.game.mode = host::GameMode::offline;
    played.game.set_match_ended(true);
    played.game.car_count = 3;
    played.game.local_car_present = false;

    host::Host fresh(data.path() / "fresh");
    RecordedStage stage;
    for (const Directive& d : script::game_state(played.game))
        EXPECT_TRUE(script::play(d, fresh, stage)) << script::format_directive(d);
    EXPECT_EQ(fresh.game.mode, host::GameMode::offline);
    EXPECT_TRUE(fresh.game.match_ended());
    EXPECT_EQ(fresh.game.car_count, 3);
    EXPECT_FALSE(fresh.game.local_car_present);

    const double before = fresh.game.clock();
    EXPECT_TRUE(script::play(Directive{.kind = Kind::wait, .seconds = 0.5}, fresh, stage));
    EXPECT_DOUBLE_EQ(fresh.game.clock(), before + 0.5);
    EXPECT_TRUE(stage.calls.empty());
}

TEST(SessionScript, ThePlayerHandsEachTickFrameAndLoadToTheProgram) {
    TempFolder data;
    host::Host host(data.path());
    RecordedStage stage;
    const double before = host.game.clock();
    EXPECT_TRUE(script::play(Directive{.kind = Kind::tick, .count = 3, .steer = 0.5f, .pitch = -1},
                             host, stage));
    EXPECT_DOUBLE_EQ(host.game.clock(), before + 3 * host::kTickSeconds);
    EXPECT_EQ(host.game.local_input.Steer, 0.5f);
    EXPECT_EQ(host.game.local_input.Pitch, -1.0f);
    EXPECT_TRUE(script::play(Directive{.kind = Kind::frame, .count = 2, .name = "a"}, host, stage));
    EXPECT_TRUE(script::play(Directive{.kind = Kind::unload}, host, stage));
    EXPECT_TRUE(script::play(Directive{.kind = Kind::load}, host, stage));
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"tick 0", "tick 1", "tick 2", "frame a",
                                                     "frame a", "unload", "load"}));

    // The program stops a directive (an interrupt), or its module does not load.
    stage.calls.clear();
    stage.stop_after_ticks = 1;
    stage.loads = false;
    EXPECT_FALSE(script::play(Directive{.kind = Kind::tick, .count = 5}, host, stage));
    EXPECT_FALSE(script::play(Directive{.kind = Kind::load}, host, stage));
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"tick 0", "tick 1", "load"}));
}

}  // namespace
