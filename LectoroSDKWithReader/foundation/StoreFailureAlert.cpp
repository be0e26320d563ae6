/*
 * Picks which storage message a failed save shows and presents it once no screen is in transition.
 * The alert is a self-rescheduling closure posted to the main run loop: each try walks to the
 * topmost presented screen and shows the alert there. If something is still animating, or an alert
 * is already up, the closure posts itself again half a second later. Every try is tied to
 * `lifetime`, so nothing is shown after it expires.
 */
#include "LectoroSDKWithReader/foundation/StoreFailureAlert.h"

#include "LectoroSDKWithReader/foundation/AlertView.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"

#include <vector>

namespace lectoro {

std::optional<std::string> storeFailureMessageKey(const base::Error& error)
{
    using Code = YSDBManagerErrorCode;
    // Any code other than InvalidText and Full, including ones outside the enum, gives the
    // unavailable message.
    const auto code = static_cast<Code>(error.code);
    if (code == Code::InvalidText)
        return std::nullopt;
    return code == Code::Full ? "DEVICE_STORAGE_FULL_MESSAGE" : "DEVICE_STORAGE_UNAVAILABLE_MESSAGE";
}

void presentStoreFailureAlert(std::weak_ptr<ui::ViewController> root, std::weak_ptr<const void> lifetime,
    const std::string& messageKey, const std::function<std::string(const std::string&)>& localize)
{
    const std::string title = localize("FAILED_TO_SAVE_ON_DEVICE");
    const std::string message = localize(messageKey);
    const std::string ok = localize("OK");
    // The closure holds only a weak pointer to itself to avoid a reference cycle; each retry's
    // captured `again` keeps it alive until that retry runs.
    auto tell = std::make_shared<std::function<void(int)>>();
    *tell = [root, lifetime, title, message, ok, weakTell = std::weak_ptr<std::function<void(int)>>(tell)](
                int attemptsLeft) {
        auto presenter = root.lock();
        if (!presenter || lifetime.expired())
            return;
        bool busy = false;
        // This walks up to the topmost presented controller and notes whether any controller on
        // the way is still being presented or dismissed.
        while (auto above = presenter->presentedViewController()) {
            busy = busy || above->isBeingPresented() || above->isBeingDismissed();
            presenter = above;
        }
        // An alert already on top counts as busy too, so this alert never stacks over another one.
        if (busy || std::dynamic_pointer_cast<ui::AlertController>(presenter)) {
            auto again = weakTell.lock();
            if (again && attemptsLeft > 0)
                base::RunLoop::main().postDelayed(0.5, lifetime, [again, attemptsLeft] { (*again)(attemptsLeft - 1); });
            return;
        }
        AlertView::sharedManager().presentAlertWithTitle(
            title, message, std::vector<std::string> { ok }, presenter, [](int64_t, const std::string&) {});
    };
    // Even the first try is posted rather than run, so a caller that is dismissing its own screen
    // finishes doing so first.
    base::RunLoop::main().post(lifetime, [tell] { (*tell)(20); });
}

} // namespace lectoro
