// Drawing the view, checked call by call on the recorded canvas, as a canvas
// trace, and as a picture.
#include <climits>
#include <cfloat>
#include <cmath>  // NAN
#include <functional>
#include <fstream>
#include <map>
#include <random>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>  // ImRect
#include <nlohmann/json.hpp>

#include "animation.h"
#include "drawlist_sink.h"
#include "raster.h"
#include "plugin_fixture.h"

namespace {

using Op = host::CanvasCall::Op;

std::string Describe(const host::CanvasCall& c) {
    switch (c.op) {
    case Op::SetColor:
        return fmt::format("color {} {} {} {}", c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]);
    case Op::SetPosition:
        return fmt::format("pos {} {}", c.a.X, c.a.Y);
    case Op::DrawBox:
        return fmt::format("box {} {}", c.a.X, c.a.Y);
    case Op::FillBox:
        return fmt::format("fill {} {}", c.a.X, c.a.Y);
    case Op::DrawLine:
        return fmt::format("line {} {} {} {}", c.a.X, c.a.Y, c.b.X, c.b.Y);
    case Op::DrawThickLine:
        return fmt::format("line {} {} {} {} {}", c.a.X, c.a.Y, c.b.X, c.b.Y, c.width);
    }
    return "";
}

std::vector<std::string> Describe(const host::Frame& frame) {
    std::vector<std::string> calls;
    for (const auto& call : frame.calls)
        calls.push_back(Describe(call));
    return calls;
}

const std::vector<std::string> kBoxAndGrid = {"color 193 189 189 204", "pos 110 110", "box 180 180",
                                              "line 110 200 290 200", "line 200 110 200 290"};

class Renderer : public PluginTest {
  protected:
    Padtrail& Ready() {
        EnterTraining();
        return LoadAndSettle();
    }
    std::vector<std::string> Draw() { return Describe(host->game.frame()); }
    // The calls after the box and grid.
    std::vector<std::string> Chains() {
        auto calls = Draw();
        EXPECT_GE(calls.size(), kBoxAndGrid.size());
        return {calls.begin() + std::min(calls.size(), kBoxAndGrid.size()), calls.end()};
    }
    // Fills the whole history with one stick position.
    void Hold(float steer, float pitch, int samples = 22) {
        for (int i = 0; i < samples; ++i)
            Tick(steer, pitch, false);
    }
};

TEST_F(Renderer, WorkedExamplePlacesIconsAndLinePoints) {
    Ready();
    Hold(0, 0);
    Tick(0.5f, -1, false);
    const auto chain = Chains();
    ASSERT_GE(chain.size(), 6u);
    EXPECT_EQ(chain[0], "color 255 255 255 255");
    EXPECT_EQ(chain[1], "pos 240 105");
    EXPECT_EQ(chain[2], "fill 10 10");
    EXPECT_EQ(chain[3], "color 255 255 255 244");
    EXPECT_EQ(chain[4], "pos 195 195");
    EXPECT_EQ(chain[5], "fill 10 10");
    EXPECT_EQ(chain[6], "line 200 195 245 105 10.8");  // from the older icon, raised by 5
    // The 20 older records stack on the centre: icons, no lines.
    EXPECT_EQ(std::count_if(chain.begin(), chain.end(),
                            [](const std::string& c) { return c.starts_with("line"); }),
              1);

    Tick(-0.333f, 0, false);
    EXPECT_EQ(Chains()[1], "pos 166 195");  // trunc(-29.97) is -29
}

TEST_F(Renderer, LerpColorGradients) {
    const PackedColor red = 0xFF0000FF, blue = 0x0000FFFF;
    const PackedColor expected[] = {0xFF0000FF, 0xBF003FFF, 0x7F007FFF, 0x3F00BFFF};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(LerpColor(red, blue, i, 4), expected[i]) << i;
    const struct {
        int index;
        unsigned alpha;
    } alphas[] = {{0, 255}, {1, 244}, {11, 136}, {21, 27}, {-5, 255}, {22, 17}, {99, 17}};
    for (const auto& row : alphas)
        EXPECT_EQ(LerpColor(0xFFFFFFFF, 0xFFFFFF11, row.index, 22) & 0xFF, row.alpha) << row.index;
    EXPECT_EQ(LerpColor(red, blue, 0, 0), red);  // no samples: no division by zero

    // Single precision, the product before the sum, truncation: double
    // precision, start*(1-t) + end*t or a fused multiply-add all give 24 here.
    EXPECT_EQ(LerpColor(0x55000000, 0x00000000, 12, 17) >> 24, 25u);
}

