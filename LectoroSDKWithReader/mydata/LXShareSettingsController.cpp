/*
 * Runs the share-settings dialog around a ShareSettingsModel. setData drops null classes and
 * rebuilds the model from the settings type, the note and the user's first role id, so those
 * inputs must be set before it. viewDidLoad and viewWillAppear then show the first class's users.
 * Each box tap goes to the model and is followed by a redraw, updateButton (the all-boxes mirror
 * the model) and refreshDone (Done follows the model's verdict). The class picker is a plain view
 * of buttons under the class row, one per class, and the choice is made by index. Done saves
 * either the class lists or the note's sharing, and on a presented tablet dialog only after the
 * dismissal finishes. Cancel and a tap beside the card both report a cancel to the delegate.
 */
#include "LectoroSDKWithReader/mydata/LXShareSettingsController.h"

#include "LectoroSDKWithReader/foundation/AccessibilityManager.h"
#include "LectoroSDKWithReader/foundation/AlertView.h"
#include "LectoroSDKWithReader/foundation/DeviceHelpers.h"
#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/LectoroNetworkManager.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/mydata/MyDataStyle.h"
#include "LectoroSDKWithReader/mydata/ShareSettingsStyle.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookClassInfoVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "platform/base/Strings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"

#include <algorithm>

