/*
 * Builds a settings card of button rows laid over the lower part of the page and reports each user
 * choice to the reader through the sheet's handler fields. viewDidLoad builds the heading and then
 * one row per enabled section with addRow, in a fixed order. A tap on a button marks it selected,
 * except in the size and reset rows, and then runs the row's closure, which writes the sheet's
 * current value and calls the matching handler if one is set. viewDidLayoutSubviews sizes the
 * card, chooses one or two columns, places the rows with layOutRows and moves the reset button
 * into the heading. The sheet must be owned by a shared_ptr from create(), because building the
 * views calls shared_from_this.
 */
#include "LectoroSDKWithReader/reader/reflowable/ReflowableLayoutSettingSheet.h"

#include "LectoroSDKWithReader/reader/reflowable/ReflowableLayoutSettings.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <algorithm>

namespace lectoro {

namespace {

// Each row of buttons is this tall; buttons sit 4 in from its top and bottom, so they are 36 high.
constexpr double rowHeight = 44;
// Height of a title that stands above its buttons rather than beside them.
constexpr double titleHeight = 18;
constexpr double headingHeight = 44;
constexpr double inset = 12;
// Card width per column on a tablet, clamped to the screen width in layout.
constexpr double cardWidthOnTablet = 480;
// A row's title stands beside its buttons where they keep this much room each; four
// buttons in a phone's column do not, and stand under their title.
constexpr double inlineTitleWidth = 96;
constexpr double inlineButtonWidth = 72;

// The option's name in the reader's list, or its number when the list has none.
std::string optionName(int64_t value, const std::vector<std::string>& names)
{
    // An empty name falls back to the number, so a value the list cannot name still shows, as "7".
    auto name = ReflowableLayoutSettings::convertFontSettingsEnumToString(value, names);
    return name.empty() ? std::to_string(value) : name;
}

// The font size steps from the smallest text to the largest: the default (0) lies between
// medium (2) and large (3).
constexpr int64_t stepsBySize[] = { 1, 2, 0, 3, 4, 5 };

// The step is looked up by value, not by position in stepsBySize: step 3 gives "Size: Large".
std::string sizeTitle(int64_t step)
{
    static const std::vector<std::string> names { "Default", "Small", "Medium", "Large", "XLarge", "XXLarge" };
    return "Size: " + optionName(step, names);
}

// A button shows its option's first word ("Sepia" of "Sepia Mode"): the row's title names
// what the options are, and whole names do not fit four to a phone's row.
std::string buttonTitle(const std::string& name)
{
    // A name with no space is kept whole.
    auto space = name.find(' ');
    return space == std::string::npos ? name : name.substr(0, space);
}

// Gives no index when the value is not offered, so no button starts selected.
std::optional<size_t> indexOf(const std::vector<int64_t>& options, int64_t value)
{
    auto found = std::find(options.begin(), options.end(), value);
    if (found == options.end())
        return std::nullopt;
    return static_cast<size_t>(found - options.begin());
}

} // namespace

std::shared_ptr<ReflowableLayoutSettingSheet> ReflowableLayoutSettingSheet::create()
{
    // The constructor is protected, so this is how to get the shared_ptr that shared_from_this
    // needs.
    return std::shared_ptr<ReflowableLayoutSettingSheet>(new ReflowableLayoutSettingSheet);
}

void ReflowableLayoutSettingSheet::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(ui::Color::clear());
    // The closures stored in the sheet's own views capture only this weak pointer, so the views do
    // not keep the sheet alive.
    std::weak_ptr<ReflowableLayoutSettingSheet> weak
        = std::static_pointer_cast<ReflowableLayoutSettingSheet>(shared_from_this());
    // The page around the card closes the sheet; touches on the card stay with its buttons.
    root->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto sheet = weak.lock())
            sheet->closeFromOutside();
    }));

    m_card = ui::View::create();
    m_card->setBackgroundColor(backgroundColorForView.value_or(ui::Color::white()));
    m_card->layer()->setBorderWidth(1);
    m_card->layer()->setBorderColor(borderColor.value_or(ui::Color::lightGray()));
    m_card->layer()->setCornerRadius(8);
    // A tap between the card's buttons is not a tap around it.
    m_card->addGestureRecognizer(ui::TapGestureRecognizer::create([](ui::GestureRecognizer&) { }));
    root->addSubview(m_card);
    // The heading needs m_card, so it is built after the card.
    buildHeading();

    // `member` is a pointer to one of the std::function handler fields, so a handler the reader
    // left unset is skipped, as is a sheet that is already gone.
    auto call = [weak](auto member, auto argument) {
        auto sheet = weak.lock();
        if (sheet && sheet.get()->*member)
            (sheet.get()->*member)(argument);
    };
    // The family row is shown only when there are names to show.
    if (fontFamilyViewEnabled && !fontFamilyArray.empty()) {
        std::vector<std::string> names;
        // Entries starting with "FONTSETTING_" are localization keys; any other entry is shown as
        // given.
        for (const auto& family : fontFamilyArray)
            names.push_back(family.rfind("FONTSETTING_", 0) == 0 ? LocalizationHelper::localizedStringWithKey(family) : family);
        auto current = std::find(fontFamilyArray.begin(), fontFamilyArray.end(), currentFontFamily);
        addRow("family", "Font", names,
            [weak, call](size_t index) {
                auto sheet = weak.lock();
                if (!sheet || index >= sheet->fontFamilyArray.size())
                    return;
                // The index is checked again because fontFamilyArray may have changed since the
                // row was built.
                sheet->currentFontFamily = sheet->fontFamilyArray[index];
                call(&ReflowableLayoutSettingSheet::fontFamilyDidChange, sheet->currentFontFamily);
            },
            current == fontFamilyArray.end() ? std::nullopt : std::optional<size_t>(current - fontFamilyArray.begin()));
    }
    if (fontSizeViewEnabled) {
        // These two buttons step the size rather than choose a value, so no button starts selected
        // and addRow never marks one.
        addRow("size", sizeTitle(fontSize), { "A-", "A+" },
            [weak, call](size_t index) {
                auto sheet = weak.lock();
                if (!sheet)
                    return;
                // From medium (2), "A+" gives the default (0). At 5, "A+" gives 5 again, and the
                // early return then skips the handler.
                const int64_t step = nextFontSizeStep(sheet->fontSize, index == 1);
                if (step == sheet->fontSize)
                    return;
                sheet->fontSize = step;
                // The title was built with the old step, so it is rewritten in place.
                if (auto* shown = sheet->row("size"))
                    shown->title->setText(sizeTitle(step));
                call(&ReflowableLayoutSettingSheet::fontSizeDidChange, static_cast<double>(step));
            },
            std::nullopt);
    }
    if (scrollModeViewEnabled) {
        addRow("scroll", "Scrolling", { "Pages", "Scroll" },
            [weak, call](size_t index) {
                auto sheet = weak.lock();
                // Index 0 is "Pages". A tap on the mode already in force does nothing.
                if (!sheet || sheet->paginationEnable == (index == 0))
                    return;
                sheet->paginationEnable = index == 0;
                call(&ReflowableLayoutSettingSheet::didEnablePagination, sheet->paginationEnable);
            },
            paginationEnable ? 0u : 1u);
    }
    // Shared by the four enumeration rows. `value` and `handler` are pointers to members, so each
    // row's closure writes its own field and calls its own handler.
    auto optionRow = [&](bool enabled, const std::string& section, const std::string& title,
                         const std::vector<int64_t>& options, const std::vector<std::string>& names, int64_t current,
                         int64_t ReflowableLayoutSettingSheet::*value,
                         std::function<void(int64_t)> ReflowableLayoutSettingSheet::*handler) {
        if (!enabled || options.empty())
            return;
        std::vector<std::string> titles;
        for (auto option : options)
            titles.push_back(buttonTitle(optionName(option, names)));
        addRow(section, title, titles,
            [weak, call, options, value, handler](size_t index) {
                auto sheet = weak.lock();
                if (!sheet || index >= options.size())
                    return;
                sheet.get()->*value = options[index];
                call(handler, options[index]);
            },
            indexOf(options, current));
        // VoiceOver reads the whole name.
        if (auto* shown = row(section)) {
            // Buttons show only an option's first word, so each gets the option's whole name as
            // its accessibility label.
            for (size_t index = 0; index < shown->buttons.size() && index < options.size(); ++index)
                shown->buttons[index]->setAccessibilityLabel(optionName(options[index], names));
        }
    };
    optionRow(readerModeViewEnabled, "mode", "Reading mode", readerModeOptions, ReflowableLayoutSettings::readerModeNames(),
        readerModeEnable, &ReflowableLayoutSettingSheet::readerModeEnable, &ReflowableLayoutSettingSheet::didChangeReaderMode);
    optionRow(alignmentViewEnabled, "alignment", "Alignment", textAlignmentOptions,
        ReflowableLayoutSettings::textAlignmentNames(), currentTextAlignment,
        &ReflowableLayoutSettingSheet::currentTextAlignment, &ReflowableLayoutSettingSheet::didChangeTextAliginment);
    optionRow(lineSpacingViewEnabled, "spacing", "Line spacing", lineSpacingOptions,
        ReflowableLayoutSettings::lineSpacingNames(), currentLineSpacing, &ReflowableLayoutSettingSheet::currentLineSpacing,
        &ReflowableLayoutSettingSheet::didChangeLineSpacing);
    optionRow(marginViewEnabled, "margin", "Margin", readerMarginOptions, ReflowableLayoutSettings::marginNames(),
        currentMargin, &ReflowableLayoutSettingSheet::currentMargin, &ReflowableLayoutSettingSheet::didChangeMargin);
    // The reset row is always added, with an empty title. layOutRows skips it, and
    // viewDidLayoutSubviews places its button in the heading.
    addRow("reset", "", { "Reset" },
        [weak](size_t) {
            auto sheet = weak.lock();
            if (sheet && sheet->resetReaderSetting)
                sheet->resetReaderSetting();
        },
        std::nullopt);
    if (auto reset = row("reset"); reset && !reset->buttons.empty() && resetButtonTitleColor)
        reset->buttons.front()->setTitleColor(*resetButtonTitleColor);
}