TEST_F(Renderer, OverlapTestIsStrict) {
    Ready();
    Hold(0, 0);
    const float tenPixels = 0.1112f;  // trunc(90 * 0.1112) = 10, one icon edge
    const struct {
        float steer, pitch;
        bool line;
    } rows[] = {{tenPixels, 0, true}, {0, tenPixels, true}, {0.1f, 0.1f, false}, {0, 0, false}};
    for (const auto& row : rows) {
        Hold(0, 0);
        Tick(row.steer, row.pitch, false);
        const auto chain = Chains();
        EXPECT_EQ(chain.size() > 6 && chain[6].starts_with("line"), row.line)
            << row.steer << " " << row.pitch;
    }
}

TEST_F(Renderer, LinePointRisesByTheTruncatedHalfWidth) {
    Ready();
    // Half of 11.4 is 5.7: truncated 5, where rounding would give 6.
    Console("pdt_size 190");
    Hold(0, 0);
    Tick(0.5f, -1, false);
    const auto chain = Chains();
    ASSERT_GE(chain.size(), 7u);
    EXPECT_EQ(chain[1], "pos 241 99");                 // icon 12: 200 + 47 - 6, 200 - 95 - 6
    EXPECT_EQ(chain[6], "line 200 195 247 100 11.4");  // centre raised by 5, not 6
}

TEST_F(Renderer, GridOnlyWhenShown) {
    Ready();
    Console("pdt_show_grid 0");
    Hold(0, 0);
    const auto calls = Draw();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
              std::vector<std::string>(kBoxAndGrid.begin(), kBoxAndGrid.begin() + 3));
    EXPECT_EQ(calls[3], "color 255 255 255 255");  // the trail follows the box at once
}

TEST_F(Renderer, JumpIconStandsOnTheNewestPreJumpRecord) {
    Ready();
    for (int k = 0; k < 22; ++k)
        Tick(0.05f * static_cast<float>(k), 0, false);
    Tick(0.5f, -1, true);  // history: samples 1 to 21, then the jump
    EXPECT_EQ(Chains().back(), "fill 16 16");
    EXPECT_EQ(*(Chains().end() - 2), "pos 237 102");  // on the jump sample
    // Raised during the freeze: zero records end the chain, the icon goes to the centre.
    Console("pdt_history_length 0.3");
    EXPECT_EQ(*(Chains().end() - 2), "pos 192 192");
    // Lowered: the newest record left is sample 12, at 90 * 0.6 = 54 pixels right.
    Console("pdt_history_length 0.1");
    EXPECT_EQ(*(Chains().end() - 2), "pos 246 192");
}

TEST_F(Renderer, EachChainIsColouredOverItsOwnLength) {
    Ready();
    Tick(0.5f, -1, true);
    Tick(-0.5f, 1, false);  // the post-jump chain: the jump and one more sample
    const auto chain = Chains();
    // Newest first: post start, then half way to post end (255, 134, 0, 255).
    const std::vector<std::string> post(chain.end() - 10, chain.end() - 3);
    EXPECT_EQ(post, (std::vector<std::string>{"color 252 252 252 255", "pos 150 285", "fill 10 10",
                                              "color 253 193 126 255", "pos 240 105", "fill 10 10",
                                              "line 245 105 155 285 10.8"}));
}

TEST_F(Renderer, OddViewSize) {
    Ready();
    Console("pdt_size 181");
    const auto calls = Draw();
    EXPECT_EQ(calls[1], "pos 110 110");
    EXPECT_EQ(calls[2], "box 181 181");
    EXPECT_EQ(calls[3], "line 110 200 290 200");
    EXPECT_EQ(calls[4], "line 200 110 200 290");
}

TEST_F(Renderer, WhatFollowsTheBoxAndGrid) {
    const struct {
        const char* name;
        bool frozen, pause, showCurrent;
        int icons;  // FillBox calls after box and grid
    } rows[] = {
        {"live", false, true, true, 22},
        {"live, current position hidden", false, true, false, 0},
        {"frozen", true, true, true, 22 + 1 + 1},  // pre chain, one post sample, jump icon
        {"frozen, current position hidden", true, true, false, 24},
        {"frozen, pause switched off", true, false, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Restart();
        std::filesystem::remove(CfgPath());
        Ready();
        if (row.frozen)
            Tick(0.5f, 0.5f, true);
        if (!row.pause)
            Console("pdt_pause_on_jump 0");
        if (!row.showCurrent)
            Console("pdt_show_current_pos 0");
        const auto calls = Draw();
        ASSERT_GE(calls.size(), 5u);
        EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5), kBoxAndGrid);
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& c) { return c.starts_with("fill"); }),
                  row.icons);
    }
}

