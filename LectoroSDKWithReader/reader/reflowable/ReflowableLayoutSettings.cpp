/*
 * Runs the reader's reflowable layout sheet: it creates and themes the sheet, seeds it from the
 * book's font-settings record and installs the handlers the sheet calls. Most change handlers take
 * the same path: update the record, send an analytics event carrying the option's display name,
 * update the shared configuration, push the change to the renderer if it is still alive, refresh
 * the slider or page-count chrome, then save the record to the store. The record lives on the EPUB
 * book given to setBook, so that call must come before the sheet is shown for choices to be seeded
 * or kept. Handlers check a weak reference to m_alive, so calls that arrive after this object is
 * destroyed do nothing. Reset and dismissal drop m_sheet, so the next show builds a new sheet.
 */
#include "LectoroSDKWithReader/reader/reflowable/ReflowableLayoutSettings.h"

#include "LectoroSDKWithReader/foundation/DeviceHelpers.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/reader/LectoroReaderEventConstant.h"
#include "LectoroSDKWithReader/reader/ReaderActiveMode.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowableLayoutSettingSheet.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageCount.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageSlider.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowableReaderConfiguration.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "platform/base/Value.h"

#include <cmath>

namespace lectoro {

namespace {

using Events = LectoroReaderEventConstant;

} // namespace

const std::vector<std::string>& ReflowableLayoutSettings::readerModeNames()
{
    // The position is the enum value: mode 0 sends "Day Mode" and mode 2 sends "Night Mode", so
    // reordering this list changes what analytics reports.
    static const std::vector<std::string> names { "Day Mode", "Sepia Mode", "Night Mode", "Default Mode" };
    return names;
}

const std::vector<std::string>& ReflowableLayoutSettings::textAlignmentNames()
{
    static const std::vector<std::string> names { "Left Align", "Center Align", "Right Align",
        "Justify Align", "Default Align" };
    return names;
}

const std::vector<std::string>& ReflowableLayoutSettings::lineSpacingNames()
{
    static const std::vector<std::string> names { "Default Line Spacing", "Narrow Line Spacing",
        "Normal Line Spacing", "Wide Line Spacing" };
    return names;
}

const std::vector<std::string>& ReflowableLayoutSettings::marginNames()
{
    static const std::vector<std::string> names { "Default Margin", "Narrow Margin", "Normal Margin",
        "Wide Margin" };
    return names;
}

const std::vector<std::string>& ReflowableLayoutSettings::fontFamilies()
{
    // Handed to the sheet as its family choices, in this order.
    static const std::vector<std::string> names { "FONTSETTING_FONTFAMILY_DEFAULT", "Open Sans", "Georgia",
        "Noto Serif" };
    return names;
}

ReflowableLayoutSettings::ReflowableLayoutSettings(
    ReflowableLayoutSettingsHost& host, ReflowableLayoutSettingsDependencies dependencies)
    : m_host(host)
    , m_dependencies(std::move(dependencies))
{
    // Every change handler and both resets dereference the configuration without a check, so this
    // fallback fills it when the caller passed none.
    if (!m_dependencies.configuration)
        m_dependencies.configuration = ReflowableReaderConfiguration::sharedInstance();
}

ReflowableLayoutSettings::~ReflowableLayoutSettings() = default;

std::string ReflowableLayoutSettings::convertFontSettingsEnumToString(
    int64_t value, const std::vector<std::string>& names)
{
    // For example, mode 4 checked against the four reader-mode names returns "", so an
    // out-of-range value sends an empty event value instead of reading past the vector.
    if (value < 0 || value >= static_cast<int64_t>(names.size()))
        return {};
    return names[static_cast<size_t>(value)];
}

std::shared_ptr<ReaderFontSettingsVO> ReflowableLayoutSettings::settingsRecord() const
{
    // Only an EPUB book carries the record. With no book set, or another book type, this returns
    // null: handlers then skip the record and saveReaderFontSetting stores nothing.
    auto* book = dynamic_cast<EPUBBookVO*>(m_book.get());
    if (!book)
        return nullptr;
    // Creating an empty record here means the first change on a book with no stored choices still
    // has a record to write to and save.
    if (!book->userReaderFontSettings)
        book->userReaderFontSettings = std::make_shared<ReaderFontSettingsVO>();
    return book->userReaderFontSettings;
}

void ReflowableLayoutSettings::showReflowableLayoutSettingControllerView()
{
    if (!m_sheet)
        m_sheet = ReflowableLayoutSettingSheet::create();
    m_host.setActiveMode(ReaderActiveModeReflowableSettings);
    m_sheet->setModalPresentationStyle(ui::ModalPresentationStyle::OverCurrentContext);
    m_sheet->customFontNameForLayout = "OpenSans";
    configureFontSettingOptions();
    configureFontSettingTheme();

    // The sheet is seeded only when a record exists; otherwise it keeps its own values and gets no
    // family list. Pagination is shown as the inverse of the stored scroll flag.
    if (auto settings = settingsRecord()) {
        m_sheet->readerModeEnable = settings->readerMode;
        m_sheet->fontFamilyArray = fontFamilies();
        m_sheet->fontSize = settings->fontSize;
        m_sheet->currentFontFamily = settings->fontFamily;
        m_sheet->paginationEnable = !settings->scrollEnabled;
        m_sheet->currentTextAlignment = settings->textAlignment;
        m_sheet->currentLineSpacing = settings->lineSpacing;
        m_sheet->currentMargin = settings->margin;
    }
    // Runs after seeding; it reads m_book to decide whether the margin row is shown.
    configureFontSettingView();
    // Runs on every show, so a reused sheet has its earlier handlers replaced.
    installHandlers();

    std::weak_ptr<const void> alive = m_alive;
    auto sheet = m_sheet;
    // The sheet is presented only once the top and bottom bars are off screen. The lambda holds
    // its own copy of the sheet, so it still presents if m_sheet was cleared in the meantime. It
    // does nothing once this object is gone or when the host has no presenter.
    m_host.moveTopAndBottomOffScreen(true, [this, alive, sheet] {
        if (!alive.lock())
            return;
        if (auto presenter = m_host.layoutSettingsPresenter())
            presenter->presentViewController(sheet, false);
    });
}

void ReflowableLayoutSettings::configureFontSettingOptions()
{
    if (!m_sheet)
        return;
    // These are raw enum values. Reader modes are listed Night, Day, Sepia by the indexing of
    // readerModeNames. Line spacing and margin offer 1 to 3, leaving out value 0, which is the
    // Default entry in their name lists.
    m_sheet->textAlignmentOptions = { 0, 1, 2, 3 };
    m_sheet->lineSpacingOptions = { 1, 2, 3 };
    m_sheet->readerMarginOptions = { 1, 2, 3 };
    m_sheet->readerModeOptions = { 2, 0, 1 };
}

void ReflowableLayoutSettings::configureFontSettingTheme()
{
    // Without a theme, the sheet keeps its own colours.
    if (!m_sheet || !m_dependencies.theme)
        return;
    const auto& theme = *m_dependencies.theme;
    m_sheet->backgroundColorForView = theme.fontSettings_popup_background();
    m_sheet->borderColor = theme.fontSettings_popup_border();
    m_sheet->textColor = theme.fontSettings_font_text_color();
    m_sheet->titleTextColor = theme.fontSettings_selected_text_color();
    m_sheet->buttonBorderColor = theme.fontSettings_font_box_border_color();
    m_sheet->buttonTitleColor = theme.fontSettings_other_icon_color();
    m_sheet->selectedButtonBorderColor = theme.fontSettings_font_selected_icon_border();
    m_sheet->selectedButtonTitleColor = theme.fontSettings_other_selected_icon_color();
    m_sheet->resetButtonTitleColor = theme.fontSettings_reset_color();
    m_sheet->sliderThumbColor = theme.fontSettings_font_pointer_bg();
    m_sheet->sliderTrackTintColor = theme.fontSettings_other_brightness_slider_color();
    m_sheet->scrollSwitchTintColor = theme.fontSettings_Other_ScrollView_selected_Tab_bg();
    m_sheet->fontFamilyThemeColor = theme.fontSettings_font_more_icon_color();
    m_sheet->separationLineColor = theme.fontSettings_font_divider_color();
}

void ReflowableLayoutSettings::configureFontSettingView()
{
    if (!m_sheet)
        return;
    m_sheet->fontFamilyViewEnabled = true;
    m_sheet->fontSizeViewEnabled = true;
    m_sheet->scrollModeViewEnabled = true;
    m_sheet->readerModeViewEnabled = true;
    m_sheet->alignmentViewEnabled = true;
    m_sheet->lineSpacingViewEnabled = true;
    auto* book = dynamic_cast<const EPUBBookVO*>(m_book.get());
    const bool authorReflow = book && book->isEpubTypeAuthorReflow();
    // The margin row is hidden only for an author-reflow EPUB on a device other than an iPad; with
    // no book or a non-EPUB book it is shown.
    m_sheet->marginViewEnabled = isIpad() || !authorReflow;
}

void ReflowableLayoutSettings::installHandlers()
{
    std::weak_ptr<const void> alive = m_alive;
    // Wraps a member-function pointer in a callable that forwards whatever arguments the sheet
    // passes. The weak lock is checked on each call, so a sheet that outlives this object calls
    // nothing.
    auto guarded = [this, alive](auto action) {
        return [this, alive, action](auto... arguments) {
            if (alive.lock())
                (this->*action)(arguments...);
        };
    };
    m_sheet->fontFamilyDidChange = guarded(&ReflowableLayoutSettings::fontFamilyDidChange);
    m_sheet->fontSizeDidChange = guarded(&ReflowableLayoutSettings::fontSizeDidChange);
    m_sheet->didEnablePagination = guarded(&ReflowableLayoutSettings::didEnablePagination);
    m_sheet->didChangeReaderMode = guarded(&ReflowableLayoutSettings::didChangeReaderMode);
    m_sheet->didChangeTextAliginment = guarded(&ReflowableLayoutSettings::didChangeTextAlignment);
    m_sheet->didChangeLineSpacing = guarded(&ReflowableLayoutSettings::didChangeLineSpacing);
    m_sheet->didChangeMargin = guarded(&ReflowableLayoutSettings::didChangeMargin);
    m_sheet->resetReaderSetting = guarded(&ReflowableLayoutSettings::resetReaderSetting);
    m_sheet->willDismissController = guarded(&ReflowableLayoutSettings::willDismissController);
}

void ReflowableLayoutSettings::sendEvent(const char* eventName, const char* key, const std::string& value)
{
    // The payload is a one-entry dictionary mapping the event's parameter key to the value.
    base::Value::Dictionary info;
    info.set(key, value);
    m_host.notifyEvent(eventName, base::Value(std::move(info)));
}

void ReflowableLayoutSettings::saveReaderFontSetting(const std::shared_ptr<ReaderFontSettingsVO>& settings)
{
    // Does nothing without a store or a record. Book and user come from the dependencies, not from
    // m_book.
    if (m_dependencies.store && settings)
        m_dependencies.store->saveReaderFontSetting(settings, m_dependencies.bookID, m_dependencies.userID);
}

std::shared_ptr<ReaderFontSettingsVO> ReflowableLayoutSettings::getReaderFontSetting()
{
    return storedReaderFontSetting(m_dependencies.store.get(), m_dependencies.bookID, m_dependencies.userID);
}

std::shared_ptr<ReaderFontSettingsVO> ReflowableLayoutSettings::storedReaderFontSetting(
    YSDBManager* store, const std::string& bookID, int64_t userID)
{
    return store ? store->getReaderFontSettingForBookID(bookID, userID) : nullptr;
}

void ReflowableLayoutSettings::saveCurrentSettings()
{
    saveReaderFontSetting(settingsRecord());
}

void ReflowableLayoutSettings::rebuildSlider()
{
    // Called after family, line-spacing and margin changes and after reset, but not after
    // alignment or reader-mode changes.
    if (m_dependencies.slider)
        m_dependencies.slider->addSliderBarForReflowableBook();
}

void ReflowableLayoutSettings::fontFamilyDidChange(const std::string& family)
{
    auto settings = settingsRecord();
    if (settings)
        settings->fontFamily = family;
    sendEvent(Events::fontFamilyEventName(), Events::fontFamilyEventParameterFontValue(), family);
    // The save comes last, so the stored record already holds the new family set two steps
    // earlier.
    m_dependencies.configuration->setReflowableFontFamily(family);
    if (auto renderer = m_dependencies.renderer.lock())
        renderer->setFontFamily(family);
    rebuildSlider();
    saveCurrentSettings();
}

void ReflowableLayoutSettings::fontSizeDidChange(double size)
{
    // NaN or infinity is dropped, because converting it to an integer is undefined; 14.7 truncates
    // to 14. The host applies, reports and stores the size, so this handler touches neither the
    // record nor the events.
    if (!std::isfinite(size))
        return;
    m_host.didChangeFontSizeForReflow(static_cast<int64_t>(std::trunc(size)));
}

void ReflowableLayoutSettings::didEnablePagination(bool paginate)
{
    if (auto settings = settingsRecord())
        settings->scrollEnabled = !paginate;
    sendEvent(Events::fontScrollViewEventName(), Events::fontScrollViewEventParameterFontScrollView(),
        paginate ? "OFF" : "ON");
    m_dependencies.configuration->setReflowablePagination(paginate);
    if (auto renderer = m_dependencies.renderer.lock())
        renderer->enablePagination(paginate);
    if (m_dependencies.slider)
        m_dependencies.slider->enableDisableVerticalSlider(!paginate);
    saveCurrentSettings();
}

void ReflowableLayoutSettings::didChangeReaderMode(int64_t mode)
{
    if (auto settings = settingsRecord())
        settings->readerMode = static_cast<int16_t>(mode);
    sendEvent(Events::fontReadingModeEventName(), Events::fontReadingModeEventParameterFontReadingMode(),
        convertFontSettingsEnumToString(mode, readerModeNames()));
    m_dependencies.configuration->setReflowableReaderMode(mode);
    if (auto renderer = m_dependencies.renderer.lock())
        renderer->setReaderMode(mode);
    if (m_dependencies.pageCount)
        m_dependencies.pageCount->setPageCountViewColor();
    saveCurrentSettings();
}

void ReflowableLayoutSettings::didChangeTextAlignment(int64_t alignment)
{
    if (auto settings = settingsRecord())
        settings->textAlignment = static_cast<int16_t>(alignment);
    sendEvent(Events::fontAlignmentDataEventName(), Events::fontAlignmentDataEventParameterFontAlignment(),
        convertFontSettingsEnumToString(alignment, textAlignmentNames()));
    m_dependencies.configuration->setReflowableTextAlignment(alignment);
    if (auto renderer = m_dependencies.renderer.lock())
        renderer->setTextAlignment(alignment);
    saveCurrentSettings();
}

void ReflowableLayoutSettings::didChangeLineSpacing(int64_t spacing)
{
    if (auto settings = settingsRecord())
        settings->lineSpacing = static_cast<int16_t>(spacing);
    sendEvent(Events::fontLineSpacingEventName(), Events::fontLineSpacingEventParameterFontLineSpacing(),
        convertFontSettingsEnumToString(spacing, lineSpacingNames()));
    m_dependencies.configuration->setReflowableLineSpacing(spacing);
    if (auto renderer = m_dependencies.renderer.lock())
        renderer->setLineSpacing(spacing);
    rebuildSlider();
    saveCurrentSettings();
}

void ReflowableLayoutSettings::didChangeMargin(int64_t margin)
{
    if (auto settings = settingsRecord())
        settings->margin = static_cast<int16_t>(margin);
    sendEvent(Events::fontMarginDataEventName(), Events::fontMarginDataEventParameterFontMarginData(),
        convertFontSettingsEnumToString(margin, marginNames()));
    m_dependencies.configuration->setReflowableMargin(margin);
    if (auto renderer = m_dependencies.renderer.lock())
        renderer->setMargin(margin);
    rebuildSlider();
    saveCurrentSettings();
}

void ReflowableLayoutSettings::resetReaderSetting()
{
    // The sheet calls this from its own handler: it stays alive until the handler is done.
    auto sheet = m_sheet;
    // The reset event carries no parameters, only a null value.
    m_host.notifyEvent(Events::fontResetEventName(), base::Value());
    // The configuration returns to its defaults before the renderer resets, and the record is
    // changed afterwards.
    m_dependencies.configuration->reflowableReaderDefaultConfiguration();
    if (auto renderer = m_dependencies.renderer.lock())
        renderer->resetReaderFontSetting();
    // The stored record follows what the renderer now shows: saved with its old size and
    // family, the book would open again in the choice the reader had just reset.
    if (auto settings = settingsRecord()) {
        // A default-constructed record supplies the values. Only size and family are restored; the
        // record's mode, alignment, spacing, margin and scroll flag keep their values.
        const ReaderFontSettingsVO defaults;
        settings->fontSize = defaults.fontSize;
        settings->fontFamily = defaults.fontFamily;
    }
    // Cleared before the dismissal, so the next show creates a new sheet; the local copy keeps
    // this one alive until dismissal is requested.
    m_sheet = nullptr;
    if (sheet)
        sheet->dismissViewControllerAnimated(true);
    // The reset leaves pages or scroll as they were: a scroll slider over paged text would
    // cover words and move the book by a track no page has.
    if (m_dependencies.slider) {
        const auto settings = settingsRecord();
        // Without a record, the vertical slider is turned off.
        m_dependencies.slider->enableDisableVerticalSlider(settings && settings->scrollEnabled);
        m_dependencies.slider->addSliderBarForReflowableBook();
    }
    m_host.resetAllPlayerActionBar();
    if (m_dependencies.pageCount)
        m_dependencies.pageCount->setPageCountViewColor();
    // Saves the record with its restored size and family.
    saveCurrentSettings();
}

void ReflowableLayoutSettings::willDismissController()
{
    // The local copy keeps the sheet alive while its own handler runs, as in reset.
    auto sheet = m_sheet;
    // Undoes the active mode set when the sheet was shown.
    m_host.setActiveMode(ReaderActiveModeNone);
    m_host.resetAllPlayerActionBar();
    m_sheet = nullptr;
}

void ReflowableLayoutSettings::setResetReaderSettingForRenderer(ReflowableLayoutSettingSheet& controller)
{
    std::weak_ptr<const void> alive = m_alive;
    // Held weakly because the handler is stored inside the controller itself; a strong capture
    // would keep the controller alive through its own handler.
    std::weak_ptr<ui::ViewController> weakController = controller.weak_from_this();
    controller.resetReaderSetting = [this, alive, weakController] {
        if (!alive.lock())
            return;
        // Unlike the sheet's own reset, this calls the renderer's resetReaderSetting. It sends no
        // event, leaves the record unchanged and saves nothing, and it always turns the vertical
        // slider off.
        m_dependencies.configuration->reflowableReaderDefaultConfiguration();
        if (auto renderer = m_dependencies.renderer.lock())
            renderer->resetReaderSetting();
        if (auto target = weakController.lock())
            target->dismissViewControllerAnimated(true);
        // The renderer is back to pages, where no scroll slider belongs.
        if (m_dependencies.slider) {
            m_dependencies.slider->enableDisableVerticalSlider(false);
            m_dependencies.slider->addSliderBarForReflowableBook();
        }
        m_host.resetAllPlayerActionBar();
    };
}

} // namespace lectoro
