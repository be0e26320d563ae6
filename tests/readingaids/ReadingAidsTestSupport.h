/*
 * Each SetUp resets the main run loop, installs in-memory user defaults and the library bundle
 * path, makes a new storage folder, and builds a companion framework over an in-process service;
 * TearDown undoes these. Network reachability comes from SwitchableReachability sources that all
 * read one shared flag, which setOnline flips.
 */
#pragma once

// A clean world for reading-aids tests: a fresh run loop and UI, in-memory user defaults,
// the library's own bundle, and the companion framework over its in-process service
// (translation from the phrase table, immersive-reader tokens).

#include "LectoroSDKWithReader/foundation/Reachability.h"
#include "LectoroSDKWithReader/readersdk/CompanionFramework.h"
#include "companion/Framework.h"
#include "companion/service/InProcessService.h"
#include "platform/base/Bundle.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/testing/Interaction.h"
#include "platform/testing/Settle.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/AlertController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace lectoro::testing {

// A reachability source whose answer the test sets.
class SwitchableReachability final : public ReachabilitySource {
public:
    std::optional<uint32_t> flags() override
    {
        // Reachable when the shared flag is set, otherwise a present zero value rather than an
        // empty one.
        return *online ? std::optional<uint32_t>(ReachabilityFlags::Reachable) : std::optional<uint32_t>(0);
    }
    bool start(std::function<void()>) override { return true; }
    void stop() override { }
    // Shared rather than owned: the factory points every source at the fixture's m_online, so
    // setOnline also reaches sources made before the call.
    std::shared_ptr<bool> online = std::make_shared<bool>(true);
};

class ReadingAidsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        base::RunLoop::main().reset();
        m_defaults = std::make_shared<base::UserDefaults>();
        base::UserDefaults::setStandardForTesting(m_defaults);
        base::Bundle::setLibraryBundlePath(LECTORO_BUNDLE_DIR);
        m_storage = std::filesystem::temp_directory_path()
            / ("lectoro-readingaids-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++));
        std::filesystem::create_directories(m_storage);
        m_service = companion::InProcessService::create();
        m_framework = companion::makeFramework(companion::FrameworkOptions { m_storage.string(), m_service });
        setCompanionFramework(m_framework);
        Reachability::setSourceFactory([online = m_online](ReachabilitySource::Target, const std::string&) {
            auto source = std::make_shared<SwitchableReachability>();
            source->online = online;
            return source;
        });
    }
    void TearDown() override
    {
        // The factory and framework are dropped before the run loop is reset and the defaults and
        // bundle are taken away.
        Reachability::setSourceFactory(nullptr);
        setCompanionFramework(nullptr);
        m_framework.reset();
        base::RunLoop::main().reset();
        base::UserDefaults::setStandardForTesting(nullptr);
        base::Bundle::setLibraryBundlePath("");
        std::error_code ignored;
        std::filesystem::remove_all(m_storage, ignored);
    }

    void setOnline(bool online) { *m_online = online; }
    // Runs the run loop until the service and any speech have answered.
    static void settle(double seconds = 1)
    {
        uitest::runUntilSettled();
        base::RunLoop::main().advanceBy(seconds);
        uitest::runUntilSettled();
    }
    static std::string topAlertMessage()
    {
        auto alert = uitest::topmostAlert();
        // Returns "(no alert)" when none is up, so a failed comparison shows that instead of an
        // empty message.
        return alert ? alert->message().value_or("") : std::string("(no alert)");
    }

    uitest::UIScope m_ui;
    std::shared_ptr<base::UserDefaults> m_defaults;
    std::shared_ptr<companion::InProcessService> m_service;
    std::shared_ptr<companion::Framework> m_framework;
    std::shared_ptr<bool> m_online = std::make_shared<bool>(true);
    std::filesystem::path m_storage;
    // Inline static, so the header can be included in several test files without a separate
    // definition.
    static inline int s_counter = 0;
};

} // namespace lectoro::testing