namespace lectoro {

namespace {

// Fixed height whatever the class count: four 36-high entries fit inside it in full.
constexpr double sharePickerHeight = 150;

// The role id every class is stamped with: the first role's "id" of the signed-in user.
std::string shareRoleID(const std::shared_ptr<LectoroUser>& user)
{
    // Empty text when there is no user, no role list, an empty list, or a null "id".
    if (!user)
        return {};
    const auto* roles = user->roles.asList();
    if (!roles || roles->empty())
        return {};
    const base::Value& id = roles->front()["id"];
    return id.isNull() ? std::string() : id.description();
}


// Taps beside the dialog's card close a tablet dialog; never a tap on the card itself.
class ShareSettingsTapBeside final : public ui::GestureRecognizerDelegate {
public:
    explicit ShareSettingsTapBeside(std::weak_ptr<LXShareSettingsController> dialog)
        : m_dialog(std::move(dialog))
    {
    }
    bool shouldReceiveTouch(ui::GestureRecognizer&, ui::View* touched) override
    {
        auto dialog = m_dialog.lock();
        // Only a touch whose hit view is the root view itself counts; a touch on the card or
        // anything inside it hits a subview and is refused.
        if (!dialog || !dialog->isViewLoaded() || touched != dialog->view().get())
            return false;
        // Even then, tap-beside closes only on a tablet, and only for class settings or a dialog
        // opened from My Data.
        return isIpad()
            && (dialog->settingsType() == LXShareSettingsController::classSettings
                || dialog->isFromMydataController());
    }

private:
    std::weak_ptr<LXShareSettingsController> m_dialog;
};

} // namespace

double shareBoxFontSize()
{
    return isIpad() ? 22 : 18;
}

ui::Font shareLightFont(double size)
{
    // The custom font at this weight when there is one, otherwise the system font at the same
    // size.
    return getCustomFontForWeight(size, ui::FontWeight::Light).value_or(ui::Font::systemFont(size));
}

ui::Font shareRegularFont(double size)
{
    return getCustomFontForWeight(size, ui::FontWeight::Regular).value_or(ui::Font::systemFont(size));
}

bool shareKeyIs(const std::string& key, const char* wanted)
{
    // Only the key is lowercased, so wanted must already be lowercase: "Teacher" matches
    // "teacher", but never a wanted of "Teacher".
    return base::lowercase(key) == wanted;
}

std::shared_ptr<LXShareSettingsController> LXShareSettingsController::create()
{
    return std::shared_ptr<LXShareSettingsController>(new LXShareSettingsController());
}

std::shared_ptr<LXShareSettingsController> LXShareSettingsController::self()
{
    // shared_from_this yields the base type, so it is cast down; the object must already be owned
    // by a shared_ptr, as create makes it.
    return std::static_pointer_cast<LXShareSettingsController>(shared_from_this());
}

void LXShareSettingsController::setData(std::vector<std::shared_ptr<SDKBookClassInfoVO>> classes)
{
    // Null entries are dropped so that picker positions and getDataForIndex indexes line up with
    // the model's list.
    std::erase(classes, nullptr);
    m_classes = std::move(classes);
    // A new model on each call drops any unsaved choices. It reads the settings type and the note
    // now, so later setters do not reach it.
    m_model = std::make_unique<ShareSettingsModel>(static_cast<int16_t>(m_settingsType), m_highlightVO);
    m_model->setData(m_classes, shareRoleID(m_user));
}

std::shared_ptr<SDKBookClassInfoVO> LXShareSettingsController::currentClass() const
{
    return m_model ? m_model->bookClassInfo() : nullptr;
}

void LXShareSettingsController::selectClassAtIndex(size_t index)
{
    // Before setData, or for an index past the end, nothing changes.
    if (!m_model || index >= m_classes.size())
        return;
    m_model->selectClass(index);
    // Before the view loads, only the model changes; the picker is closed in both cases.
    if (isViewLoaded()) {
        if (auto title = view()->viewWithTag(classTitleTag))
            std::static_pointer_cast<ui::Button>(title)->setTitle(m_classes[index]->classTitle);
        m_table->reloadData();
        updateButton();
        refreshDone();
    }
    closePicker();
}

bool LXShareSettingsController::isDoneEnabled() const
{
    // False until setData has built a model.
    return m_model && m_model->isDoneEnabled();
}

// MARK: - Building

void LXShareSettingsController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Every view must exist before the font, note layout and table steps below touch them.
    buildViews();
    updateFont();
    updateViewForNoteShare();
    m_table->setTag(userTableTag);
    // self() needs the shared ownership that create sets up.
    m_table->setDataSource(self());
    m_table->setDelegate(self());
    m_table->registerCellClass<LXShareSettingsCell>(LXShareSettingsCell::reuseIdentifier);
    updateView();
    std::weak_ptr<LXShareSettingsController> weak = self();
    m_tapBeside = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto dialog = weak.lock())
            dialog->dismissController();
    });
    // The gate is kept alive in this member; it lets through only the taps described in
    // ShareSettingsTapBeside.
    m_tapBesideGate = std::make_shared<ShareSettingsTapBeside>(weak);
    m_tapBeside->setDelegate(m_tapBesideGate);
    m_tapBeside->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(m_tapBeside);

    m_backBtn->setAccessibilityIdentifier("shareSettingsBackBtn");
    m_headerTitleBtn->setAccessibilityIdentifier("shareSettingsTitleButton");
    m_classNameButton->setAccessibilityIdentifier("shareSettingsClassNameBtn");
    m_dropDownButton->setAccessibilityIdentifier("shareSettingsDropDownBtn");
    m_topShareLabel->setAccessibilityIdentifier("shareSettingsShareLabel");
    m_shareAllButton->setAccessibilityIdentifier("shareSettingsShareAllBtn");
    m_receiveLabel->setAccessibilityIdentifier("shareSettingsReceiveLabel");
    m_receiveAllButton->setAccessibilityIdentifier("shareSettingsReceiveAllBtn");
    m_cancelButton->setAccessibilityIdentifier("shareSettingsCancelBtn");
    m_doneButton->setAccessibilityIdentifier("shareSettingsDoneBtn");
    addReaderAccessibilityOn(*m_backBtn, "BackButton", "");
    addReaderAccessibilityOn(*m_dropDownButton, "ReaderShareSettingsDropDownButton", "");
    addReaderAccessibilityOn(*m_selectedTextTextView, "ReaderStickyNotesSelectedTextTextView", "");
    addReaderAccessibilityOn(*m_noteTextView, "ReaderStickyNotesNoteTextView", "");
    // The column titles only name the boxes below them, which say what they are.
    m_topShareLabel->setIsAccessibilityElement(false);
    m_receiveLabel->setIsAccessibilityElement(false);

    // A dialog shown without an appearance pass (a child view slid in) still lists its users.
    getDataForIndex(0);
    updateButton();
}