void ReflowableLayoutSettingSheet::buildHeading()
{
    m_title = ui::Label::create();
    // The heading's title comes from the accessibility strings table of the current bundle.
    m_title->setText(LocalizationHelper::localizedStringWithKey(
        "FontSettingButton", "ReaderLectoroAccessibility", LocalizationHelper::currentBundle()));
    m_title->setFont(ui::Font(customFontNameForLayout, 15, ui::FontWeight::Bold));
    m_title->setTextColor(titleTextColor.value_or(textColor.value_or(ui::Color::darkGray())));
    m_title->setTextAlignment(ui::TextAlignment::Center);
    m_card->addSubview(m_title);
    m_done = ui::Button::create();
    m_done->setTitle(LocalizationHelper::localizedStringWithKey("DONE"));
    m_done->setFont(ui::Font(customFontNameForLayout, 15, ui::FontWeight::Bold));
    m_done->setTitleColor(selectedButtonTitleColor.value_or(ui::Color::black()));
    m_done->setAccessibilityIdentifier("ReflowableLayout_done");
    std::weak_ptr<ReflowableLayoutSettingSheet> weak
        = std::static_pointer_cast<ReflowableLayoutSettingSheet>(shared_from_this());
    // Done and a tap outside the card both go through closeFromOutside.
    m_done->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto sheet = weak.lock())
            sheet->closeFromOutside();
    });
    m_card->addSubview(m_done);
}

