#include "browser_source.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include <fmt/format.h>

#include "printable.h"

namespace padtrail_live {

namespace {

// Pages at once: each holds one of the server's threads while it is open.
constexpr int kMostPages = 8;
// A page that reads nothing for this long is dropped: its stream waits for
// no one.
constexpr std::time_t kSlowestPageSeconds = 2;

// The page: the pictures as they come, at their own size, on nothing.
constexpr const char* kPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Padtrail</title>
<style>html,body{margin:0;padding:0;background:transparent;overflow:hidden}
img{display:block;image-rendering:pixelated}</style></head>
<body><img id="view" alt="">
<script>
const view = document.getElementById("view");
const stream = new EventSource("stream");
stream.onmessage = (event) => {
  const next = new Image();
  next.onload = () => { view.src = next.src; view.dataset.shown = event.lastEventId; };
  next.src = "data:image/png;base64," + event.data;
};
</script></body></html>
)";

std::string base64(const std::string& bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = std::uint8_t(bytes[i]) << 16 | std::uint8_t(bytes[i + 1]) << 8 |
                                std::uint8_t(bytes[i + 2]);
        out += {kDigits[v >> 18], kDigits[v >> 12 & 63], kDigits[v >> 6 & 63], kDigits[v & 63]};
    }
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = std::uint8_t(bytes[i]) << 16;
        out += {kDigits[v >> 18], kDigits[v >> 12 & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t v = std::uint8_t(bytes[i]) << 16 | std::uint8_t(bytes[i + 1]) << 8;
        out += {kDigits[v >> 18], kDigits[v >> 12 & 63], kDigits[v >> 6 & 63], '='};
    }
    return out;
}

bool same_calls(const std::vector<host::CanvasCall>& a, const std::vector<host::CanvasCall>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const host::CanvasCall& x, const host::CanvasCall& y) {
                          return x.op == y.op && std::memcmp(x.rgba, y.rgba, 4) == 0 &&
                                 x.a.X == y.a.X && x.a.Y == y.a.Y && x.b.X == y.b.X &&
                                 x.b.Y == y.b.Y && x.width == y.width;
                      });
}

bool same_crop(pictures::Crop a, pictures::Crop b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Why the last bind failed, in the words Linux uses for the common cases.
std::string listen_failure() {
#ifdef _WIN32
    switch (const int code = WSAGetLastError()) {
    case WSAEADDRINUSE:
        return "Address already in use";
    case WSAEADDRNOTAVAIL:
        return "Cannot assign requested address";
    case WSAEACCES:
        return "Permission denied";
    default:
        return fmt::format("Windows Sockets error {}", code);
    }
#else
    return errno ? std::strerror(errno) : "the address is not this machine's";
#endif
}

// 128 bits from the system's source of randomness, as 32 hexadecimal digits.
std::string random_token() {
    std::random_device device;
    std::string token;
    for (int i = 0; i < 4; ++i)
        token += fmt::format("{:08x}", static_cast<std::uint32_t>(device()));
    return token;
}

bool from_another_site(const std::string& site, const std::string& mode, const std::string& dest) {
    // What a browser says of a request: another site's page, or a page of
    // this machine's other ports (same-site), fetches or frames nothing here;
    // opening the page itself, as a link or a streaming program does, is
    // its own window's.
    if (site != "cross-site" && site != "same-site")
        return false;
    return mode != "navigate" || dest != "document";
}

}  // namespace

bool parse_serve_address(const std::string& text, ServeAddress& address) {
    std::string host = "127.0.0.1", port = text;
    const std::size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        else if (host.find(':') != std::string::npos)
            return false;  // an IPv6 address needs its brackets
        if (host.empty())
            return false;
    }
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int number = std::stoi(port);
    if (number > 65535)
        return false;
    address = {host, number};
    return true;
}

bool is_loopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.starts_with("127.");
}

BrowserSource::BrowserSource() : server_(std::make_unique<httplib::Server>()) {}

BrowserSource::~BrowserSource() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    offered_.notify_all();
    made_.notify_all();
    if (listening_.joinable()) {
        // A stop before the server runs would be lost, and it would run on.
        while (!server_->is_running() && !listen_returned_)
            std::this_thread::yield();
        server_->stop();
        listening_.join();
    }
    if (making_.joinable())
        making_.join();
}

bool BrowserSource::allowed(const std::string& host, const std::string& origin) const {
    // On loopback, a name that merely resolves to this address (DNS
    // rebinding) is another site. Elsewhere the token is what keeps others
    // out, and the machine has many names.
    if (loopback_ && host != served_host_ && host != "localhost:" + served_port_)
        return false;
    // A page of another site may not read this one's.
    return origin.empty() || origin == "http://" + host;
}