void LXShareSettingsController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    updateView();
    // Each appearance shows the first class's title and users again.
    getDataForIndex(0);
    updateButton();
}

// MARK: - Showing a class

void LXShareSettingsController::getDataForIndex(size_t index)
{
    if (!m_model || index >= m_classes.size())
        return;
    m_model->getDataForIndex(index);
    if (auto title = view()->viewWithTag(classTitleTag))
        std::static_pointer_cast<ui::Button>(title)->setTitle(m_classes[index]->classTitle);
    // When sharing is not allowed, the message replaces the list and both all-boxes stop taking
    // touches.
    if (m_model->isSharingShown()) {
        m_noDataLabel->setHidden(true);
        m_table->setHidden(false);
    } else {
        m_noDataLabel->setText(mydata::text("ANNOTATIONS_SHARING_NOT_ALLOWED"));
        m_noDataLabel->setHidden(false);
        m_table->setHidden(true);
        m_shareAllButton->setUserInteractionEnabled(false);
        m_receiveAllButton->setUserInteractionEnabled(false);
    }
    // An empty user list wins over the branch above: the no-data label shows, the all-selection
    // row gives its room to the list, and the table hides.
    if (m_model->userDictionary().empty()) {
        m_noDataLabel->setHidden(false);
        setAllSelectionShown(false);
        m_table->setHidden(true);
    }
    m_table->reloadData();
    refreshDone();
}

void LXShareSettingsController::updateButton()
{
    // With no model, both all-boxes show as ticked.
    bool shareTicked = !m_model || m_model->isShareAllTicked();
    bool receiveTicked = !m_model || m_model->isReceiveAllTicked();
    m_shareAllButton->setSelected(shareTicked);
    m_receiveAllButton->setSelected(receiveTicked);
    addReaderAccessibilityOn(*m_shareAllButton, "ReaderShareSettingsShareAllButton",
        mydata::text(shareTicked ? "ACCESSIBILITY_CHECKED" : "ACCESSIBILITY_UNCHECKED"));
    addReaderAccessibilityOn(*m_receiveAllButton, "ReaderShareSettingsReceiveAllButton",
        mydata::text(receiveTicked ? "ACCESSIBILITY_CHECKED" : "ACCESSIBILITY_UNCHECKED"));
}

void LXShareSettingsController::refreshDone()
{
    bool enabled = isDoneEnabled();
    m_doneButton->setUserInteractionEnabled(enabled);
    // A disabled Done ignores touches and is drawn at half opacity.
    m_doneButton->setAlpha(enabled ? 1.0 : 0.5);
}

// MARK: - Boxes

void LXShareSettingsController::shareAllButtonTapped()
{
    if (!m_model)
        return;
    // The model is asked for the opposite of what the all-box shows. updateButton then reads the
    // result back from the model, so the box shows the model's answer.
    m_model->shareAll(!m_shareAllButton->isSelected());
    m_table->reloadData();
    updateButton();
    refreshDone();
}

void LXShareSettingsController::receiveAllButtonTapped()
{
    if (!m_model)
        return;
    m_model->receiveAll(!m_receiveAllButton->isSelected());
    m_table->reloadData();
    updateButton();
    refreshDone();
}

void LXShareSettingsController::didShareSettingEnabled(bool enabled, int64_t userId)
{
    if (!m_model)
        return;
    m_model->didShareSettingEnabled(enabled, userId);
    updateButton();
    // The whole table reloads so every row shows the model's state after the change.
    m_table->reloadData();
    refreshDone();
}

void LXShareSettingsController::didReceiveSettingEnabled(bool enabled, int64_t userId)
{
    if (!m_model)
        return;
    // The box already shows its state: no reload.
    m_model->didReceiveSettingEnabled(enabled, userId);
    updateButton();
    refreshDone();
}

