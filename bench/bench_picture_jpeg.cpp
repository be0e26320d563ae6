// A journey picture of a screen showing a JPEG, as the image viewer shows one: the picture
// fitted into a phone's screen under a bar, painted at the screen's scale and written as a
// PNG. Each picture reads and decodes the file again (nothing is cached), so the figure is
// what a journey pays per step; the decode alone is measured beside it.
//
// The sample page book's pictures are 240x160; the larger one (1600x1200, made with
// `ffmpeg -f lavfi -i gradients=s=1600x1200 -frames:v 1 -q:v 8`) stands for a photograph.

#include "platform/media/StillImage.h"
#include "platform/print/ViewPainter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const char* const pictures[] = {
    LECTORO_SAMPLES_DIR "/books/sample-pagebook/assets/media/delta.jpg",
    LECTORO_BENCH_SUPPORT_DIR "/gradient-1600x1200.jpg",
};

std::string bytesOf(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void BM_PictureOfAScreenShowingAJpeg(benchmark::State& state)
{
    const ui::Size screen { 390, 844 };
    auto root = ui::View::create({ { 0, 0 }, screen });
    root->setBackgroundColor(ui::Color::black());
    auto bar = ui::View::create({ { 0, 0 }, { screen.width, 88 } });
    bar->setBackgroundColor(ui::Color::white());
    root->addSubview(bar);
    auto image = ui::Image::fromFile(pictures[state.range(0)]);
    auto view = ui::ImageView::create(image);
    view->setFrame({ { 0, 88 }, { screen.width, screen.height - 88 } });
    view->setContentMode(ui::ContentMode::ScaleAspectFit);
    root->addSubview(view);
    print::ImageOptions options;
    options.scale = 3;
    auto path = (std::filesystem::temp_directory_path() / "lectoro-bench-picture-jpeg.png").string();
    for (auto _ : state) {
        if (!print::writePNG(*root, path, options)) {
            state.SkipWithError("the picture was not written");
            return;
        }
    }
    state.counters["image_px"] = image ? image->size().width * image->size().height : 0;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}
BENCHMARK(BM_PictureOfAScreenShowingAJpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg(benchmark::State& state)
{
    const std::string bytes = bytesOf(pictures[state.range(0)]);
    for (auto _ : state) {
        auto image = media::decodeJpeg(bytes);
        if (!image.ok()) {
            state.SkipWithError(image.error().description().c_str());
            return;
        }
        benchmark::DoNotOptimize(image->pixels.data());
    }
}
BENCHMARK(BM_DecodeJpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
