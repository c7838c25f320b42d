// The renderer's queue of decoded frames, fed through its FrameSink side as the decoder's thread
// feeds it: how many frames it takes before Deliver blocks (more small frames than large ones, a
// few whatever their size), and a blocked Deliver that gives its frame back once abandoned.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
}

#include "platform/dshow/VideoRenderer.h"

namespace {

AVFrame* Picture(int width, int height) {
    AVFrame* frame = av_frame_alloc();
    if (!frame) return nullptr;
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(frame, 0) < 0) av_frame_free(&frame);
    return frame;
}

struct QueueCase {
    int width;
    int height;
    int taken;  // frames queued before Deliver blocks
};

class FrameQueueTest : public testing::TestWithParam<QueueCase> {};

TEST_P(FrameQueueTest, TakesFramesUpToItsLimitThenGivesTheNextBackWhenAbandoned) {
    const QueueCase& c = GetParam();
    auto* renderer = new VideoRendererFilter();
    FrameSink* sink = renderer;
    std::atomic<bool> abandon{false};
    std::atomic<int> taken{0};
    std::atomic<bool> refused{false};
    std::thread decoder([&] {
        for (;;) {
            AVFrame* frame = Picture(c.width, c.height);
            if (!frame) return;
            const REFERENCE_TIME start = taken.load() * 400000LL;
            if (!sink->Deliver(frame, start, start + 400000, abandon)) {
                av_frame_free(&frame);  // given back: still the caller's
                refused = true;
                return;
            }
            ++taken;
        }
    });
    // Nothing presents (the renderer is stopped), so the queue fills and Deliver blocks.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (taken.load() < c.taken && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(taken.load(), c.taken);
    EXPECT_FALSE(refused.load()) << "Deliver returned before it was abandoned";
    abandon = true;
    sink->WakeSenders();
    decoder.join();
    EXPECT_TRUE(refused.load());
    EXPECT_EQ(taken.load(), c.taken);
    renderer->Release();  // frees the queued frames (the sanitizer build checks that none leaks)
}

// YUV 4:2:0 pictures: 640 x 480 and 1280 x 720 take the most frames, 1920 x 1080 (3 MB each) as
// many as fit 16 MB, 4096 x 4096 (24 MB) the fewest.
INSTANTIATE_TEST_SUITE_P(Sizes, FrameQueueTest,
                         testing::Values(QueueCase{640, 480, 8}, QueueCase{1280, 720, 8}, QueueCase{1920, 1080, 5},
                                         QueueCase{4096, 4096, 3}),
                         [](const testing::TestParamInfo<QueueCase>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