void LXShareSettingsController::didShareNoteWillAllStudents(ui::Button& box)
{
    if (!m_model)
        return;
    box.setSelected(!box.isSelected());
    m_model->didShareNoteWillAllStudents(box.isSelected());
    // The all-boxes and the rows are redrawn from the model.
    updateButton();
    m_table->reloadData();
    refreshDone();
}

void LXShareSettingsController::didShareNoteWillAllTeachers(ui::Button& box)
{
    if (!m_model)
        return;
    box.setSelected(!box.isSelected());
    m_model->didShareNoteWillAllTeachers(box.isSelected());
    updateButton();
    m_table->reloadData();
    refreshDone();
}

// MARK: - Class picker

void LXShareSettingsController::classListButtonTapped(ui::Button& tapped)
{
    // Both picker parts take the same state, so tapping either one opens or closes the list alike.
    bool open = !tapped.isSelected();
    for (const auto& part : { m_dropDownButton, m_classNameButton })
        part->setSelected(open);
    if (!open) {
        m_dropDownButton->setTitle(std::string(ICON_DOWNARROW));
        closePicker();
        return;
    }
    m_dropDownButton->setTitle(std::string(ICON_UPARROW));
    // Any earlier list is removed first, so there is never more than one open.
    closePicker();
    const ui::Rect frame = pickerFrame();
    m_pickerView = ui::View::create(frame);
    m_pickerView->layer()->setBorderWidth(1);
    if (m_theme)
        m_pickerView->layer()->setBorderColor(mydata::colour(m_theme->settings_box_border_color()));
    m_pickerView->setBackgroundColor(ui::Color::white());
    std::weak_ptr<LXShareSettingsController> weak = self();
    double rowHeight = 36;
    for (size_t index = 0; index < m_classes.size(); ++index) {
        // Entry i sits at y = 36 × i, so the third class (index 2) starts at 72.
        auto entry = ui::Button::create(ui::Rect { 0, rowHeight * double(index), frame.size.width, rowHeight });
        // Flexible width lets the entries follow the picker when placeOpenPicker resizes it.
        entry->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
        entry->setTitle(m_classes[index]->classTitle);
        entry->setFont(shareLightFont(16));
        entry->setTitleColor(ui::Color::black());
        // Entries are told apart by position, never by title: two classes may share one.
        entry->addTarget(ui::ControlEvent::TouchUpInside, [weak, index](ui::Control&) {
            if (auto dialog = weak.lock())
                dialog->selectClassAtIndex(index);
        });
        m_pickerView->addSubview(entry);
    }
    // Added to the root view, not the class row, so it can reach below the row and lie over the
    // views there.
    view()->addSubview(m_pickerView);
}

ui::Rect LXShareSettingsController::pickerFrame()
{
    // The class row in root-view coordinates: a row at (20, 100, 300, 40) gives a picker at (20,
    // 140, 300, 150).
    const ui::Rect row = m_classContainerView->convertRectTo(m_classContainerView->bounds(), view().get());
    return { row.origin.x, row.maxY(), row.size.width, sharePickerHeight };
}

void LXShareSettingsController::placeOpenPicker()
{
    if (!m_pickerView)
        return;
    // Layout runs first so the class row's frame already reflects the new size.
    view()->layoutIfNeeded();
    m_pickerView->setFrame(pickerFrame());
}

void LXShareSettingsController::closePicker()
{
    if (m_pickerView)
        m_pickerView->removeFromSuperview();
    // After the reset, isPickerOpen is false.
    m_pickerView.reset();
}

std::vector<std::shared_ptr<ui::Button>> LXShareSettingsController::pickerEntries() const
{
    std::vector<std::shared_ptr<ui::Button>> entries;
    if (m_pickerView) {
        // The picker holds only the entry buttons added in classListButtonTapped, so each subview
        // is cast to a button.
        for (const auto& sub : m_pickerView->subviews())
            entries.push_back(std::static_pointer_cast<ui::Button>(sub));
    }
    return entries;
}

// MARK: - Saving and closing

