/*
 * Shared pieces for the search panel tests: builders for hits, the default theme and an EPUB book,
 * a delegate that records calls, and a fixture. SetUp resets the main run loop, the UI
 * environment, the standard defaults, the speech recogniser and the audio session, then creates a
 * fresh RecordingSearchOwner. TearDown lets pending work settle, drops the panel and resets the
 * same globals, so no state carries from one test to the next. readerPanel and elasticPanel build
 * a 375 wide panel, keep it in m_panel and set m_owner as its delegate. Tests load
 * m_owner->batches before the panel pages, then read fetches and calls to see what the panel
 * asked.
 */
#pragma once

// Hits, books and a recording owner for the search panel tests, over a clean run loop and
// environment.

#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/search/TextSearchView.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Thread.h"
#include "platform/base/UserDefaults.h"
#include "platform/media/AudioSession.h"
#include "platform/media/SpeechRecognizer.h"
#include "platform/testing/Settle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lectoro::searchtest {

inline std::shared_ptr<TextSearchResult> hit(std::string page, std::string word = "plant",
    std::string snippet = "a plant grows", std::string href = {})
{
    auto result = std::make_shared<TextSearchResult>();
    result->setSearchedWord(std::move(word));
    result->setPageIndex(std::move(page));
    // With no href given, the href copies the page index, so hit("7") has both set to "7".
    result->setHref(href.empty() ? result->pageIndex() : std::move(href));
    result->setSearchResultAttributedString(base::AttributedString(std::move(snippet)));
    return result;
}

// Page numbers count up from firstPage, so hits(20, 51) covers pages "51" to "70". Each hit is a
// new object.
inline TextSearchResults hits(size_t count, size_t firstPage = 1)
{
    TextSearchResults list;
    for (size_t index = 0; index < count; ++index)
        list.push_back(hit(std::to_string(firstPage + index)));
    return list;
}

// The default theme, as a reader without a host theme has it.
inline std::shared_ptr<LXMVThemeVO> searchTheme()
{
    auto theme = std::make_shared<LXMVThemeVO>();
    // A null path leaves the theme at its built-in defaults.
    theme->updateThemeFromFileAtPath(std::nullopt);
    return theme;
}

inline std::shared_ptr<EPUBBookVO> epubBook()
{
    auto book = std::make_shared<EPUBBookVO>();
    book->meta.layout = 0;
    return book;
}

// Writes down what the panel asks; fetches answer from `batches`, one per request.
class RecordingSearchOwner : public TextSearchViewDelegate {
public:
    struct Fetch {
        std::string text;
        int64_t offset;
        int64_t size;
    };
    // One entry per fetchNextSearchResultForText call, in call order.
    std::vector<Fetch> fetches;
    // Answers are consumed first in, first out. Once the queue is empty, each fetch returns an
    // empty batch.
    std::vector<TextSearchResults> batches;
    std::vector<std::string> calls;
    // Parallel to calls: whether each recorded call ran on the main thread.
    std::vector<bool> callsOnMainThread;

    TextSearchResults fetchNextSearchResultForText(
        const std::string& text, int64_t offset, int64_t size) override
    {
        fetches.push_back({ text, offset, size });
        if (batches.empty())
            return {};
        auto batch = batches.front();
        batches.erase(batches.begin());
        return batch;
    }
    void voiceSearchText(const std::string& text, bool elastic) override
    {
        note("voiceSearchText:" + text + (elastic ? ":elastic" : ":reader"));
    }
    void showPermissionAlert() override { note("showPermissionAlert"); }
    void voiceSearchNotAvailable() override { note("voiceSearchNotAvailable"); }
    void startVoiceRecognition() override { note("startVoiceRecognition"); }
    void stopVoiceRecognition() override { note("stopVoiceRecognition"); }

private:
    void note(std::string call)
    {
        calls.push_back(std::move(call));
        callsOnMainThread.push_back(base::isMainThread());
    }
};

class SearchPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        base::RunLoop::main().reset();
        ui::Environment::current().reset();
        // A fresh defaults store per test, so values a test sets, such as the selected language,
        // start clean.
        m_defaults = std::make_shared<base::UserDefaults>();
        base::UserDefaults::setStandardForTesting(m_defaults);
        media::SpeechRecognizer::resetForTesting();
        media::AudioSession::sharedInstance().reset();
        m_owner = std::make_shared<RecordingSearchOwner>();
    }

    void TearDown() override
    {
        // Pending main-queue work and animations run out while the panel still exists; the panel
        // is released only after that.
        uitest::runUntilSettled();
        m_panel.reset();
        media::SpeechRecognizer::resetForTesting();
        media::AudioSession::sharedInstance().reset();
        base::RunLoop::main().reset();
        ui::Environment::current().reset();
        // The test defaults are unregistered last, after everything that could read them has been
        // reset.
        base::UserDefaults::setStandardForTesting(nullptr);
    }

    // The default height of 400 is the one the list-height checks subtract from, as in 400 - (50 +
    // 8) = 342.
    std::shared_ptr<TextSearchView> readerPanel(
        std::shared_ptr<LectoroBookVO> book, bool audio = false, double height = 400)
    {
        m_panel = TextSearchView::createForReaderSearch(
            { 0, 0, 375, height }, searchTheme(), std::move(book), audio);
        // The panel holds this owner weakly, so the owner lives only as long as m_owner does.
        m_panel->setDelegate(m_owner);
        return m_panel;
    }

    std::shared_ptr<TextSearchView> elasticPanel(std::shared_ptr<LectoroBookVO> book, bool audio = false)
    {
        m_panel = TextSearchView::createWithElasticSearch(
            { 0, 0, 375, 400 }, searchTheme(), std::move(book), audio);
        m_panel->setDelegate(m_owner);
        return m_panel;
    }

    // Lets the deferred rendering and the list's animations finish.
    static void settle() { base::RunLoop::main().advanceBy(2); }

    std::shared_ptr<base::UserDefaults> m_defaults;
    std::shared_ptr<RecordingSearchOwner> m_owner;
    std::shared_ptr<TextSearchView> m_panel;
};

} // namespace lectoro::searchtest
