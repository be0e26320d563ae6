// Our side of bench/compare_mutool.py: one unpacked EPUB opened in a fresh process, the way a
// command-line reader opens a file, so both sides pay the same process costs.
//
//   bench_read_book first-page BOOK_FOLDER OUT.png
//       the reader opened on a pad, its first page painted with the bars over it into OUT.png
//   bench_read_book enter-last BOOK_FOLDER OUT.png
//       the reader opened on a pad at its first page, then the book's last chapter entered as
//       its contents row enters it (by its href), painted into OUT.png; the figure printed is
//       the entering and its picture, the opening apart
//   bench_read_book all-pages BOOK_FOLDER
//       the reader opened and left until every chapter is cut into pages and the book's page
//       count is known (the renderer's background pagination, as a reader waits for it)
//
// Prints "<milliseconds> ms <pages> pages (opened in <milliseconds> ms), <faults> faults" for the
// work after main() starts, and ", <instructions> instructions" after it where the processor's
// counter can be read; the script also times the whole process. The work runs on the main thread
// and the worker pool, so the faults are the whole process's and the instructions those of every
// thread (bench/support/WorkCounters.h). Where the counter cannot be read, Callgrind counts the
// whole process's: valgrind --tool=callgrind --callgrind-out-file=/dev/null bench_read_book ...

#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/reader/ReadingSession.h"
#include "LectoroSDKWithReader/reader/help/ReaderHelp.h"
#include "LectoroSDKWithReader/readersdk/CompanionFramework.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "companion/Framework.h"
#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PagePainter.h"
#include "companion/service/InProcessService.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Environment.h"

#include "WorkCounters.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: bench_read_book first-page BOOK_FOLDER OUT.png | enter-last BOOK_FOLDER OUT.png"
                         " | all-pages BOOK_FOLDER\n");
    return 2;
}

std::shared_ptr<lectoro::ReaderViewController> open(const std::string& folder)
{
    auto& environment = ui::Environment::current();
    environment.setIdiom(ui::UserInterfaceIdiom::Pad);
    environment.setScreenSize({ 768, 1024 });
    // The first opening's help overlay would cover the page the picture is of.
    auto defaults = std::make_shared<base::UserDefaults>();
    for (const char* seen :
        { lectoro::ReaderHelp::pdfFlagKey, lectoro::ReaderHelp::reflowEpubFlagKey, lectoro::ReaderHelp::fixedEpubFlagKey })
        defaults->setBool(seen, false);
    base::UserDefaults::setStandardForTesting(defaults);
    // The service answers a second after it is asked, as a server across a network would:
    // the page's bookmark icon, which the answer of the annotations' fetch puts up, comes
    // after the first page. Answered at once on the main queue, it raced the picture from
    // a worker's request, and the picture differed from run to run.
    auto service = companion::InProcessService::create();
    service->setDefaultDelivery(companion::Delivery::Delayed, 1.0);
    lectoro::setCompanionFramework(companion::makeFramework({ {}, service }));
    auto user = lectoro::LectoroUser::create();
    user->userID = std::string("7"); // moved in: gcc 12 warns falsely of overlap on = "7"
    auto reader = lectoro::ReaderViewController::create(folder, 42, user, "978", "https://api", "client",
        std::make_shared<lectoro::MVReaderSettingModel>(), "1.0");
    reader->view()->setFrame({ { 0, 0 }, { 768, 1024 } });
    // The virtual clock runs the launcher's embedding delay at once: it is a host's choice,
    // not reading work.
    base::RunLoop::main().advanceBy(0.5);
    base::RunLoop::main().runUntilIdle();
    return reader;
}

std::optional<int64_t> bookPages(const lectoro::ReaderViewController& reader)
{
    auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader.rendererView());
    return renderer ? renderer->reflowBookPageCount() : std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::string mode = argv[1];
    const std::string folder = argv[2];
    const bool picture = mode == "first-page" || mode == "enter-last";
    if ((picture && argc != 4) || (mode == "all-pages" && argc != 3) || (!picture && mode != "all-pages"))
        return usage();

    // Made before the reader starts the worker pool, whose threads then inherit the counter.
    benchwork::WorkCounters work(benchwork::WorkCounters::Scope::Process);
    work.start();
    auto started = std::chrono::steady_clock::now();
    auto reader = open(folder);
    double openMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    int64_t pages = 0;
    if (mode == "enter-last") {
        auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader->rendererView());
        auto book = renderer ? std::dynamic_pointer_cast<lectoro::EPUBBookVO>(renderer->currentBook()) : nullptr;
        if (!book || book->chapters.empty()) {
            std::fprintf(stderr, "bench_read_book: not a book of chapters\n");
            return 1;
        }
        started = std::chrono::steady_clock::now();
        renderer->navigateToPageNumber(book->chapters.back()->href);
        base::RunLoop::main().runUntilIdle();
    }
    if (picture) {
        if (auto written = companion::writeWindowPicture(*reader->view(), argv[3]); !written) {
            std::fprintf(stderr, "bench_read_book: the first page was not painted\n");
            return 1;
        }
        pages = 1;
    } else {
        // The pagination runs on the background queue and reports on the main run loop.
        for (int round = 0; round < 1000 && !bookPages(*reader); ++round) {
            base::waitForBackgroundWork();
            base::RunLoop::main().runUntilIdle();
        }
        auto counted = bookPages(*reader);
        if (!counted) {
            std::fprintf(stderr, "bench_read_book: the book's page count never came\n");
            return 1;
        }
        pages = *counted;
    }
    double milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    work.stop();
    std::printf("%.2f ms %lld pages (opened in %.2f ms), %ld faults", milliseconds,
        static_cast<long long>(pages), openMilliseconds, work.faults());
    if (work.countsInstructions())
        std::printf(", %llu instructions", static_cast<unsigned long long>(work.instructions()));
    std::printf("\n");
    std::fflush(stdout);
    // Closing is not part of the figure printed; the script times the whole process, close
    // included, as it does mutool's.
    reader->readingSession().stopAnalyticsScheduledTimer();
    reader->uninitializeReader();
    reader.reset();
    if (picture) {
        // Once its picture is written the process ends, as a command-line tool's does, without
        // waiting for the whole-book measurement the reader started beside the first page: let
        // go of, the book is measured no further than the chapter under way, but that chapter
        // is parsed on a worker that gives way to every other process, and on a busy machine
        // the wait for it took from half a millisecond to 66 ms after the page was written.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    base::waitForBackgroundWork();
    lectoro::setCompanionFramework(nullptr);
    return 0;
}
