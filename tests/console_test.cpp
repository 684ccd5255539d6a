// The host console: typed reads of the value text, range clamping, the
// value-changed callbacks, console lines and cfg files.
#include "plugin_fixture.h"

#ifndef _WIN32
#include <sys/stat.h>  // mkfifo
#endif

namespace {

class ConsoleTest : public ::testing::Test {
  protected:
    CVarWrapper Ranged(const std::string& name, const std::string& value, float min, float max) {
        return console.register_variable(1, name, value, "a ranged variable",
                                         {true, min, true, max});
    }
    CVarWrapper Free(const std::string& name, const std::string& value) {
        return console.register_variable(1, name, value, "a free variable", {});
    }
    std::string Value(const std::string& name) { return console.variable(name)->value(); }
    host::Console console;
};

TEST_F(ConsoleTest, TypedGettersReadTheValueText) {
    const struct {
        const char* text;
        bool asBool;
        int asInt;
        float asFloat;
    } rows[] = {
        {"1", true, 1, 1.0f},      {"0", false, 0, 0.0f},   {"0.186", true, 0, 0.186f},
        {"-2.7", true, -2, -2.7f}, {"abc", false, 0, 0.0f}, {"1e12", true, 2147483647, 1e12f},
        {"nan", true, 0, 0.0f},
    };
    for (const auto& row : rows) {
        CVarWrapper cvar = Free("x", "0");
        cvar.setValue(std::string(row.text));
        EXPECT_EQ(cvar.getBoolValue(), row.asBool) << row.text;
        EXPECT_EQ(cvar.getIntValue(), row.asInt) << row.text;
        if (std::string(row.text) != "nan") {
            EXPECT_EQ(cvar.getFloatValue(), row.asFloat) << row.text;
        }
    }
}

TEST_F(ConsoleTest, ColoursInBothForms) {
    CVarWrapper cvar = Free("c", "#FFFFFF11");
    LinearColor c = cvar.getColorValue();
    EXPECT_EQ(c.R, 255.0f);
    EXPECT_EQ(c.A, 17.0f);
    cvar.setValue(std::string("(252.500000, 252.498505, 252.497467, 255.000000)"));
    c = cvar.getColorValue();
    EXPECT_EQ(c.R, 252.5f);
    EXPECT_EQ(c.G, 252.498505f);
    EXPECT_EQ(c.A, 255.0f);

    // A colour variable keeps its value and says why when a text is no colour.
    const char* const refused[] = {"red",
                                   "#GG000000",
                                   "#FFFFFF",
                                   "(1, 2, 3)",
                                   "(nan, 0, 0, 0)",
                                   "(1e39, 0, 0, 0)",
                                   "(0, inf, 0, 0)",
                                   "(1, 2, 3, 4) extra",
                                   ""};
    for (const char* text : refused) {
        cvar.setValue(std::string(text));
        EXPECT_EQ(Value("c"), "(252.500000, 252.498505, 252.497467, 255.000000)") << text;
        EXPECT_EQ(console.lines().back(), std::string("[host] c: \"") + text +
                                              "\" is not a colour: #RRGGBBAA or (r, g, b, a)");
    }
    // A variable whose default is no colour takes any text.
    Free("plain", "text").setValue(std::string("(nan, 0, 0, 0)"));
    EXPECT_EQ(Value("plain"), "(nan, 0, 0, 0)");

    // The hexadecimal digits, read whole: the characters on either side of
    // each range of digits are none.
    const struct {
        const char* text;
        std::optional<std::uint32_t> value;
    } hex[] = {{"0", 0u},
               {"9aFA", 0x9AFAu},
               {"ffffffff", 0xFFFFFFFFu},
               {"", std::nullopt},
               {"123456789", std::nullopt},
               {"/", std::nullopt},
               {":", std::nullopt},
               {"@", std::nullopt},
               {"G", std::nullopt},
               {"`", std::nullopt},
               {"g", std::nullopt},
               {"+1", std::nullopt},
               {" 1", std::nullopt},
               {"1 ", std::nullopt}};
    for (const auto& row : hex)
        EXPECT_EQ(host::parse_hex(row.text), row.value) << row.text;
}

TEST_F(ConsoleTest, SettersWriteTextAndClampIntoTheRange) {
    CVarWrapper size = Ranged("size", "180", 1, 800);
    size.setValue(900);
    EXPECT_EQ(Value("size"), "800");
    size.setValue(-3);
    EXPECT_EQ(Value("size"), "1");
    size.setValue(300);
    EXPECT_EQ(Value("size"), "300");
    size.setValue(std::string("nan"));
    EXPECT_EQ(Value("size"), "1");
    size.setValue(std::string("big"));  // refused: not a number
    EXPECT_EQ(Value("size"), "1");

    CVarWrapper length = Ranged("length", "0.186", 0.1f, 5);
    length.setValue(0.25f);
    EXPECT_EQ(Value("length"), "0.250000");
    length.setValue(0.01f);
    EXPECT_EQ(Value("length"), "0.1");

    CVarWrapper color = Free("color", "#FFFFFFFF");
    color.setValue(LinearColor{127.5f, 0, 255, 1});
    EXPECT_EQ(Value("color"), "(127.500000, 0.000000, 255.000000, 1.000000)");
}

TEST_F(ConsoleTest, CallbacksRunInOrderAfterEverySetWithOldText) {
    CVarWrapper cvar = Free("x", "a");
    std::vector<std::string> calls;
    cvar.addOnValueChanged([&](std::string old, CVarWrapper handle) {
        calls.push_back("first " + old + " " + handle.getStringValue());
    });
    cvar.addOnValueChanged([&](std::string old, CVarWrapper handle) {
        calls.push_back("second " + old + " " + handle.getCVarName());
    });
    cvar.setValue(std::string("b"));
    cvar.setValue(std::string("b"));  // the same value runs them too
    EXPECT_EQ(calls,
              (std::vector<std::string>{"first a b", "second a x", "first b b", "second b x"}));
    console.withdraw(1);
    cvar.setValue(std::string("c"));
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(ConsoleTest, RegisteringAKnownNameKeepsItsValue) {
    Free("x", "first").setValue(std::string("changed"));
    CVarWrapper again = Free("x", "second");
    EXPECT_EQ(again.getStringValue(), "changed");
    EXPECT_FALSE(console.find(1, "nothing"));
    EXPECT_EQ(console.find(1, "nothing").getIntValue(), 0);
}

TEST_F(ConsoleTest, ConsoleLines) {
    Free("name", "old");
    std::vector<std::string> words;
    console.register_notifier(
        1, "notify", [&](std::vector<std::string> w) { words = w; }, "", 0);
    console.execute("name \"two words\"");
    EXPECT_EQ(Value("name"), "two words");
    console.execute("name");
    EXPECT_EQ(console.lines().back(), "[host] name = \"two words\"");
    console.execute("notify a \"b c\"");
    EXPECT_EQ(words, (std::vector<std::string>{"notify", "a", "b c"}));
    console.execute("nothing 1");
    EXPECT_EQ(console.lines().back(), "[host] unknown command or variable \"nothing\"");
    EXPECT_TRUE(console.plugin_lines().empty());
    // The plugin's log shows among the host's lines, as it is.
    console.plugin_log("from the plugin");
    EXPECT_EQ(console.plugin_lines(), std::vector<std::string>{"from the plugin"});
    EXPECT_EQ(console.lines().back(), "from the plugin");

    // Words: blanks and tabs between them, double quotes round one that holds
    // blanks, an empty one, or one the line ends before closing.
    const struct {
        const char* line;
        std::vector<std::string> words;
    } kLines[] = {
        {" \t a\t b ", {"a", "b"}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"x\"y", {"x", "y"}},
        {"a \"open to the end", {"a", "open to the end"}},
        {"   ", {}},
    };
    for (const auto& c : kLines)
        EXPECT_EQ(host::split_words(c.line), c.words) << c.line;
    const std::size_t said = console.lines().size();
    console.execute("   ");
    EXPECT_EQ(console.lines().size(), said);

    // Two words after a variable's name: refused, the value kept.
    console.execute("name two words");
    EXPECT_EQ(console.lines().back(), "[host] name: one value expected, put it in double quotes");
    EXPECT_EQ(Value("name"), "two words");
    // Every variable and its value, then how many.
    Free("another", "1");
    console.execute("cvarlist");
    EXPECT_EQ(console.lines().end()[-3], "[host] another = \"1\"");
    EXPECT_EQ(console.lines().end()[-2], "[host] name = \"two words\"");
    EXPECT_EQ(console.lines().back(), "[host] 2 variables");
    const std::size_t listed = console.lines().size();

    // Every notifier of a name runs, and a variable of that name is left alone.
    int runs = 0;
    console.register_notifier(
        1, "name", [&](std::vector<std::string>) { ++runs; }, "first", 0);
    console.register_notifier(
        1, "name", [&](std::vector<std::string>) { ++runs; }, "second", 3);
    console.execute("name 5");
    EXPECT_EQ(runs, 2);
    // Each keeps what it was registered with.
    EXPECT_EQ(console.notifier_registrations("name"),
              (std::vector<std::pair<std::string, int>>{{"first", 0}, {"second", 3}}));
    EXPECT_TRUE(console.notifier_registrations("another").empty());
    EXPECT_EQ(Value("name"), "two words");
    EXPECT_EQ(console.lines().size(), listed);

    // What Tab completes: every command and variable once, in order.
    EXPECT_EQ(console.command_names(),
              (std::vector<std::string>{"another", "cvarlist", "help", "name", "notify"}));
    console.execute("help");
    EXPECT_EQ(console.lines().end()[-2], "[host] commands: help, cvarlist, notify, name, name");
    EXPECT_EQ(console.lines().back(),
              "[host] NAME shows a variable's value, NAME VALUE sets it (quote a value with "
              "blanks or a '#'); cvarlist lists them all");

    // A name the console could not type back is refused, and said so.
    EXPECT_FALSE(Free("two words", "1"));
    EXPECT_EQ(console.lines().back(), "[host] cannot register the console variable \"two words\"");
    EXPECT_EQ(console.variable("two words"), nullptr);
}

TEST_F(ConsoleTest, LoadCfgAppliesGoodLinesAndReportsTheRest) {
    TempFolder folder;
    const auto path = folder.path() / "test.cfg";
    // A byte-order mark first, as a Windows editor may leave it.
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF"
                                             "a \"1\" //first\r\n"
                                             "broken line\n"
                                             "tabs\t \t\"7\" //blanks and tabs\n"
                                             "b \"two words\" //second\n"
                                             "c \"x\" //unknown\n"
                                             "size \"5000\" //clamped\n"
                                             "\r\n"
                                             "  \t// an indented comment\r\n"
                                             "lonely\n"
                                             " \"1\" //no name\n"
                                             "a x\"2\" //not quoted\n"
                                             "d \"\" //empty\n";
    Free("a", "0");
    Free("b", "0");
    Free("d", "z");
    Free("tabs", "0");
    Ranged("size", "180", 1, 800);
    int changes = 0;
    console.variable("a")->addOnValueChanged(1, [&](std::string, CVarWrapper) { ++changes; });
    const auto before = ReadFile(path);
    const std::size_t at = console.lines().size();
    console.load_cfg(path.string());
    EXPECT_EQ(Value("a"), "1");
    EXPECT_EQ(Value("b"), "two words");
    EXPECT_EQ(Value("size"), "800");
    EXPECT_EQ(Value("tabs"), "7");
    EXPECT_EQ(Value("d"), "");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ReadFile(path), before);  // loading never writes
    const auto& lines = console.lines();
    const std::string at_line = "[host] " + path.string() + ":";
    EXPECT_EQ(std::vector<std::string>(lines.begin() + at, lines.end()),
              (std::vector<std::string>{
                  at_line + "2: malformed line skipped",
                  at_line + "5: unknown variable \"c\"",
                  at_line + "9: malformed line skipped",
                  at_line + "10: malformed line skipped",
                  at_line + "11: malformed line skipped",
              }));

    // As many problems as are told one by one: no count follows.
    std::string broken;
    for (int i = 0; i < host::kToldCfgProblems; ++i)
        broken += "broken line\n";
    std::ofstream(path, std::ios::binary) << broken;
    const std::size_t told = lines.size();
    console.load_cfg(path.string());
    EXPECT_EQ(lines.size(), told + host::kToldCfgProblems);
    EXPECT_EQ(lines.back(), at_line + "10: malformed line skipped");

    // No file yet is the normal first start: nothing is said.
    const std::size_t said = lines.size();
    console.load_cfg((folder.path() / "missing.cfg").string());
    EXPECT_EQ(lines.size(), said);
    EXPECT_EQ(Value("a"), "1");
}

TEST_F(ConsoleTest, LoadCfgOpensOnlyRegularFilesAndReadsABoundedAmount) {
    TempFolder folder;
    Free("a", "0");
    Ranged("size", "180", 1, 800);
    const auto path = folder.path() / "test.cfg";
    // Not regular files: never opened (a FIFO would hang here).
    std::filesystem::create_directory(folder.path() / "folder.cfg");
    std::vector<std::filesystem::path> odd = {
        folder.path() / "folder.cfg",
#ifndef _WIN32
        "/dev/zero",
#endif
    };
#ifndef _WIN32
    ASSERT_EQ(mkfifo((folder.path() / "fifo.cfg").c_str(), 0600), 0);
    odd.push_back(folder.path() / "fifo.cfg");
#endif
    for (const auto& place : odd) {
        console.load_cfg(place.string());
        EXPECT_EQ(console.lines().back(),
                  "[host] cfg file " + place.string() + " is not a regular file: not read");
    }
#ifndef _WIN32
    // A regular file that cannot be opened: this one is write-only, even to root.
    const std::filesystem::path unreadable = "/proc/sys/vm/compact_memory";
    if (std::filesystem::is_regular_file(unreadable) && !std::ifstream(unreadable)) {
        console.load_cfg(unreadable.string());
        EXPECT_EQ(console.lines().back(),
                  "[host] cfg file " + unreadable.string() + " could not be read");
    }
#endif

    // A byte-order mark before a comment line; a NUL inside a number.
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF// a comment \"x\"\n"
                                          << std::string("size \"1\0"
                                                         "11\" //\n",
                                                         15)
                                          << "a \"5\" //\n";
    const std::size_t before = console.lines().size();
    console.load_cfg(path.string());
    EXPECT_EQ(Value("size"), "180");
    EXPECT_EQ(Value("a"), "5");
    ASSERT_EQ(console.lines().size(), before + 1);
    EXPECT_EQ(console.lines().back(),
              "[host] size: \"1" + std::string(1, '\0') + "11\" is not a number");

    // Larger than the limit: its first MiB only, and the problems told ten
    // times, then counted.
    std::string big;
    while (big.size() <= host::kMaxCfgBytes)
        big += "junk\n";
    big += "a \"9\" //beyond the limit\n";
    std::ofstream(path, std::ios::binary) << big;
    const std::size_t lines_before = console.lines().size();
    console.load_cfg(path.string());
    EXPECT_EQ(Value("a"), "5");
    const std::vector<std::string> said(console.lines().begin() + lines_before,
                                        console.lines().end());
    ASSERT_EQ(said.size(), 12u);
    EXPECT_EQ(said[0], "[host] cfg file " + path.string() +
                           " is larger than 1024 KiB: only its first 1024 KiB are read");
    EXPECT_EQ(said[10], "[host] " + path.string() + ":10: malformed line skipped");
    EXPECT_EQ(said[11], "[host] cfg file " + path.string() + ": " +
                            std::to_string(host::kMaxCfgBytes / 5 - 10) + " more lines skipped");

    // At the edges: a last line with no line end, in a file of the limit's
    // size exactly or one byte into a piece read; a file a line longer, whose
    // last whole line is read and whose line cut by the limit is not.
    const auto comment = [](std::size_t bytes) {
        return "//" + std::string(bytes - 3, 'p') + "\n";
    };
    const struct {
        std::string text;
        const char* a;
        const char* size;
        bool larger;
    } kEdges[] = {
        {comment(host::kMaxCfgBytes - 5) + "a \"7\"", "7", "180", false},
        {comment(4097 - 5) + "a \"6\"", "6", "180", false},
        {comment(host::kMaxCfgBytes - 14) + "a \"8\"\nsize \"9\" //beyond\n", "8", "180", true},
    };
    for (const auto& edge : kEdges) {
        console.variable("a")->set_text("0");
        std::ofstream(path, std::ios::binary) << edge.text;
        const std::size_t at = console.lines().size();
        console.load_cfg(path.string());
        EXPECT_EQ(Value("a"), edge.a) << edge.text.size();
        EXPECT_EQ(Value("size"), edge.size) << edge.text.size();
        EXPECT_EQ(console.lines().size(), at + edge.larger) << edge.text.size();
    }
}

}  // namespace
