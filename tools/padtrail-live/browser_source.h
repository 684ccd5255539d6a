#pragma once
// The browser source: a page that shows the plugin's view over transparency,
// every picture it changes to, for a capture program's browser source (or any
// browser). The pictures are the ones padtrail-host makes (pictures::rasterize
// over pictures::kTransparent), pushed to each page as server-sent events.
//
// It listens on 127.0.0.1 unless told another address, answers only requests
// whose Host is the address it serves and that no other site's page makes
// (Origin), serves its page and its stream and nothing else, and changes
// nothing: the plugin never hears of it. On an address other than loopback,
// its URL carries a random token that every request must name (and then any
// of the machine's names may be the Host).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "canvas_recorder.h"
#include "raster.h"

namespace httplib {
class Server;
}

namespace padtrail_live {

// "[ADDRESS:]PORT" as --serve takes it.
struct ServeAddress {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free one
};
// False for anything but a port from 0 to 65535, after an address and a
// colon or alone; an IPv6 address is written in brackets.
bool parse_serve_address(const std::string& text, ServeAddress& address);
// Whether connections to `host` can come only from this machine.
bool is_loopback(const std::string& host);

class BrowserSource {
  public:
    BrowserSource();
    ~BrowserSource();
    BrowserSource(const BrowserSource&) = delete;
    BrowserSource& operator=(const BrowserSource&) = delete;

    // Listens and starts answering. False with `error` set when the address
    // cannot be listened on (a port in use, an address not this machine's).
    bool start(const ServeAddress& address, std::string& error);
    // The page's address, its token included.
    const std::string& url() const { return url_; }

    // The plugin's newest frame and the region of the screen the page shows.
    // Cheap when nothing changed; the picture is made on a thread of its own,
    // only while a page is open.
    void offer(const host::Frame& frame, pictures::Crop crop);

    // For tests and the benchmark: the pictures made so far, and the pages
    // reading the stream.
    std::uint64_t pictures_made() const;
    int pages() const;

  private:
    struct Picture {
        std::uint64_t number = 0;
        std::string event;  // "data: BASE64\n\n"
    };
    void make_pictures();
    bool allowed(const std::string& host, const std::string& origin) const;

    std::unique_ptr<httplib::Server> server_;
    std::thread listening_;
    std::atomic<bool> listen_returned_ = false;
    std::thread making_;
    std::string served_host_;  // "ADDRESS:PORT", as a browser's Host header names it
    std::string served_port_;
    bool loopback_ = true;
    std::string prefix_;  // "/" or "/TOKEN/"
    std::string url_;

    mutable std::mutex mutex_;
    std::condition_variable offered_;  // a frame to picture, or the end
    std::condition_variable made_;     // a new picture, or the end
    bool stopping_ = false;
    int pages_ = 0;
    host::Frame frame_;  // the newest offered
    pictures::Crop crop_;
    std::uint64_t offered_number_ = 0;
    std::uint64_t pictured_number_ = 0;
    std::shared_ptr<const Picture> picture_;
    std::uint64_t made_count_ = 0;
};

}  // namespace padtrail_live
