// A journey picture of a screen showing a video: the player's picture view on a phone's screen
// under a bar, moved to a new moment (so its frame is read and decoded again, from the key
// picture of its segment), painted at the screen's scale and written as a PNG. The decode alone
// is measured beside it. The video is the sample video book's stream (320x180 and 160x90 H.264
// in two-second transport-stream segments).

#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/media/Asset.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerView.h"
#include "platform/media/VideoFrame.h"
#include "platform/print/ViewPainter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

const std::string stream = LECTORO_SAMPLES_DIR "/books/sample-videobook/video/master.m3u8";
// Moments in each of the three segments, late in them so most of a segment is decoded.
constexpr double moments[] = { 1.9, 3.9, 5.9 };

void BM_PictureOfAScreenShowingAVideoFrame(benchmark::State& state)
{
    const ui::Size screen { 390, 844 };
    auto root = ui::View::create({ { 0, 0 }, screen });
    root->setBackgroundColor(ui::Color::white());
    auto bar = ui::View::create({ { 0, 0 }, { screen.width, 88 } });
    root->addSubview(bar);
    auto player = media::Player::create(media::PlayerItem::create(stream));
    auto view = media::PlayerView::create(player);
    view->setFrame({ { 0, 88 }, { screen.width, screen.width * 9 / 16 } });
    root->addSubview(view);
    base::waitForBackgroundWork();
    base::RunLoop::main().runUntilIdle();
    player->currentItem()->selectLegibleOption("en");
    print::ImageOptions options;
    options.scale = 3;
    auto path = (std::filesystem::temp_directory_path() / "lectoro-bench-picture-video.png").string();
    size_t next = 0;
    for (auto _ : state) {
        player->seekToTime(moments[next++ % std::size(moments)]);
        base::RunLoop::main().runUntilIdle();
        root->layoutIfNeeded();
        if (!view->pictureView()->image()) {
            state.SkipWithError("no frame was shown");
            return;
        }
        if (!print::writePNG(*root, path, options)) {
            state.SkipWithError("the picture was not written");
            return;
        }
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    base::RunLoop::main().reset();
}
BENCHMARK(BM_PictureOfAScreenShowingAVideoFrame)->Unit(benchmark::kMillisecond);

void BM_DecodeVideoFrame(benchmark::State& state)
{
    auto asset = media::Asset::load(stream);
    if (!asset.ok()) {
        state.SkipWithError(asset.error().description().c_str());
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        auto frame = media::readAssetVideoFrame(*asset, moments[next++ % std::size(moments)]);
        if (!frame.ok()) {
            state.SkipWithError(frame.error().description().c_str());
            return;
        }
        benchmark::DoNotOptimize(frame->pixels.data());
    }
}
BENCHMARK(BM_DecodeVideoFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
