// The browser source's page in a real browser: Debian's chromium, headless,
// driven through chromedriver (WebDriver), loads the page of a padtrail-live
// running under Xvfb, and its screenshot, transparency and all, is
// padtrail-host's transparent picture of the same frame.
#include <httplib.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SettingsTable.h"
#include "canvas_frames.h"
#include "live_app.h"
#include "plugin_fixture.h"
#include "raster.h"

namespace {

using nlohmann::json;

// A port nothing listens on now.
int FreePort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero, so bind lets the system pick an unused one, which getsockname then
    // reads back into the same struct.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

// A program of its own, its output into `output`.
pid_t Spawn(std::vector<std::string> args, const std::string& output) {
    // The pointers lead into args, the function's own copy, so they stay valid up to execv.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // execv finds the end of the arguments by this null.
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Standard output and error share this one descriptor's file offset, so neither overwrites
        // the other's text.
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process, and a waiting parent sees exit code 127.
        _exit(127);
    }
    return child;
}

// Ids of zero or below are skipped because kill takes 0 as the caller's process group and -1 as
// every process it may signal. The wait reaps the child, so it has ended before the fixture's
// folder goes away.
void Stop(pid_t child) {
    if (child <= 0)
        return;
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
}

// Reads the default as a whole number. The name must be in the table, since the pointer found is
// used unchecked.
int Setting(const char* name) {
    return std::atoi(FindSetting(name)->defaultText);
}

class BrowserPage : public ::testing::Test {
  protected:
    // Runs also after a failed ASSERT, so each step copes with something never started. The
    // session is deleted first, while chromedriver is still there to close the browser.
    void TearDown() override {
        if (driver && !session.empty())
            driver->Delete("/session/" + session);
        Stop(chromedriver);
        Stop(live);
    }
    // A WebDriver command; its "value".
    json Command(const std::string& method, const std::string& path, const json& body = {}) {
        const std::string url = "/session/" + session + path;
        httplib::Result result =
            method == "GET" ? driver->Get(url) : driver->Post(url, body.dump(), "application/json");
        // EXPECT, because ASSERT's bare return does not compile in a function that returns a
        // value. Without an answer the caller gets a null json.
        EXPECT_TRUE(result) << method << " " << path;
        if (!result)
            return {};
        EXPECT_EQ(result->status, 200) << path << ": " << result->body;
        return json::parse(result->body)["value"];
    }
    TempFolder folder;
    pid_t live = -1, chromedriver = -1;
    std::unique_ptr<httplib::Client> driver;
    std::string session;
};