bool BrowserSource::start(const ServeAddress& address, std::string& error) {
    server_->new_task_queue = [] { return new httplib::ThreadPool(kMostPages + 2); };
    server_->set_write_timeout(kSlowestPageSeconds, 0);
    // A picture goes out as soon as it is written, not after the next one.
    server_->set_tcp_nodelay(true);
    server_->set_read_timeout(5, 0);
    // One request a connection: a refused request's body, never read, is
    // never taken for a request of its own, and no idle connection waits.
    server_->set_keep_alive_max_count(1);
    server_->set_payload_max_length(1024);  // no request carries a body worth reading
    // A port another program listens on is an error, never one to share:
    // cpp-httplib's own options would let a second server bind it too
    // (SO_REUSEPORT; on Windows, SO_REUSEADDR takes it over).
    server_->set_socket_options([](socket_t socket) {
        int yes = 1;
#ifdef _WIN32
        ::setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
                     sizeof yes);
#else
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
    });
    server_->set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            if (!allowed(request.get_header_value("Host"), request.get_header_value("Origin")) ||
                from_another_site(request.get_header_value("Sec-Fetch-Site"),
                                  request.get_header_value("Sec-Fetch-Mode"),
                                  request.get_header_value("Sec-Fetch-Dest"))) {
                response.status = 403;
                response.set_content("not this server's\n", "text/plain");
                return httplib::Server::HandlerResponse::Handled;
            }
            // A page is only read: nothing a request sends reaches the plugin.
            if (request.method != "GET" && request.method != "HEAD") {
                response.status = 405;
                response.set_header("Allow", "GET, HEAD");
                response.set_content("only GET\n", "text/plain");
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    server_->set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
        // No other page frames this one (and takes a page's place with it).
        response.set_header("X-Frame-Options", "DENY");
        if (!response.has_header("Content-Security-Policy"))
            response.set_header("Content-Security-Policy", "frame-ancestors 'none'");
        response.set_header("Cache-Control", "no-store");
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_header("Referrer-Policy", "no-referrer");
    });
    const bool bracketed = address.host.find(':') != std::string::npos;
    errno = 0;
#ifdef _WIN32
    WSASetLastError(0);
#endif
    const int port = address.port == 0
                         ? server_->bind_to_any_port(address.host)
                         : (server_->bind_to_port(address.host, address.port) ? address.port : -1);
    const std::string shown = bracketed ? "[" + address.host + "]" : address.host;
    if (port < 0) {
        error = fmt::format("cannot listen on {}:{}: {}", messages::printable(shown), address.port,
                            listen_failure());
        return false;
    }
    served_host_ = fmt::format("{}:{}", shown, port);
    served_port_ = std::to_string(port);
    loopback_ = is_loopback(address.host);
    prefix_ = loopback_ ? "/" : "/" + random_token() + "/";
    url_ = "http://" + served_host_ + prefix_;

    server_->Get(prefix_, [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Security-Policy",
                            "default-src 'none'; img-src data:; style-src 'unsafe-inline'; "
                            "script-src 'unsafe-inline'; connect-src 'self'; "
                            "frame-ancestors 'none'");
        response.set_content(kPage, "text/html; charset=utf-8");
    });
    server_->Get(prefix_ + "stream", [this](const httplib::Request&, httplib::Response& response) {
        auto newest = std::make_shared<std::uint64_t>(0);
        {
            std::lock_guard lock(mutex_);
            if (pages_ >= kMostPages) {
                response.status = 503;
                response.set_content("too many pages at once\n", "text/plain");
                return;
            }
            ++pages_;
            // Its first picture is of the newest frame at the least, not one
            // made while no page was open.
            *newest = offered_number_;
        }
        offered_.notify_all();  // a page to make pictures for
        auto sent = std::make_shared<std::uint64_t>(0);
        response.set_chunked_content_provider(
            "text/event-stream",
            [this, sent, newest](std::size_t, httplib::DataSink& sink) {
                std::shared_ptr<const Picture> picture;
                {
                    std::unique_lock lock(mutex_);
                    const auto ready = [&] {
                        return picture_ && picture_->number != *sent && picture_->number >= *newest;
                    };
                    made_.wait_for(lock, std::chrono::seconds(1),
                                   [&] { return stopping_ || ready(); });
                    if (stopping_) {
                        sink.done();
                        return true;
                    }
                    if (ready())
                        picture = picture_;
                }
                // A comment now and then finds a page that has gone.
                const std::string& event = picture ? picture->event : std::string(": \n\n");
                if (!sink.write(event.data(), event.size()))
                    return false;
                if (picture)
                    *sent = picture->number;
                return true;
            },
            [this](bool) {
                std::lock_guard lock(mutex_);
                --pages_;
            });
    });
    making_ = std::thread([this] { make_pictures(); });
    listening_ = std::thread([this] {
        server_->listen_after_bind();
        listen_returned_ = true;
    });
    return true;
}

void BrowserSource::offer(const host::Frame& frame, pictures::Crop crop) {
    {
        std::lock_guard lock(mutex_);
        if (offered_number_ > 0 && same_crop(crop, crop_) && same_calls(frame.calls, frame_.calls))
            return;
        frame_.calls.assign(frame.calls.begin(), frame.calls.end());
        crop_ = crop;
        ++offered_number_;
    }
    offered_.notify_all();
}

std::uint64_t BrowserSource::pictures_made() const {
    std::lock_guard lock(mutex_);
    return made_count_;
}

int BrowserSource::pages() const {
    std::lock_guard lock(mutex_);
    return pages_;
}

void BrowserSource::make_pictures() {
    host::Frame frame;
    for (;;) {
        pictures::Crop crop;
        std::uint64_t number = 0;
        {
            std::unique_lock lock(mutex_);
            offered_.wait(lock, [&] {
                return stopping_ || (pages_ > 0 && offered_number_ != pictured_number_);
            });
            if (stopping_)
                return;
            frame.calls.assign(frame_.calls.begin(), frame_.calls.end());
            crop = crop_;
            number = offered_number_;
        }
        const pictures::Image image = pictures::rasterize(frame, crop, pictures::kTransparent);
        std::string png, error;
        auto picture = std::make_shared<Picture>();
        picture->number = number;
        if (pictures::encode_png(image, png, error))
            picture->event = fmt::format("id: {}\ndata: {}\n\n", number, base64(png));
        {
            std::lock_guard lock(mutex_);
            pictured_number_ = number;
            if (!picture->event.empty()) {
                picture_ = std::move(picture);
                ++made_count_;
            }
        }
        made_.notify_all();
    }
}

}  // namespace padtrail_live