TEST_F(Renderer, FrozenViewDrawsChainsThenTheJumpIcon) {
    Ready();
    Tick(0.5f, -1, true);
    const auto chain = Chains();
    // Pre-jump chain: newest first in the pre start colour, then the one
    // post-jump sample in the post start colour and no line, then the jump icon
    // centred on the jump sample's icon.
    EXPECT_EQ(chain[0], "color 0 255 195 255");
    EXPECT_EQ(chain[1], "pos 240 105");
    const std::vector<std::string> tail(chain.end() - 6, chain.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"color 252 252 252 255", "pos 240 105", "fill 10 10",
                                        "color 255 255 255 255", "pos 237 102", "fill 16 16"}));
}

TEST_F(Renderer, InactiveViewDrawsNothing) {
    Ready();
    Console("pdt_enable 0");
    EXPECT_TRUE(Draw().empty());
    Console("pdt_enable 1");
    host->game.mode = host::GameMode::menu;
    EXPECT_TRUE(Draw().empty());
}

TEST_F(Renderer, ExtremeStickValuesStayDefined) {
    Ready();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float steer, pitch;
        const char* position;
    } rows[] = {
        {nan, 0, "pos 195 195"},                    // NaN counts as the centre
        {inf, -inf, "pos 2147483647 -2147483453"},  // saturated, then offset
        {1e30f, 0, "pos 2147483647 195"},
        {2, 0, "pos 375 195"},  // beyond the box: drawn there
    };
    for (const auto& row : rows) {
        Tick(row.steer, row.pitch, false);
        EXPECT_EQ(Chains()[1], row.position) << row.steer;
    }
}

TEST_F(Renderer, TraceLinesAreJsonOfEveryCall) {
    Ready();
    Tick(0.5f, -1, false);
    host->game.frame();
    const host::Frame frame = host->game.frame();
    const std::string trace = host::trace_lines(frame);
    std::istringstream lines(trace);
    std::string line;
    std::vector<std::string> raw;
    while (std::getline(lines, line)) {
        EXPECT_EQ(nlohmann::json::parse(line).at("frame"), 1);
        raw.push_back(line);
    }
    ASSERT_EQ(raw.size(), frame.calls.size());
    EXPECT_EQ(raw[0], R"({"frame":1,"op":"SetColor","rgba":[193,189,189,204]})");
    EXPECT_EQ(raw[1], R"({"frame":1,"op":"SetPosition","pos":[110,110]})");
    EXPECT_EQ(raw[2], R"({"frame":1,"op":"DrawBox","size":[180,180]})");
    EXPECT_EQ(raw[3], R"({"frame":1,"op":"DrawLine","from":[110,200],"to":[290,200]})");
    EXPECT_NE(
        trace.find(R"({"frame":1,"op":"DrawLine","from":[200,195],"to":[245,105],"width":10.8})"),
        std::string::npos);
    EXPECT_NE(trace.find(R"({"frame":1,"op":"FillBox","size":[10,10]})"), std::string::npos);
    // Each figure in its place: a box's width before its height, a line's
    // ends x then y, and a width JSON cannot hold as null.
    using Op = host::CanvasCall::Op;
    const host::Frame made{7,
                           {{Op::DrawBox, {}, {4, 9}},
                            {Op::FillBox, {}, {3, 7}},
                            {Op::DrawLine, {}, {1, 2}, {3, 4}},
                            {Op::DrawThickLine, {}, {5, 6}, {7, 8}, NAN}}};
    EXPECT_EQ(host::trace_lines(made), R"({"frame":7,"op":"DrawBox","size":[4,9]})"
                                       "\n"
                                       R"({"frame":7,"op":"FillBox","size":[3,7]})"
                                       "\n"
                                       R"({"frame":7,"op":"DrawLine","from":[1,2],"to":[3,4]})"
                                       "\n"
                                       R"({"frame":7,"op":"DrawLine","from":[5,6],"to":[7,8],)"
                                       R"("width":null})"
                                       "\n");
}