void ReflowableLayoutSettingSheet::addRow(const std::string& section, const std::string& title,
    const std::vector<std::string>& names, const std::function<void(size_t)>& picked, std::optional<size_t> selected)
{
    // The finished row is moved into m_rows. A Row* taken from row() holds only until the next
    // addRow, since growing the vector may move its rows.
    Row added;
    added.section = section;
    added.title = ui::Label::create();
    added.title->setText(title);
    added.title->setFont(ui::Font(customFontNameForLayout, 13));
    added.title->setTextColor(textColor.value_or(ui::Color::darkGray()));
    m_card->addSubview(added.title);
    std::weak_ptr<ReflowableLayoutSettingSheet> weak
        = std::static_pointer_cast<ReflowableLayoutSettingSheet>(shared_from_this());
    for (size_t index = 0; index < names.size(); ++index) {
        auto button = ui::Button::create();
        button->setTitle(names[index]);
        button->setFont(ui::Font(customFontNameForLayout, 13));
        button->setTitleColor(buttonTitleColor.value_or(ui::Color::darkGray()));
        button->setTitleColor(selectedButtonTitleColor.value_or(ui::Color::black()), ui::ControlState::Selected);
        button->layer()->setBorderWidth(1);
        button->layer()->setBorderColor(buttonBorderColor.value_or(ui::Color::lightGray()));
        button->layer()->setCornerRadius(4);
        // Every button in a row shares one identifier, built from the row's section.
        button->setAccessibilityIdentifier("ReflowableLayout_" + section);
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak, section, index, picked](ui::Control&) {
            auto sheet = weak.lock();
            if (!sheet)
                return;
            // The row is looked up by section when the tap happens instead of being captured,
            // because its place in m_rows may have moved since.
            if (auto* shown = sheet->row(section); shown && section != "size" && section != "reset")
                sheet->markSelected(*shown, index);
            picked(index);
        });
        m_card->addSubview(button);
        added.buttons.push_back(button);
    }
    m_rows.push_back(std::move(added));
    // An index past the buttons leaves every button unselected, since markSelected matches none of
    // them.
    if (selected)
        markSelected(m_rows.back(), *selected);
}

