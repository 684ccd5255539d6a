// padtrail-live's browser source without a window: its server, its rules on
// what it answers, and the pictures it pushes, read by HTTP clients. The page
// in a real browser is browser_page_test.cpp's.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "browser_source.h"
#include "canvas_frames.h"
#include "plugin_fixture.h"
#include "raster.h"

namespace {

using padtrail_live::BrowserSource;
using padtrail_live::ServeAddress;

// A frame of two boxes, one half transparent, moved by `x`.
host::Frame Boxes(int x) {
    host::Frame frame;
    AddColour(frame, 255, 0, 0, 255);
    AddBox(frame, 10 + x, 10, 20);
    AddColour(frame, 0, 0, 255, 128);
    AddBox(frame, 20 + x, 20, 20);
    return frame;
}

constexpr pictures::Crop kRegion{0, 0, 64, 48};

// Sends `bytes` (and `later`, a moment after) on a connection of its own to
// the loopback's `port` and reads what comes back until the server closes
// it, or for 3 s at most.
bool SendRaw(int port, const std::string& bytes, std::string& answer,
             const std::string& later = "") {
    const socket_t connection = ::socket(AF_INET, SOCK_STREAM, 0);
    if (connection == INVALID_SOCKET)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
#ifdef _WIN32
    const DWORD timeout = 3000;
#else
    const timeval timeout{3, 0};
#endif
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                 sizeof timeout);
    bool ok =
        ::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(connection, bytes.data(), static_cast<int>(bytes.size()), 0) ==
            static_cast<int>(bytes.size());
    if (ok && !later.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ok = ::send(connection, later.data(), static_cast<int>(later.size()), 0) ==
             static_cast<int>(later.size());
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    char buffer[4096];
    while (ok && std::chrono::steady_clock::now() < until) {
        const auto got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
#ifdef _WIN32
    ::closesocket(connection);
#else
    ::close(connection);
#endif
    return ok;
}

class BrowserSourceTest : public ::testing::Test {
  protected:
    void Start(ServeAddress address = {}) {
        std::string error;
        ASSERT_TRUE(source.start(address, error)) << error;
        const std::string url = source.url();
        const std::size_t after_scheme = url.find("//") + 2;
        const std::size_t path = url.find('/', after_scheme);
        host = url.substr(after_scheme, path - after_scheme);
        prefix = url.substr(path);
        port = std::stoi(host.substr(host.rfind(':') + 1));
    }
    // The pictures a page is sent, as PNG files' pixels, until `count` came.
    std::vector<pictures::Image> Pictures(int count, httplib::Headers headers = {}) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(10, 0);
        std::vector<pictures::Image> got;
        std::string buffer;
        client.Get(prefix + "stream", headers, [&](const char* data, std::size_t length) {
            buffer.append(data, length);
            for (std::size_t end; (end = buffer.find("\n\n")) != std::string::npos;) {
                const std::string event = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                const std::size_t data_at = event.find("data: ");
                if (data_at == std::string::npos)
                    continue;
                const std::string png = DecodeBase64(event.substr(data_at + 6));
                const std::string path =
                    (folder.path() / ("got-" + std::to_string(++pictures_read) + ".png")).string();
                std::ofstream(path, std::ios::binary) << png;
                pictures::Image image;
                std::string error;
                EXPECT_TRUE(pictures::read_png_with_alpha(path, image, error)) << error;
                got.push_back(image);
            }
            return int(got.size()) < count;
        });
        return got;
    }
    TempFolder folder;
    std::atomic<int> pictures_read = 0;
    BrowserSource source;
    std::string host, prefix;
    int port = 0;
};

// On loopback the page is at the root: every picture it is sent is the one
// padtrail-host makes of the frame over nothing, and a page opened late gets
// the newest at once.
TEST_F(BrowserSourceTest, PushesThePicturesOfTheViewOverNothing) {
    Start();
    EXPECT_EQ(prefix, "/");
    EXPECT_TRUE(source.url().starts_with("http://127.0.0.1:")) << source.url();
    source.offer(Boxes(0), kRegion);
    source.offer(Boxes(0), kRegion);  // the same again: no picture of its own
    source.offer(Boxes(5), kRegion);
    std::vector<pictures::Image> first = Pictures(1);
    ASSERT_EQ(first.size(), 1u);
    const pictures::Image expected = pictures::rasterize(Boxes(5), kRegion, pictures::kTransparent);
    EXPECT_EQ(first[0].width, 64);
    EXPECT_TRUE(first[0].pixels == expected.pixels);
    EXPECT_EQ(first[0].at(0, 0), 0u);  // nothing behind the view
    EXPECT_EQ(source.pictures_made(), 1u);

    // Two pages at once each get every change.
    std::vector<pictures::Image> a, b;
    std::thread reader_a([&] { a = Pictures(2); });
    std::thread reader_b([&] { b = Pictures(2); });
    for (int i = 0; i < 500 && source.pages() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    source.offer(Boxes(9), kRegion);
    reader_a.join();
    reader_b.join();
    const pictures::Image moved = pictures::rasterize(Boxes(9), kRegion, pictures::kTransparent);
    for (const auto* page : {&a, &b}) {
        ASSERT_EQ(page->size(), 2u);
        EXPECT_TRUE((*page)[1].pixels == moved.pixels);
    }
}

// A page that stops reading holds nothing up: it is dropped once its
// stream has waited a while, and another page goes on getting pictures.
TEST_F(BrowserSourceTest, APageThatStopsReadingIsDroppedAndTheOthersGoOn) {
    Start();
    // Pictures that hardly compress, so the stalled page's buffers fill soon.
    const pictures::Crop region{0, 0, 400, 400};
    std::uint32_t seed = 1;
    auto noise = [&] {
        host::Frame frame;
        for (int y = 0; y < 400; y += 4)
            for (int x = 0; x < 400; x += 4) {
                seed = seed * 1664525u + 1013904223u;
                host::CanvasCall colour{host::CanvasCall::Op::SetColor};
                std::memcpy(colour.rgba, &seed, 4);
                frame.calls.push_back(colour);
                frame.calls.push_back({host::CanvasCall::Op::SetPosition, {}, {x, y}});
                frame.calls.push_back({host::CanvasCall::Op::FillBox, {}, {4, 4}});
            }
        return frame;
    };
    source.offer(noise(), region);
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::thread stalled([&] {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(60, 0);
        client.Get("/stream", [&](const char*, std::size_t) {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return release; });  // reads nothing more
            return false;
        });
    });
    for (int i = 0; i < 500 && source.pages() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int offered = 0;
    for (int i = 0; i < 3000 && source.pages() > 0; ++i, ++offered) {
        source.offer(noise(), region);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(source.pages(), 0) << "after " << offered << " pictures";
    // The others are served as ever, once the last picture begun is made.
    for (std::uint64_t made = 0; made != source.pictures_made();) {
        made = source.pictures_made();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::vector<pictures::Image> pictures;
    std::thread reader([&] { pictures = Pictures(2); });
    for (int i = 0; i < 500 && source.pages() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    source.offer(Boxes(3), kRegion);
    reader.join();
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].width, 400);
    EXPECT_EQ(pictures[1].width, 64);
    EXPECT_TRUE(pictures[1].pixels ==
                pictures::rasterize(Boxes(3), kRegion, pictures::kTransparent).pixels);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    stalled.join();
}

// It answers only what it expects: its own Host, no other site's page, GET
// of its page and its stream.
TEST_F(BrowserSourceTest, AnswersOnlyItsOwnPageAndStream) {
    Start();
    httplib::Client client("127.0.0.1", port);
    const std::string own_origin = "http://" + host;
    const struct {
        const char* method;
        std::string path;
        httplib::Headers headers;
        int status;
    } rows[] = {
        {"GET", "/", {}, 200},
        {"GET", "/", {{"Origin", own_origin}}, 200},
        {"GET", "/", {{"Host", "localhost:" + std::to_string(port)}}, 200},
        {"GET", "/", {{"Host", "rebound.example:" + std::to_string(port)}}, 403},
        {"GET", "/", {{"Host", "127.0.0.1:1"}}, 403},
        {"GET", "/", {{"Origin", "http://attacker.example"}}, 403},
        {"GET", "/stream", {{"Origin", "null"}}, 403},
        {"HEAD", "/", {}, 200},
        {"GET", "/index.html", {}, 404},
        {"GET", "/../etc/passwd", {}, 404},
        {"POST", "/", {}, 405},
        {"PUT", "/stream", {}, 405},
        {"DELETE", "/", {}, 405},
        // What a browser marks as another site's (or another port's) is
        // refused, but for opening the page itself as a window of its own.
        {"GET", "/", {{"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Dest", "iframe"}}, 403},
        {"GET", "/stream", {{"Sec-Fetch-Site", "cross-site"}}, 403},
        {"GET", "/stream", {{"Sec-Fetch-Site", "same-site"}, {"Sec-Fetch-Mode", "cors"}}, 403},
        {"GET",
         "/",
         {{"Sec-Fetch-Site", "cross-site"},
          {"Sec-Fetch-Mode", "navigate"},
          {"Sec-Fetch-Dest", "document"}},
         200},
        {"GET", "/", {{"Sec-Fetch-Site", "none"}}, 200},
        {"GET", "/", {{"Sec-Fetch-Site", "same-origin"}}, 200},
    };
    for (const auto& row : rows) {
        httplib::Request request;
        request.method = row.method;
        request.path = row.path;
        request.headers = row.headers;
        const httplib::Result result = client.send(request);
        ASSERT_TRUE(result) << row.method << " " << row.path;
        EXPECT_EQ(result->status, row.status) << row.method << " " << row.path;
        // Framed by no other page, whatever the answer.
        EXPECT_EQ(result->get_header_value("X-Frame-Options"), "DENY");
        EXPECT_NE(
            result->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"),
            std::string::npos);
        if (row.status == 200 && std::string(row.method) == "GET") {
            EXPECT_NE(result->body.find("new EventSource(\"stream\")"), std::string::npos);
            EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=utf-8");
            EXPECT_NE(result->get_header_value("Content-Security-Policy"), "");
        }
    }
}

// A refused request ends its connection: the body it carried, never read,
// is never answered as a request of its own.
TEST_F(BrowserSourceTest, ARefusedRequestsBodyIsNeverARequest) {
    Start();
    source.offer(Boxes(0), kRegion);  // a stream answered would have a picture to send
    const std::string hidden = "GET /stream HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
    for (const char* method : {"POST", "PUT"}) {
        const std::string sent = std::string(method) + " / HTTP/1.1\r\nHost: " + host +
                                 "\r\nOrigin: http://attacker.example\r\nContent-Length: " +
                                 std::to_string(hidden.size()) + "\r\n\r\n";
        std::string answer;
        ASSERT_TRUE(SendRaw(port, sent, answer, hidden)) << method;
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 403")) << answer;
        EXPECT_EQ(answer.find("text/event-stream"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << answer;  // one answer
    }
}

// On another address the URL carries a token, and a request without it
// finds nothing; any of the machine's names may be the Host.
TEST_F(BrowserSourceTest, AwayFromLoopbackEveryRequestNamesItsToken) {
    Start({"0.0.0.0", 0});
    ASSERT_EQ(prefix.size(), 34u) << prefix;  // "/" and 32 hexadecimal digits and "/"
    httplib::Client client("127.0.0.1", port);
    EXPECT_EQ(client.Get("/")->status, 404);
    EXPECT_EQ(client.Get("/stream")->status, 404);
    EXPECT_EQ(client.Get(prefix.substr(0, 33))->status, 404);
    EXPECT_EQ(client.Get(prefix, {{"Host", "padtrail.lan:" + std::to_string(port)}})->status, 200);
    EXPECT_EQ(client.Get(prefix, {{"Origin", "http://elsewhere.example"}})->status, 403);
    // Another start, another token.
    BrowserSource other;
    std::string error;
    ASSERT_TRUE(other.start({"0.0.0.0", 0}, error)) << error;
    const auto token = [](const std::string& url) { return url.substr(url.find('/', 7)); };
    EXPECT_NE(token(other.url()), token(source.url()));
}

TEST_F(BrowserSourceTest, APortInUseIsAClearErrorAtStart) {
    Start();
    BrowserSource second;
    std::string error;
    EXPECT_FALSE(second.start({"127.0.0.1", port}, error));
    EXPECT_EQ(error,
              "cannot listen on 127.0.0.1:" + std::to_string(port) + ": Address already in use");
}

TEST(ServeAddress, TheCommandLinesForms) {
    const struct {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } rows[] = {
        {"8080", true, "127.0.0.1", 8080},
        {"0", true, "127.0.0.1", 0},
        {"0.0.0.0:9000", true, "0.0.0.0", 9000},
        {"[::1]:65535", true, "::1", 65535},
        {"localhost:80", true, "localhost", 80},
        {"65536", false, "", 0},
        {"-1", false, "", 0},
        {"80x", false, "", 0},
        {"", false, "", 0},
        {":80", false, "", 0},
        {"::1:80", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {"1234567", false, "", 0},
    };
    for (const auto& row : rows) {
        ServeAddress address;
        EXPECT_EQ(padtrail_live::parse_serve_address(row.text, address), row.ok) << row.text;
        if (row.ok) {
            EXPECT_EQ(address.host, row.host) << row.text;
            EXPECT_EQ(address.port, row.port) << row.text;
        }
    }
    EXPECT_TRUE(padtrail_live::is_loopback("127.0.0.1"));
    EXPECT_TRUE(padtrail_live::is_loopback("::1"));
    EXPECT_FALSE(padtrail_live::is_loopback("0.0.0.0"));
    EXPECT_FALSE(padtrail_live::is_loopback("192.168.1.5"));
}

}  // namespace