TEST_F(Renderer, PictureShowsIconsOverTheBackground) {
    Ready();
    Tick(0.5f, 0.5f, false);  // newest icon at 240..249, white
    const pictures::Image image =
        pictures::rasterize(host->game.frame(), pictures::Crop{0, 0, 400, 400});
    EXPECT_EQ(image.at(244, 244), 0xFFFFFFFFu);
    EXPECT_EQ(image.at(241, 248), 0xFFFFFFFFu);
    EXPECT_EQ(image.at(10, 10), pictures::kBackground);
    EXPECT_EQ(image.at(300, 300), pictures::kBackground);
    // The outline: (193, 189, 189) at alpha 204 over the background.
    const std::uint32_t edge = image.at(110, 150);
    const auto near = [](unsigned value, double expected) {
        return std::abs(static_cast<double>(value) - expected) <= 1.0;
    };
    const double a = 204.0 / 255.0;
    EXPECT_TRUE(
        near((edge >> 16) & 0xFF, 193 * a + ((pictures::kBackground >> 16) & 0xFF) * (1 - a)));
    EXPECT_TRUE(near(edge & 0xFF, 189 * a + (pictures::kBackground & 0xFF) * (1 - a)));
    EXPECT_EQ(image.at(111, 150), pictures::kBackground);  // a one-pixel outline

    // Two samples far apart: the line between them covers the gap between
    // their icons (150..159 and 240..249, on rows 240..249).
    Hold(-0.5f, 0.5f);
    Tick(0.5f, 0.5f, false);
    const pictures::Image line =
        pictures::rasterize(host->game.frame(), pictures::Crop{0, 0, 400, 400});
    for (const int x : {170, 185, 215, 230})
        for (const int y : {240, 244})
            EXPECT_NE(line.at(x, y), pictures::kBackground) << x << "," << y;
    EXPECT_EQ(line.at(170, 262), pictures::kBackground);

    // Written and read back whole, under a name outside any code page
    // (Windows takes it wide); a file that is not there is named.
    TempFolder folder;
    const std::filesystem::path file = folder.path() / u8"främe.png";
    std::string error;
    ASSERT_TRUE(pictures::write_png(image, file, error)) << error;
    EXPECT_EQ(ReadBytes(file).substr(1, 3), "PNG");
    pictures::Image back;
    ASSERT_TRUE(pictures::read_png(file, back, error)) << error;
    EXPECT_EQ(back.width, image.width);
    EXPECT_EQ(back.height, image.height);
    EXPECT_TRUE(back.pixels == image.pixels);
    // Cut short, a file is refused; its reader never reads past its end.
    std::ofstream(folder.path() / "cut.png", std::ios::binary) << ReadBytes(file).substr(0, 200);
    EXPECT_FALSE(pictures::read_png(folder.path() / "cut.png", back, error));
    EXPECT_FALSE(pictures::read_png(folder.path() / "none.png", back, error));
    EXPECT_NE(error.find("none.png: cannot read the file"), std::string::npos) << error;
    EXPECT_FALSE(pictures::write_png(image, folder.path() / "no" / "frame.png", error));
    EXPECT_NE(error.find("frame.png: cannot write the file"), std::string::npos) << error;
#ifndef _WIN32
    // A full disk shows only when the last bytes are flushed: a small
    // picture's bytes all wait in the stream's buffer until then.
    EXPECT_FALSE(pictures::write_png(pictures::rasterize(host::Frame{}, pictures::Crop{0, 0, 1, 1}),
                                     "/dev/full", error));
#endif
}

// A straight line between the ends of int's range, in the live window's sink:
// its length is counted, not overflowed.
TEST(ThinLine, AsLongAsIntReachesInTheLiveSink) {
    ImGuiContext* context = ImGui::CreateContext();
    {
        ImDrawList list(ImGui::GetDrawListSharedData());
        list._ResetForNewFrame();
        pictures::DrawListSink(list).thin_line({INT_MIN, 5}, {INT_MAX, 5}, {255, 255, 255, 255});
        ASSERT_EQ(list.VtxBuffer.Size, 4);
        EXPECT_GT(list.VtxBuffer[2].pos.x - list.VtxBuffer[0].pos.x, 4e9f);
        EXPECT_EQ(list.VtxBuffer[2].pos.y - list.VtxBuffer[0].pos.y, 1.0f);
    }
    ImGui::DestroyContext(context);
}