void ReflowableLayoutSettingSheet::markSelected(Row& shown, size_t index)
{
    // Exactly the button at `index` gets the selected state and the selected border colour; every
    // other button goes back to plain.
    for (size_t i = 0; i < shown.buttons.size(); ++i) {
        shown.buttons[i]->setSelected(i == index);
        shown.buttons[i]->layer()->setBorderColor(i == index
                ? selectedButtonBorderColor.value_or(ui::Color::black())
                : buttonBorderColor.value_or(ui::Color::lightGray()));
    }
}

ReflowableLayoutSettingSheet::Row* ReflowableLayoutSettingSheet::row(const std::string& section)
{
    // Finds the first row with this section, or gives nullptr when that section is not shown.
    auto found = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& shown) { return shown.section == section; });
    return found == m_rows.end() ? nullptr : &*found;
}

// Gives a copy of the row's button list, or an empty list when the section is not shown.
std::vector<std::shared_ptr<ui::Button>> ReflowableLayoutSettingSheet::buttons(const std::string& section) const
{
    for (const auto& shown : m_rows) {
        if (shown.section == section)
            return shown.buttons;
    }
    return {};
}

int64_t ReflowableLayoutSettingSheet::nextFontSizeStep(int64_t step, bool larger)
{
    const auto* first = std::begin(stepsBySize);
    const auto* last = std::end(stepsBySize);
    const auto* at = std::find(first, last, step);
    // A step that is not in stepsBySize goes back to the default, 0.
    if (at == last)
        return 0;
    // At either end the step stays: 5 with "A+" gives 5, and 1 with "A-" gives 1.
    if (larger)
        return at + 1 == last ? step : *(at + 1);
    return at == first ? step : *(at - 1);
}

std::string ReflowableLayoutSettingSheet::fontSizeTitle() const
{
    // Gives an empty string when the size row is not shown.
    for (const auto& shown : m_rows) {
        if (shown.section == "size")
            return shown.title->text();
    }
    return {};
}

void ReflowableLayoutSettingSheet::closeFromOutside()
{
    // Holds the sheet alive while the handler and dismissal run, in case either drops the last
    // other owner.
    auto keep = shared_from_this();
    if (willDismissController)
        willDismissController();
    // willDismissController is still called when nothing presents the sheet; only the dismissal is
    // skipped.
    if (presentingViewController())
        dismissViewControllerAnimated(true);
}

