// The hot paths allocate nothing once the lists are sized: recording samples
// (jump snapshots included) and drawing frames. Counted with a replacement of
// the global operator new in this program, which the plugin's code, linked in
// here, allocates through.
#include <cstdlib>
#include <new>

#include "in_process_plugin.h"
#include "canvas_recorder.h"
#include <gtest/gtest.h>

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

// These replace the global allocation functions, so new and free do match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (counting)
        ++allocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

TEST(Allocations, NoneWhileRecordingAndDrawing) {
    for (const char* length : {"0.1", "0.186", "5"}) {
        SCOPED_TRACE(length);
        InProcessPlugin run;
        run.Set("pdt_history_length", length);
        Padtrail& p = *run.plugin;
        p.RecordInput(Sample(0, true));  // the first snapshot sizes preJumpInputs' storage
        p.RecordInput(Sample(1));
        CarWrapper car = run.host.game.local_car();
        host::NullCanvas canvas;

        counting = true;
        allocations = 0;
        for (int i = 0; i < 5000; ++i) {
            const bool jump = i % 40 < 3;  // held for three samples
            p.RecordInput(Sample(i, jump));
            p.OnSetVehicleInput(car, nullptr);
            if (i % 2 == 0)
                p.Render(CanvasWrapper(&canvas));
        }
        counting = false;
        EXPECT_EQ(allocations, 0);
        EXPECT_GT(p.freezeTicksLeft, 0);  // frames drew the frozen view too
    }
}

}  // namespace
