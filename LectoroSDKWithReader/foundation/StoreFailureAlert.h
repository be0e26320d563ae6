#pragma once

// Telling the user that the device did not keep their work. Saves keep failing the same way
// until the storage changes, so each screen that saves (the reader, a media book's player)
// tells once while its book is open; the texts come from the caller's own language bundle.

#include "platform/base/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ViewController;
}

namespace lectoro {

// The message key for a save the store refused: the disk is full, or the storage cannot be
// written. None when the refusal is that one record's own (a text the store cannot carry).
std::optional<std::string> storeFailureMessageKey(const base::Error&);

// The "FAILED_TO_SAVE_ON_DEVICE" alert, over whatever the user is working in above `root`.
// The save is often the last step of a screen that is going (the note editor after a note is
// saved), so the alert waits until no screen is coming or going, trying for ten seconds.
// Nothing is shown once `lifetime` has gone or `root` has.
void presentStoreFailureAlert(std::weak_ptr<ui::ViewController> root, std::weak_ptr<const void> lifetime,
    const std::string& messageKey, const std::function<std::string(const std::string&)>& localize);

} // namespace lectoro