// In the live window's sink, each shape where it is drawn, its sides and ends
// each their own: a box wider than high, straight lines either way and
// either way round, a slanted line, and a wide line up the screen (its round
// ends and its length, as much area as it covers).
TEST(DrawListSink, EachShapeWhereItIsDrawn) {
    ImGuiContext* context = ImGui::CreateContext();
    const pictures::Rgba white{255, 255, 255, 255};
    auto drawn = [](const std::function<void(pictures::DrawListSink&)>& draw) {
        ImDrawList list(ImGui::GetDrawListSharedData());
        list._ResetForNewFrame();
        list.Flags = ImDrawListFlags_None;  // the shape's own points, no fringe
        pictures::DrawListSink sink(list);
        draw(sink);
        ImRect box(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
        for (const ImDrawVert& v : list.VtxBuffer)
            box.Add(v.pos);
        double area = 0;  // of the one convex shape a wide line is
        for (int i = 0; i < list.VtxBuffer.Size; ++i) {
            const ImVec2 p = list.VtxBuffer[i].pos;
            const ImVec2 q = list.VtxBuffer[(i + 1) % list.VtxBuffer.Size].pos;
            area += (double(p.x) * q.y - double(q.x) * p.y) / 2;
        }
        return std::pair{box, std::abs(area)};
    };
    const struct {
        const char* what;
        bool line;  // a thin line from `a` to `b`, else a box at `a` of size `b`
        Vector2 a, b;
        ImRect box;
    } kShapes[] = {
        {"a box", false, {10, 20}, {3, 5}, {{10, 20}, {13, 25}}},
        {"down", true, {12, 3}, {12, 9}, {{12, 3}, {13, 10}}},
        {"up", true, {12, 9}, {12, 3}, {{12, 3}, {13, 10}}},
        {"across", true, {9, 7}, {2, 7}, {{2, 7}, {10, 8}}},
        {"slanted", true, {10, 40}, {70, 20}, {{10.5f, 20.5f}, {70.5f, 40.5f}}},
    };
    for (const auto& shape : kShapes) {
        const ImRect box = drawn([&](pictures::DrawListSink& sink) {
                               shape.line ? sink.thin_line(shape.a, shape.b, white)
                                          : sink.fill(shape.a, shape.b, white);
                           }).first;
        // A slanted line is as thick as a pixel, across its ends.
        const float slack = shape.what == std::string("slanted") ? 1.0f : 0.0f;
        EXPECT_NEAR(box.Min.x, shape.box.Min.x, slack) << shape.what;
        EXPECT_NEAR(box.Min.y, shape.box.Min.y, slack) << shape.what;
        EXPECT_NEAR(box.Max.x, shape.box.Max.x, slack) << shape.what;
        EXPECT_NEAR(box.Max.y, shape.box.Max.y, slack) << shape.what;
    }
    // 4 wide, down from (5, 1) to (5, 5) and from there to (5, 9), and across
    // from (1, 5) to (5, 5): a 4 by 4 body and two half discs.
    for (const auto& [from, to] :
         {std::pair<Vector2, Vector2>{{5, 1}, {5, 5}}, std::pair<Vector2, Vector2>{{5, 5}, {5, 9}},
          std::pair<Vector2, Vector2>{{1, 5}, {5, 5}}}) {
        const auto [box, area] = drawn([&](auto& s) { s.wide_line(from, to, 4, white); });
        // The ends' arcs in a few segments: between their triangles and discs.
        EXPECT_GT(area, 16 + 2 * 4 - 0.5) << from.X << "," << from.Y;
        EXPECT_LT(area, 16 + 3.1416 * 4 + 0.5) << from.X << "," << from.Y;
        EXPECT_NEAR(box.GetWidth() * box.GetHeight(), 4 * 8, 0.5) << from.X << "," << from.Y;
    }
    ImGui::DestroyContext(context);
}

// A translucent outline lays its colour once on every border pixel and on no
// other, in the pictures (cairo) and in the live window (Dear ImGui's draw
// list), at every small size where its strips could overlap; an empty box
// draws nothing.
TEST(Outline, EveryBorderPixelOnceInBothSinks) {
    const std::uint8_t rgba[4] = {255, 0, 0, 128};
    ImGuiContext* context = ImGui::CreateContext();
    for (int w = 0; w <= 4; ++w) {
        for (int h = 0; h <= 4; ++h) {
            SCOPED_TRACE(fmt::format("{}x{}", w, h));
            auto border = [&](int x, int y) {
                return x >= 10 && x < 10 + w && y >= 20 && y < 20 + h &&
                       (x == 10 || y == 20 || x == 9 + w || y == 19 + h);
            };

            ImDrawList list(ImGui::GetDrawListSharedData());
            list._ResetForNewFrame();
            pictures::DrawListSink(list).outline({10, 20}, {w, h}, {255, 0, 0, 128});
            std::map<std::pair<int, int>, int> laid;
            for (int v = 0; v + 3 < list.VtxBuffer.Size; v += 4) {
                const ImVec2 a = list.VtxBuffer[v].pos, c = list.VtxBuffer[v + 2].pos;
                for (int y = int(a.y); y < int(c.y); ++y)
                    for (int x = int(a.x); x < int(c.x); ++x)
                        ++laid[{x, y}];
            }
            for (const auto& [pixel, times] : laid)
                EXPECT_TRUE(border(pixel.first, pixel.second) && times == 1)
                    << pixel.first << "," << pixel.second << " laid " << times << " times";
            int borderPixels = 0;
            for (int y = 20; y < 20 + h; ++y)
                for (int x = 10; x < 10 + w; ++x)
                    borderPixels += border(x, y);
            EXPECT_EQ(laid.size(), static_cast<std::size_t>(borderPixels));

            host::Frame frame;
            host::CanvasCall colour{host::CanvasCall::Op::SetColor};
            std::copy(std::begin(rgba), std::end(rgba), colour.rgba);
            frame.calls = {colour,
                           {host::CanvasCall::Op::SetPosition, {}, {10, 20}},
                           {host::CanvasCall::Op::DrawBox, {}, {w, h}}};
            const pictures::Image image = pictures::rasterize(frame, pictures::Crop{0, 0, 20, 30});
            const std::uint32_t once =
                pictures::rasterize(host::Frame{0,
                                                {colour,
                                                 {host::CanvasCall::Op::SetPosition, {}, {0, 0}},
                                                 {host::CanvasCall::Op::FillBox, {}, {1, 1}}}},
                                    pictures::Crop{0, 0, 1, 1})
                    .at(0, 0);
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 20; ++x)
                    EXPECT_EQ(image.at(x, y), border(x, y) ? once : pictures::kBackground)
                        << x << "," << y;
        }
    }
    ImGui::DestroyContext(context);
    // Nor does a filled box with a negative side, whichever side it is.
    for (const Vector2 size : {Vector2{-3, 5}, Vector2{5, -3}}) {
        const host::Frame frame{0,
                                {{host::CanvasCall::Op::SetColor, {255, 0, 0, 255}},
                                 {host::CanvasCall::Op::SetPosition, {}, {10, 10}},
                                 {host::CanvasCall::Op::FillBox, {}, size}}};
        const pictures::Image image = pictures::rasterize(frame, pictures::Crop{0, 0, 20, 20});
        EXPECT_EQ(std::count(image.pixels.begin(), image.pixels.end(), pictures::kBackground), 400)
            << size.X << "x" << size.Y;
    }
}

