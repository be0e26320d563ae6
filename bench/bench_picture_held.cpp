// A page's picture decoded to the size it is held at (print::DecodedPicture::decode), as the
// renderer's worker decodes one for a page on screen: the bench photograph (a 1600x1200 JPEG)
// and the same pixels as a PNG, each whole and for the box a phone's column shows it in
// (670x503 pixels: 335x251 points at twice the points' pixels), and a 5600x5600 PNG, a
// large plate, for a tablet's page. The held pixels are reported beside the time.
//
// The memory a decoding takes is measured in a process of its own, which does nothing else:
//   bench_picture_held --write-png PATH SIDE     (writes a SIDE x SIDE PNG of that picture)
//   bench_picture_held --hold PATH WIDTH HEIGHT  (decodes the file once for a box of that
//                                                  many pixels and prints the peak resident
//                                                  memory before and after, in MB)
//   bench_picture_held [--benchmark_filter=...]

#include "platform/media/StillImage.h"
#include "platform/print/Canvas.h"
#include "platform/print/ViewPainter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

std::string bytesOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// A PNG of a smooth picture with fine detail, written once by the painter's own writer.
std::string pngPicture(int width, int height)
{
    auto pixels = std::make_shared<ui::ImagePixels>();
    pixels->width = width;
    pixels->height = height;
    pixels->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t red = static_cast<uint32_t>(x * 255 / width), green = static_cast<uint32_t>(y * 255 / height);
            const uint32_t blue = (x / 3 + y / 3) % 2 ? 200 : 40;
            pixels->pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]
                = 0xFF000000u | red << 16 | green << 8 | blue;
        }
    }
    auto view = ui::ImageView::create(ui::Image::fromPixels(pixels, { double(width), double(height) }));
    view->setFrame({ { 0, 0 }, { double(width), double(height) } });
    auto path = (std::filesystem::temp_directory_path() / ("lectoro-bench-held-" + std::to_string(width) + ".png")).string();
    if (!print::writePNG(*view, path))
        return {};
    std::string bytes = bytesOf(path);
    std::filesystem::remove(path);
    return bytes;
}

const media::StillImageFile& picture(int which)
{
    static const auto files = [] {
        std::vector<media::StillImageFile> all;
        for (std::string bytes : { bytesOf(LECTORO_BENCH_SUPPORT_DIR "/gradient-1600x1200.jpg"), pngPicture(1600, 1200), pngPicture(5600, 5600) })
            all.push_back(media::inspectStillImage(std::move(bytes)).valueOr({}));
        return all;
    }();
    return files[static_cast<size_t>(which)];
}

double peakRssMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Arguments: the picture (0 the JPEG photograph, 1 the same as a PNG, 2 the 5600x5600 PNG),
// and the box it is shown in (0 whole, 1 a phone's column, 2 a tablet's page at twice the
// points' pixels, 1366x2048).
void BM_DecodePictureHeld(benchmark::State& state)
{
    const media::StillImageFile& file = picture(static_cast<int>(state.range(0)));
    if (file.width <= 0) {
        state.SkipWithError("the picture was not made");
        return;
    }
    const ui::Size boxes[] = { {}, { 670, 503 }, { 1366, 2048 } };
    const ui::Size shown = boxes[state.range(1)];
    ui::Size held;
    for (auto _ : state) {
        auto decoded = print::DecodedPicture::decode(file, shown);
        if (!decoded) {
            state.SkipWithError("the picture was not decoded");
            return;
        }
        held = decoded->pixelSize();
        benchmark::DoNotOptimize(decoded.get());
    }
    state.counters["held_px"] = held.width * held.height;
}
BENCHMARK(BM_DecodePictureHeld)
    ->Args({ 0, 0 })
    ->Args({ 0, 1 })
    ->Args({ 1, 0 })
    ->Args({ 1, 1 })
    ->Args({ 2, 2 })
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--write-png" && argc == 4) {
        const int side = std::atoi(argv[3]);
        const std::string bytes = pngPicture(side, side);
        std::ofstream(argv[2], std::ios::binary) << bytes;
        return bytes.empty() ? 1 : 0;
    }
    if (mode == "--hold" && argc == 5) {
        auto file = media::readStillImage(argv[2]);
        if (!file.ok())
            return 1;
        const double before = peakRssMb();
        auto decoded = print::DecodedPicture::decode(file.value(), { std::atof(argv[3]), std::atof(argv[4]) });
        if (!decoded)
            return 1;
        std::printf("held %.0fx%.0f, peak RSS %.1f MB before the decoding, %.1f MB after\n", decoded->pixelSize().width,
            decoded->pixelSize().height, before, peakRssMb());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
