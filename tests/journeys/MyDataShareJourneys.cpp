// My Data's class share settings when the network or the service fails them: offline, Done
// says the internet is away; online, a save the service refuses is told as the failure it is.

#include "journeys/MyDataJourneySupport.h"

#include "companion/service/InProcessService.h"

#include <algorithm>

namespace lectoro::journeys {
namespace {

class MyDataShareJourney : public MyDataJourney {
protected:
    size_t sharesSent()
    {
        auto requests = inProcessService().requests();
        return static_cast<size_t>(std::count_if(requests.begin(), requests.end(),
            [](const auto& request) { return request.operation == companion::op::highlightShare; }));
    }
};

// The network as the journey sets it, for as long as the journey runs; a fresh process's
// network after it, so no later journey starts offline.
class JourneyNetworkSwitch {
public:
    JourneyNetworkSwitch()
    {
        Reachability::setSourceFactory([online = m_online](ReachabilitySource::Target, const std::string&) {
            return std::make_shared<testing::JourneyNetwork>(online);
        });
        LectoroNetworkManager::getInstance().setInternetReachability(Reachability::reachabilityForInternetConnection());
    }
    ~JourneyNetworkSwitch()
    {
        Reachability::setSourceFactory(nullptr);
        LectoroNetworkManager::getInstance().setInternetReachability(Reachability::reachabilityForInternetConnection());
    }
    void setOnline(bool online) { *m_online = online; }

private:
    std::shared_ptr<bool> m_online = std::make_shared<bool>(true);
};

// Offline, the class's share settings are not sent: Done says the internet is away and
// leaves the panel with the reader's change for when it is back.
TEST_P(MyDataShareJourney, TheClassShareSettingsSayTheyCannotBeSavedOffline)
{
    JourneyNetworkSwitch network;
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    auto sharing = openClassShareSettings(*reader);
    ASSERT_TRUE(sharing) << "the class's share settings show";
    ASSERT_TRUE(tapAndSettle(*sharing->shareAllButton()));
    ASSERT_TRUE(sharing->isDoneEnabled()) << "a change waits to be saved";
    network.setOnline(false);
    ASSERT_TRUE(tapAndSettle(*sharing->doneButton()));
    auto alert = uitest::topmostAlert();
    ASSERT_TRUE(alert) << "offline, Done says why nothing is saved";
    EXPECT_EQ(alert->alertTitle().value_or(""), LocalizationHelper::localizedStringWithKey("ERROR_ALERT_TITLE"));
    EXPECT_EQ(alert->message().value_or(""), LocalizationHelper::localizedStringWithKey("INTERNET_UNAVAILABLE_MESSAGE"));
    picture("share-settings-offline");
    ASSERT_TRUE(uitest::tapActionAtIndex(0));
    settle();
    EXPECT_TRUE(sharing->view()->isInWindow()) << "the panel stays with the change";
    EXPECT_TRUE(sharing->isDoneEnabled());
    ASSERT_TRUE(tapAndSettle(*sharing->cancelButton()));
}


// Online, the service refuses the class's share settings: the reader is told the save
// failed, in the service's words, over My Data.
TEST_P(MyDataShareJourney, AShareTheServiceRefusesIsToldAsAFailure)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    auto sharing = openClassShareSettings(*reader);
    ASSERT_TRUE(sharing) << "the class's share settings show";
    ASSERT_TRUE(tapAndSettle(*sharing->shareAllButton()));
    const size_t sharesBefore = sharesSent();
    inProcessService().scriptNext(companion::op::highlightShare,
        companion::ServiceAnswer::failure(base::Error::make("service", 500, "The share lists could not be saved.")));
    ASSERT_TRUE(tapAndSettle(*sharing->doneButton()));
    uitest::completePresentations();
    settle();
    EXPECT_EQ(sharesSent(), sharesBefore + 1)
        << "the settings went to the service";
    auto alert = uitest::topmostAlert();
    ASSERT_TRUE(alert) << "the refused save is told";
    EXPECT_EQ(alert->alertTitle().value_or(""), LocalizationHelper::localizedStringWithKey("FAILED_TO_SAVE_HIGHLIGHT_DATA"));
    EXPECT_EQ(alert->message().value_or(""), "The share lists could not be saved.");
    picture("share-failed");
    ASSERT_TRUE(uitest::tapActionAtIndex(0));
    settle();
    EXPECT_FALSE(uitest::topmostAlert());
}

INSTANTIATE_TEST_SUITE_P(Holdings, MyDataShareJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