// An animation's limits: a frame 1 to 16383 pixels on a side, shown from
// 0 to kLongestAnimationMs; the bytes held in memory are overwritten only
// where they were written.
TEST(Animation, FramesOutsideItsLimitsAreRefused) {
    const std::string kSize = "an animation frame must be 1 to 16383 pixels on a side";
    const std::string kLong = "the session is too long to animate";
    const struct {
        int width, height;
        long long start_ms;
        std::string error;
    } kFrames[] = {
        {1, 1, 0, ""},
        {16383, 1, 0, ""},
        {1, 16383, 0, ""},
        {0, 1, 0, kSize},
        {1, 0, 0, kSize},
        {16384, 1, 0, kSize},
        {1, 16384, 0, kSize},
        {1, 1, -1, kLong},
        {1, 1, pictures::kLongestAnimationMs, ""},
        {1, 1, pictures::kLongestAnimationMs + 1, kLong},
    };
    for (const auto& frame : kFrames) {
        pictures::Image image{frame.width, frame.height, {}};
        image.pixels.assign(static_cast<std::size_t>(frame.width) * frame.height, 0xFF000000);
        pictures::AnimationBytes bytes;
        pictures::AnimationWriter writer(bytes);
        std::string error;
        EXPECT_EQ(writer.add(image, frame.start_ms, error), frame.error.empty())
            << frame.width << "x" << frame.height << " at " << frame.start_ms;
        EXPECT_EQ(error, frame.error);
        if (frame.error.empty() && frame.start_ms == 0) {  // and the encoder takes it
            EXPECT_TRUE(writer.finish(100, error)) << frame.width << "x" << frame.height << error;
        }
    }

    // Its end: only after a frame, and at most the longest animation.
    {
        pictures::AnimationBytes bytes;
        pictures::AnimationWriter writer(bytes);
        std::string error;
        EXPECT_FALSE(writer.finish(100, error));
        EXPECT_EQ(error, "the animation has no frames");
        ASSERT_TRUE(writer.add(pictures::Image{1, 1, {0xFF000000}}, 0, error)) << error;
        EXPECT_FALSE(writer.finish(pictures::kLongestAnimationMs + 1, error));
        EXPECT_EQ(error, kLong);
        error.clear();
        EXPECT_TRUE(writer.finish(pictures::kLongestAnimationMs, error)) << error;
    }

    // Its size, in a 32-bit field: up to the largest even one (RIFF sizes are).
    const struct {
        std::uint64_t file_bytes;
        std::uint32_t riff;  // 1: none, the field's first value kept
        std::string error;
    } kSizes[] = {
        {8, 0, ""},
        {1'000'008, 1'000'000, ""},
        {8 + 0xFFFFFFFEull, 0xFFFFFFFEu, ""},
        {8 + 0xFFFFFFFFull, 1, "the animation is larger than 4 GiB"},
    };
    for (const auto& size : kSizes) {
        std::uint32_t riff = 1;
        std::string error;
        EXPECT_EQ(pictures::riff_size(size.file_bytes, riff, error), size.error.empty())
            << size.file_bytes;
        EXPECT_EQ(riff, size.riff);
        EXPECT_EQ(error, size.error);
    }

    pictures::AnimationBytes held;
    held.write("abcdef");
    EXPECT_TRUE(held.overwrite(2, "XY"));
    EXPECT_TRUE(held.overwrite(4, "ef"));
    EXPECT_TRUE(held.overwrite(6, ""));
    EXPECT_EQ(held.bytes(), "abXYef");
    EXPECT_FALSE(held.overwrite(5, "XY"));
    EXPECT_FALSE(held.overwrite(7, ""));
    EXPECT_EQ(held.bytes(), "abXYef");
}