void LXShareSettingsController::saveShareSettings()
{
    if (!m_model)
        return;
    auto listener = m_delegate.lock();
    if (m_settingsType == classSettings) {
        // The model builds the chosen class; when it returns null, nothing is reported.
        auto chosen = m_model->saveClassSettings();
        if (chosen && listener)
            listener->didClickOnShareSettingsSaveButton(chosen);
        return;
    }
    std::optional<std::string> colour;
    std::optional<std::string> text;
    // Colour and text go to the model only when given. Whitespace-only text such as " \n" counts
    // as none, so the model gets nullopt.
    if (!m_selectedColor.empty())
        colour = m_selectedColor;
    if (!base::trimWhitespaceAndNewlines(m_noteText).empty())
        text = m_noteText;
    auto note = m_model->saveNoteSharing(colour, text);
    if (note && listener)
        listener->didClickOnNoteShareSettingsSaveButton(note);
}

void LXShareSettingsController::doneButtonTapped()
{
    // Done can also be reached by code, so it checks again here.
    if (!isDoneEnabled())
        return;
    // Only book-level settings need the network; note sharing saves offline.
    if (m_settingsType == classSettings && !LectoroNetworkManager::getInstance().isInternetAvailable()) {
        AlertView::sharedManager().presentAlertWithTitle(mydata::text("ERROR_ALERT_TITLE"),
            mydata::text("INTERNET_UNAVAILABLE_MESSAGE"), std::vector<std::string> { mydata::text("OK") }, self(),
            [](int64_t, const std::string&) {});
        return;
    }
    if (isIpad() && presentingViewController()) {
        // Saved once the card has gone: what the service answers (a failure's alert) then
        // finds My Data free to show it.
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        // If the controller is gone when the dismissal ends, nothing is saved.
        dismissViewControllerAnimated(true, [weak] {
            if (auto self = weak.lock())
                static_cast<LXShareSettingsController&>(*self).saveShareSettings();
        });
        return;
    }
    // When not presented, or not on a tablet, the save happens at once and the dialog stays.
    saveShareSettings();
}

void LXShareSettingsController::cancelButtonTapped()
{
    if (auto listener = m_delegate.lock())
        listener->didClickOnShareSettingsCancelButton();
    // The delegate always hears of a cancel, but the dialog closes itself only on a tablet, for My
    // Data or class settings.
    if (isIpad() && (m_isFromMydataController || m_settingsType == classSettings))
        closeSelfOnTablet();
}

void LXShareSettingsController::dismissController()
{
    if (auto listener = m_delegate.lock())
        listener->didClickOnShareSettingsCancelButton();
    closeSelfOnTablet();
}

void LXShareSettingsController::closeSelfOnTablet()
{
    // Does nothing when the dialog was not presented.
    if (presentingViewController())
        dismissViewControllerAnimated(true);
}

void LXShareSettingsController::saveClassSettings(
    const base::Value::List& shareList, const base::Value::List& receiveList)
{
    // The lists are written straight into the current class record, bypassing the model; without a
    // current class, nothing happens.
    auto chosen = currentClass();
    if (!chosen)
        return;
    chosen->shareList = base::Value(shareList);
    chosen->receiveList = base::Value(receiveList);
    if (auto listener = m_delegate.lock())
        listener->didClickOnShareSettingsSaveButton(chosen);
}

void LXShareSettingsController::saveNoteSharing(const base::Value::List& sharedUsers)
{
    if (!m_highlightVO)
        return;
    m_highlightVO->sharedUsers = base::Value(sharedUsers);
    // The note is marked shared, not synced and not submitted.
    m_highlightVO->isShare = true;
    m_highlightVO->setIsSynced(false);
    m_highlightVO->setIsCollabSubmitted(false);
    // Colour and text replace the note's own only when both are given; one alone leaves both
    // unchanged.
    if (!m_selectedColor.empty() && !base::trimWhitespaceAndNewlines(m_noteText).empty()) {
        m_highlightVO->backgroundColor = m_selectedColor;
        m_highlightVO->noteText = m_noteText;
    }
    if (auto listener = m_delegate.lock())
        listener->didClickOnNoteShareSettingsSaveButton(m_highlightVO);
}

} // namespace lectoro