TEST_F(BrowserPage, ShowsPadtrailHostsTransparentPictureOfTheSameFrame) {
    // padtrail-live at rest: every sample of the trail at the centre.
    const std::string log = (folder.path() / "live.txt").string();
    live = Spawn({PADTRAIL_LIVE, "--plugin", PADTRAIL_MODULE, "--data",
                  (folder.path() / "data").string(), "--size", "640x480", "--serve", "0"},
                 log);
    std::string url;
    // Waits up to 10 s (400 times 25 ms). The URL is taken only once its line has ended, as the
    // log may be read while half written.
    for (int i = 0; i < 400 && url.empty(); ++i) {
        const std::string said = ReadFile(log);
        const std::size_t at = said.find("http://");
        if (at != std::string::npos && said.find('\n', at) != std::string::npos)
            url = said.substr(at, said.find('\n', at) - at);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_FALSE(url.empty()) << ReadFile(log);
    EXPECT_TRUE(url.starts_with("http://127.0.0.1:")) << url;

    const int port = FreePort();
    chromedriver = Spawn({"/usr/bin/chromedriver", "--port=" + std::to_string(port)},
                         (folder.path() / "chromedriver.txt").string());
    driver = std::make_unique<httplib::Client>("127.0.0.1", port);
    driver->set_read_timeout(60, 0);
    // In nlohmann's brace lists, a list made up only of pairs that begin with a string becomes an
    // object. The plain strings under "args" therefore stay an array.
    const json capabilities = {
        {"capabilities",
         {{"alwaysMatch",
           {{"browserName", "chrome"},
            {"goog:chromeOptions",
             {{"binary", "/usr/bin/chromium"},
              {"args",
               {"--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=800,600",
                "--force-device-scale-factor=1", "--hide-scrollbars",
                "--user-data-dir=" + (folder.path() / "chromium").string()}}}}}}}}};
    httplib::Result created = driver->Post("/session", capabilities.dump(), "application/json");
    // Retries for about 10 s while chromedriver is not yet listening. An HTTP error is still a
    // result, so it ends the loop and fails the status check below.
    for (int i = 0; i < 200 && !created; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        created = driver->Post("/session", capabilities.dump(), "application/json");
    }
    ASSERT_TRUE(created) << ReadFile(folder.path() / "chromedriver.txt");
    ASSERT_EQ(created->status, 200) << created->body;
    session = json::parse(created->body)["value"]["sessionId"];
    // What is not drawn stays clear in the screenshot, as in a browser source.
    Command("POST", "/goog/cdp/execute",
            {{"cmd", "Emulation.setDefaultBackgroundColorOverride"},
             {"params", {{"color", {{"r", 0}, {"g", 0}, {"b", 0}, {"a", 0}}}}}});
    Command("POST", "/url", {{"url", url}});

    // The picture shown, once the trail has come to rest: the same twice, a
    // second apart.
    const padtrail_live::ViewSquare view{Setting("pdt_posx"), Setting("pdt_posy"),
                                         Setting("pdt_size") / 2, Setting("pdt_size")};
    // Worked out from the default settings, and used both for the size the page must show and for
    // padtrail-host's crop.
    const pictures::Crop region = padtrail_live::LiveApp::page_region(view);
    const std::string shot_path = (folder.path() / "shot.png").string();
    pictures::Image shot, before;
    // A round in which the image has not loaded yields null and takes no screenshot. The earliest
    // way out is thus the second screenshot; after 30 rounds the last one taken is compared as it
    // is.
    for (int i = 0; i < 30; ++i) {
        const json size = Command(
            "POST", "/execute/sync",
            {{"script", "const v = document.getElementById('view');"
                        "return v.complete && v.naturalWidth ? [v.naturalWidth, v.naturalHeight]"
                        " : null;"},
             {"args", json::array()}});
        if (!size.is_null()) {
            EXPECT_EQ(size, json::array({region.width, region.height}));
            // The temporary stream closes at the end of this statement, so the file is complete
            // before it is read back.
            std::ofstream(shot_path, std::ios::binary)
                << DecodeBase64(Command("GET", "/screenshot").get<std::string>());
            std::string error;
            ASSERT_TRUE(pictures::read_png_with_alpha(shot_path, shot, error)) << error;
            if (!before.pixels.empty() && before.pixels == shot.pixels)
                break;
            before = shot;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    // The width given by --window-size, at a scale factor of 1.
    ASSERT_EQ(shot.width, 800);

    // padtrail-host's picture of a frame at rest, over nothing.
    const std::string script = (folder.path() / "rest.txt").string();
    std::ofstream(script) << "tick 120 0 0 0\nframe 1\n";
    const pid_t host = Spawn(
        {(std::filesystem::path(PADTRAIL_MODULE).parent_path() / "padtrail-host").string(), script,
         "--plugin", PADTRAIL_MODULE, "--data", (folder.path() / "host-data").string(), "--screen",
         "640x480", "--background", "transparent", "--png-dir", (folder.path() / "frames").string(),
         "--crop", fmt::format("{},{},{},{}", region.x, region.y, region.width, region.height)},
        (folder.path() / "host.txt").string());
    // Zero means a normal exit with code 0. A failed execv gives 127 in the high byte, 32512, and
    // a failed wait leaves -1.
    int status = -1;
    waitpid(host, &status, 0);
    ASSERT_EQ(status, 0) << ReadFile(folder.path() / "host.txt");
    pictures::Image expected;
    std::string error;
    ASSERT_TRUE(
        pictures::read_png_with_alpha(folder.path() / "frames/frame-000000.png", expected, error))
        << error;

    int differing = 0, shown = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            // The screenshot covers the whole window, the expected picture only the region. Beyond
            // its right and bottom edges each pixel must be 0, fully clear.
            const bool inside = x < expected.width && y < expected.height;
            const std::uint32_t want = inside ? expected.at(x, y) : 0;
            differing += shot.at(x, y) != want;
            // The top byte is alpha: 0x80FF0000 >> 24 is 128, so that pixel counts as shown.
            shown += inside && (want >> 24) != 0;
        }
    EXPECT_EQ(differing, 0);
    // Two blank pictures would also match, so enough of the trail has to be visible.
    EXPECT_GT(shown, 1000);
}

}  // namespace