// Pictures as rows of K (black) and W (white), rows split by '/'.
pictures::Image Picture(const std::string& rows) {
    pictures::Image image{
        int(rows.find('/') == std::string::npos ? rows.size() : rows.find('/')), 0, {}};
    for (char c : rows)
        if (c != '/')
            image.pixels.push_back(c == 'W' ? 0xFFFFFFFF : 0xFF000000);
    image.height = int(image.pixels.size()) / image.width;
    return image;
}

std::string Rows(const std::vector<std::uint32_t>& pixels, int width) {
    std::string rows;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        rows += std::string(i && i % width == 0 ? "/" : "") + (pixels[i] == 0xFFFFFFFF ? 'W' : 'K');
    return rows;
}

// Each frame's rectangle as its ANMF chunk stores it (readers differ in how
// far they trust it, so it is read here byte by byte).
std::vector<std::string> StoredRectangles(const std::string& webp) {
    auto le = [&](std::size_t at, int bytes) {
        std::uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(webp[at + i]);
        return value;
    };
    std::vector<std::string> found;
    for (std::size_t at = 12; at + 8 <= webp.size();) {
        const std::uint32_t size = le(at + 4, 4);
        if (webp.compare(at, 4, "ANMF") == 0)
            found.push_back(fmt::format("{},{} {}x{}", 2 * le(at + 8, 3), 2 * le(at + 11, 3),
                                        le(at + 14, 3) + 1, le(at + 17, 3) + 1));
        at += 8 + size + (size & 1);
    }
    return found;
}

