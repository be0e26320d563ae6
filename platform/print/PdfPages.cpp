/*
 * Renders the first pages of a PDF by running an external renderer in a child process and turning
 * the PNG files it writes into images. renderPdfPages checks the path and its size, finds the
 * program with programPath, makes a PrivateFolder, runs the renderer through runLimited with an
 * argument list, then sorts the PNGs it finds and decodes each through decodePage. The folder
 * lives on renderPdfPages' stack, so its files are removed on every return, failures included.
 * renderPdfPagesInBackground runs the same work on the global queue and posts the result to the
 * main run loop.
 */
#include "platform/print/PdfPages.h"

#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/media/StillImage.h"
#include "platform/print/CairoLibrary.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace print {

namespace {

namespace fs = std::filesystem;
using Pages = std::vector<ui::ImagePtr>;

base::Error failure(PdfPagesError code, const std::string& why)
{
    return base::Error::make(pdfPagesErrorDomain, code, why);
}

// The program's full path: as named when it names a folder, else the first executable of that
// name on PATH. Empty when there is none.
std::string programPath(const std::string& name)
{
    // A name containing a slash is used as given, and is only checked for execute permission.
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // `<=` lets an empty last segment, as in "/usr/bin:", still be tried; an empty segment stands
    // for the current folder.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

// A fresh folder of this process's own, removed with everything in it when the object goes.
class PrivateFolder {
public:
    PrivateFolder()
    {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "lectoro-pdf-XXXXXX").string();
        // mkdtemp replaces the X's in place and creates the folder; on failure `m_path` stays
        // empty, which callers test for.
        if (!error && ::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~PrivateFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            fs::remove_all(m_path, ignored);
    }
    // Not copyable, so the folder is removed exactly once.
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

enum class RunOutcome { Exited, Failed, TimedOut, NotStarted };

// Runs `argv` (argv[0] a full path) with no shell, nothing on its standard streams, in a
// process group of its own, under the limits; the whole group is killed past the time limit.
RunOutcome runLimited(const std::vector<std::string>& argv, const PdfPageLimits& limits)
{
    // The pointers point into `argv`'s strings, which stay alive through execv; execv needs the
    // closing null.
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const rlim_t memory = static_cast<rlim_t>(limits.maxRendererMemoryBytes);
    // Converted before the fork, so the child only makes system calls; the processor time limit is
    // at least one second.
    const rlim_t cpu = static_cast<rlim_t>(std::max(1, limits.maxRendererCpuSeconds));
    pid_t child = ::fork();
    if (child < 0)
        return RunOutcome::NotStarted;
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec: this process may have threads.
        ::setpgid(0, 0);
        // The soft and hard limits are equal, so the child cannot raise them again.
        const rlimit memoryLimit { memory, memory };
        const rlimit cpuLimit { cpu, cpu };
        ::setrlimit(RLIMIT_AS, &memoryLimit);
        ::setrlimit(RLIMIT_CPU, &cpuLimit);
        // If /dev/null cannot be opened, the child keeps the parent's streams.
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::setpgid(child, child);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limits.timeoutSeconds);
    int status = 0;
    while (true) {
        // Polls every 5 ms without blocking, so the deadline can be checked between polls; an
        // interrupted wait is simply retried.
        pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            return RunOutcome::Failed;
        // Past the deadline the whole group is killed, then the child is waited for so it leaves
        // no zombie behind.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(-child, SIGKILL);
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
            return RunOutcome::TimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // 127 is the code the child exits with when execv fails; a renderer that itself exits with 127
    // is read the same way.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return RunOutcome::NotStarted;
    // A death by a signal, for example from the processor limit, counts as Failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? RunOutcome::Exited : RunOutcome::Failed;
}

// A page's PNG, read and checked by the picture reader, decoded into pixels of its own.
base::Result<std::shared_ptr<ui::ImagePixels>> decodePage(const std::string& path, const PdfPageLimits& limits)
{
    // The bytes pass through the picture reader and its limits before Cairo parses them.
    auto file = media::readStillImage(path, limits.pictureLimits);
    if (!file.ok())
        return failure(pdfPagesErrorDamaged, "A page could not be read: " + file.error().localizedDescription());
    if (file->format != media::StillImageFormat::Png)
        return failure(pdfPagesErrorDamaged, "A page is not a PNG.");
    std::string why;
    const detail::CairoLibrary* cairo = detail::loadCairo(&why);
    if (!cairo)
        return failure(pdfPagesErrorRendererMissing, "Pages cannot be decoded: " + why);
    // Cairo reads the PNG from memory through the readPngBytes callback.
    detail::PngBytes bytes { file->bytes };
    std::unique_ptr<cairo_surface_t, decltype(&::cairo_surface_destroy)> surface(
        cairo->cairo_image_surface_create_from_png_stream(&detail::readPngBytes, &bytes), cairo->cairo_surface_destroy);
    if (!surface || cairo->cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return failure(pdfPagesErrorDamaged, "A page's picture is damaged.");
    cairo->cairo_surface_flush(surface.get());
    auto pixels = std::make_shared<ui::ImagePixels>();
    pixels->width = cairo->cairo_image_surface_get_width(surface.get());
    pixels->height = cairo->cairo_image_surface_get_height(surface.get());
    const size_t stride = static_cast<size_t>(cairo->cairo_image_surface_get_stride(surface.get()));
    const unsigned char* rows = cairo->cairo_image_surface_get_data(surface.get());
    if (!rows || pixels->width <= 0 || pixels->height <= 0)
        return failure(pdfPagesErrorDamaged, "A page's picture is empty.");
    const size_t width = static_cast<size_t>(pixels->width);
    pixels->pixels.resize(width * static_cast<size_t>(pixels->height));
    // Copied row by row because the stride can exceed the width: with width 10 and stride 48, 40
    // bytes are copied per row and 8 are skipped.
    for (int y = 0; y < pixels->height; ++y)
        std::memcpy(pixels->pixels.data() + width * static_cast<size_t>(y), rows + stride * static_cast<size_t>(y), width * sizeof(uint32_t));
    return pixels;
}

} // namespace

base::Result<Pages> renderPdfPages(const std::string& path, double pointWidth, double scale, const PdfPageLimits& limits)
{
    // An absolute path of a regular file: nothing the renderer could take for an option.
    struct stat info {};
    // Requiring a leading '/' means the path can never begin with '-' and be read as a renderer
    // option.
    if (path.empty() || path.front() != '/' || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return failure(pdfPagesErrorUnreadableFile, "The document is not there.");
    if (static_cast<uint64_t>(info.st_size) > limits.maxFileBytes)
        return failure(pdfPagesErrorUnreadableFile, "The document is too large to show.");
    const std::string program = programPath(limits.renderer);
    if (program.empty())
        return failure(pdfPagesErrorRendererMissing, "No PDF renderer (" + limits.renderer + ") is installed.");
    PrivateFolder folder;
    if (folder.path().empty())
        return failure(pdfPagesErrorUnreadableFile, "No temporary folder to draw the pages in.");
    // For example, 400 points at scale 2 gives 800 pixels; a scale below 1 counts as 1, and the
    // result is kept between 16 and maxPixelWidth, so 3000 becomes 2400.
    const int pixelWidth = std::clamp(static_cast<int>(std::ceil(pointWidth * std::max(scale, 1.0))), 16, std::max(16, limits.maxPixelWidth));
    // -f/-l limit the pages drawn; a y scale of -1 keeps each page's shape; the files are named
    // from the prefix inside the private folder.
    const std::vector<std::string> argv { program, "-png", "-f", "1", "-l", std::to_string(std::max(1, limits.maxPages)),
        "-scale-to-x", std::to_string(pixelWidth), "-scale-to-y", "-1", path, folder.path() + "/page" };
    switch (runLimited(argv, limits)) {
    case RunOutcome::NotStarted:
        return failure(pdfPagesErrorRendererMissing, "The PDF renderer could not be started.");
    case RunOutcome::TimedOut:
        return failure(pdfPagesErrorTimedOut, "The document took too long to draw.");
    case RunOutcome::Failed:
        return failure(pdfPagesErrorDamaged, "The document is damaged or is not a PDF.");
    case RunOutcome::Exited:
        break;
    }
    // pdftoppm names the pages page-1.png, page-01.png … by the document's page count: the
    // same width for every page, so their names sort in page order.
    std::vector<std::string> files;
    std::error_code error;
    // If the folder cannot be listed, the iteration is empty and the call fails as having no page.
    for (const auto& entry : fs::directory_iterator(folder.path(), error)) {
        if (entry.path().extension() == ".png")
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    if (files.empty())
        return failure(pdfPagesErrorDamaged, "The document has no page to show.");
    // Any PNGs beyond maxPages are dropped, so at most that many pages are decoded.
    if (files.size() > static_cast<size_t>(std::max(1, limits.maxPages)))
        files.resize(static_cast<size_t>(std::max(1, limits.maxPages)));
    Pages pages;
    // The same factor as the width computation: 800 pixels at scale 2 gives a page 400 points
    // wide, or 1200 points when 2400 was the cap.
    const double pixelsPerPoint = std::max(scale, 1.0);
    for (const auto& file : files) {
        auto pixels = decodePage(file, limits);
        // One bad page fails the whole document; the pages already decoded are dropped.
        if (!pixels.ok())
            return pixels.error();
        const ui::Size size { pixels.value()->width / pixelsPerPoint, pixels.value()->height / pixelsPerPoint };
        auto image = ui::Image::fromPixels(std::move(pixels.value()), size, pixelsPerPoint);
        if (!image)
            return failure(pdfPagesErrorDamaged, "A page's picture is empty.");
        pages.push_back(std::move(image));
    }
    return pages;
}

void renderPdfPagesInBackground(const std::string& path, double pointWidth, double scale,
    std::weak_ptr<const void> owner, std::function<void(base::Result<Pages>)> done, const PdfPageLimits& limits)
{
    // Copies of everything are captured, because this call returns before the work runs.
    base::globalQueue().async([path, pointWidth, scale, owner = std::move(owner), done = std::move(done), limits]() mutable {
        // The result is held through a shared_ptr so the closure posted to the main loop carries
        // only a pointer to the pages.
        auto result = std::make_shared<base::Result<Pages>>(renderPdfPages(path, pointWidth, scale, limits));
        base::RunLoop::main().post(owner, [result, done = std::move(done)] { done(std::move(*result)); });
    });
}

} // namespace print