void ReflowableLayoutSettingSheet::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    // Layout can run before viewDidLoad has built the card.
    if (!m_card)
        return;
    const ui::Rect bounds = view()->bounds();
    const bool pad = ui::Environment::current().isPad();
    // Above the bottom bar's place on a tablet; along the bottom edge on a phone.
    const double bottom = pad ? bounds.maxY() - 80 : bounds.maxY();
    // Where one column of rows would take most of the screen (a turned phone), the rows
    // stand in two columns, leaving the page above the card to see a change on.
    const bool wide = bounds.width() > bounds.height();
    // On a phone the card always spans the full width.
    const double oneColumnWidth = pad ? std::min(cardWidthOnTablet, bounds.width()) : bounds.width();
    size_t columns = 1;
    // m_rows counts the reset row too. This trial layout also sets frames, which the call below
    // lays out again. For example, on a turned phone with bottom 390 the limit is 234, so a
    // heading of 44 plus rows taller than 190 gives two columns.
    if (wide && m_rows.size() > 2 && headingHeight + layOutRows(oneColumnWidth, 1, 0) > bottom * 0.6)
        columns = 2;
    const double width
        = pad ? std::min(cardWidthOnTablet * static_cast<double>(columns), bounds.width()) : bounds.width();
    // The card's height is the heading plus the rows plus half an inset. Its top is clamped at 0
    // when the card is taller than the space above `bottom`.
    const double height = headingHeight + layOutRows(width, columns, headingHeight) + inset / 2;
    m_card->setFrame({ bounds.midX() - width / 2, std::max(0.0, bottom - height), width, height });
    // The title takes the middle half of the heading, leaving the ends for the reset and Done
    // buttons.
    m_title->setFrame({ width / 4, 0, width / 2, headingHeight });
    m_done->setFrame({ width - inset - 80, 0, 80, headingHeight });
    // The reset stands at the heading's other end.
    if (auto* reset = row("reset"); reset && !reset->buttons.empty())
        reset->buttons.front()->setFrame({ inset, 6, 80, headingHeight - 12 });
}

double ReflowableLayoutSettingSheet::layOutRows(double width, size_t columns, double top)
{
    std::vector<const Row*> shown;
    for (const auto& each : m_rows) {
        if (each.section != "reset")
            shown.push_back(&each);
    }
    // The number of rows per column is rounded up: 7 rows in 2 columns gives 4 rows, then 3.
    const size_t perColumn = (shown.size() + columns - 1) / std::max<size_t>(columns, 1);
    const double columnWidth = width / static_cast<double>(columns);
    double tallest = 0;
    for (size_t column = 0; column < columns; ++column) {
        const double left = columnWidth * static_cast<double>(column);
        double y = top;
        for (size_t index = column * perColumn; index < std::min(shown.size(), (column + 1) * perColumn); ++index) {
            const Row& each = *shown[index];
            // A row with no buttons counts as one, so the divisions below never divide by zero.
            const double count = static_cast<double>(std::max<size_t>(each.buttons.size(), 1));
            // In a 375-wide column, four buttons get (375 - 96 - 12) / 4 = 66.75 each, which is
            // under 72, so their title stands above them. Two buttons get 133.5 each, so their
            // title stands beside them.
            const bool beside = (columnWidth - inlineTitleWidth - inset) / count >= inlineButtonWidth;
            double x = left + inset;
            double buttonsWidth = columnWidth - inset;
            if (beside) {
                each.title->setFrame({ x, y, inlineTitleWidth - inset, rowHeight });
                x += inlineTitleWidth;
                buttonsWidth -= inlineTitleWidth;
            } else {
                each.title->setFrame({ x, y, columnWidth - 2 * inset, titleHeight });
                y += titleHeight;
            }
            // The buttons split the width left after the title evenly. Each button gives up an
            // inset of its slot as the gap to the next.
            const double slot = buttonsWidth / count;
            for (const auto& button : each.buttons) {
                button->setFrame({ x, y + 4, slot - inset, rowHeight - 8 });
                x += slot;
            }
            y += rowHeight;
        }
        // The height given back is that of the tallest column, measured from `top`.
        tallest = std::max(tallest, y - top);
    }
    return tallest;
}

} // namespace lectoro