// What a reader shows of frames added one by one: a picture again lengthens
// the one shown, one at the same start replaces it, each frame is the
// rectangle that changed (from an even pixel) or one pixel when nothing did;
// frames of another size or earlier than one added before are refused.
TEST(Animation, FramesAddedShowWhatTheGameShowedAndWhen) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, long long>> added;
        std::string error;  // of the last one added; empty: finished at 200 ms
        std::vector<std::string> shown;
        std::vector<int> ends_ms;
        std::vector<std::string> rectangles;  // each frame's, as stored
    } kCases[] = {
        {"a picture again", {{"KKKK", 0}, {"KKKK", 100}}, "", {"KKKK"}, {200}, {"0,0 4x1"}},
        {"the same start",
         {{"KKKK", 0}, {"WKKK", 100}, {"WKKW", 100}},
         "",
         {"KKKK", "WKKW"},
         {100, 200},
         {"0,0 4x1", "0,0 4x1"}},
        {"nothing changed",
         {{"KKKK", 0}, {"WKKK", 100}, {"KKKK", 100}},
         "",
         {"KKKK", "KKKK"},
         {100, 200},
         {"0,0 4x1", "0,0 1x1"}},
        {"an odd first column",
         {{"KKKK/KKKK", 0}, {"KKKK/KKKW", 100}},
         "",
         {"KKKK/KKKK", "KKKK/KKKW"},
         {100, 200},
         {"0,0 4x2", "2,0 2x2"}},
        {"the first column alone",
         {{"KK/KK", 0}, {"KK/WK", 100}},
         "",
         {"KK/KK", "KK/WK"},
         {100, 200},
         {"0,0 2x2", "0,0 1x2"}},
        {"a change inside",
         {{"WKKKKK/KKKKKK/KKKKKK/KKKKKK/KKKKKK", 0}, {"WKKKKK/KKKKKK/KKWKKK/KKKWKK/KKKKKK", 100}},
         "",
         {"WKKKKK/KKKKKK/KKKKKK/KKKKKK/KKKKKK", "WKKKKK/KKKKKK/KKWKKK/KKKWKK/KKKKKK"},
         {100, 200},
         {"0,0 6x5", "2,2 2x2"}},
        // Wider than high, and higher than wide: rows and columns each their own.
        {"a change right of its height",
         {{"KKWKKK/KKKKKK", 0}, {"KKWKKK/KKKKKW", 100}},
         "",
         {"KKWKKK/KKKKKK", "KKWKKK/KKKKKW"},
         {100, 200},
         {"0,0 6x2", "4,0 2x2"}},
        {"a change below its width",
         {{"KK/KK/KK/KK/KK/KK", 0}, {"KK/KK/KK/KK/KK/KW", 100}},
         "",
         {"KK/KK/KK/KK/KK/KK", "KK/KK/KK/KK/KK/KW"},
         {100, 200},
         {"0,0 2x6", "0,4 2x2"}},
        {"another width",
         {{"KKKK", 0}, {"KKK", 100}},
         "animation frames differ in size",
         {},
         {},
         {}},
        {"another height",
         {{"KK", 0}, {"KK/KK", 100}},
         "animation frames differ in size",
         {},
         {},
         {}},
        {"earlier",
         {{"KKKK", 0}, {"WKKK", 100}, {"KKKK", 50}},
         "animation frames out of order",
         {},
         {},
         {}},
        {"earlier than a lengthened one",
         {{"KKKK", 0}, {"KKKK", 100}, {"WKKK", 50}},
         "animation frames out of order",
         {},
         {},
         {}},
    };
    const auto path = std::filesystem::temp_directory_path() /
                      fmt::format("padtrail-animation-test-{:x}.webp", std::random_device{}());
    pictures::DecodedAnimation decoded;  // each read starts it afresh
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        pictures::AnimationBytes bytes;
        pictures::AnimationWriter writer(bytes);
        std::string error;
        for (std::size_t i = 0; i < c.added.size(); ++i)
            EXPECT_EQ(writer.add(Picture(c.added[i].first), c.added[i].second, error),
                      i + 1 < c.added.size() || c.error.empty())
                << i;
        EXPECT_EQ(error, c.error);
        if (!c.error.empty())
            continue;
        ASSERT_TRUE(writer.finish(200, error)) << error;
        std::ofstream(path, std::ios::binary) << bytes.bytes();
        ASSERT_TRUE(pictures::read_animation(path, decoded, error)) << error;
        std::vector<std::string> shown;
        for (const auto& frame : decoded.frames)
            shown.push_back(Rows(frame, decoded.width));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(decoded.ends_ms, c.ends_ms);
        EXPECT_EQ(StoredRectangles(bytes.bytes()), c.rectangles);
    }

    // A pause exactly as long as a frame can last is one frame, not one more
    // that lasts no time.
    pictures::AnimationBytes bytes;
    pictures::AnimationWriter writer(bytes);
    std::string error;
    ASSERT_TRUE(writer.add(Picture("K"), 0, error)) << error;
    ASSERT_TRUE(writer.finish(pictures::kLongestFrameMs, error)) << error;
    EXPECT_EQ(StoredRectangles(bytes.bytes()), (std::vector<std::string>{"0,0 1x1"}));

    std::ofstream(path, std::ios::binary | std::ios::trunc) << "RIFF, but no picture";
    EXPECT_FALSE(pictures::read_animation(path, decoded, error));
    EXPECT_EQ(error, path.string() + ": not an animated WebP");

    // Whole as a container, its second frame's picture garbled past its header.
    pictures::AnimationBytes two;
    pictures::AnimationWriter two_frames(two);
    ASSERT_TRUE(two_frames.add(Picture("KKKK/KWKK"), 0, error)) << error;
    ASSERT_TRUE(two_frames.add(Picture("WKKK/KKWW"), 100, error)) << error;
    ASSERT_TRUE(two_frames.finish(200, error)) << error;
    std::string garbled = two.bytes();
    const std::size_t second = garbled.find("VP8L", garbled.find("ANMF", garbled.find("ANMF") + 4));
    ASSERT_NE(second, std::string::npos);
    for (std::size_t i = second + 13; i < garbled.size(); ++i)
        garbled[i] = '\xFF';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << garbled;
    EXPECT_FALSE(pictures::read_animation(path, decoded, error));
    EXPECT_EQ(error, path.string() + ": a frame cannot be decoded");
    std::filesystem::remove(path);
}

}  // namespace
