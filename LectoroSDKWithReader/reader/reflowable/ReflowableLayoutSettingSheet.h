#pragma once

// The layout sheet of a reflowable book: font family and size, scrolling or pages, reading
// mode, alignment, line spacing and margin, with a reset. It holds what the reader seeds
// and calls the reader's handlers when the user acts: a card of button rows (one per
// section shown) under a heading with its reset and Done, over the lower part of the page so
// that a change shows on the page above it; closed by Done or a tap on the page around it.
// Stands in for the companion framework's layout-setting controller.

#include "platform/ui/Color.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class Label;
class View;
} // namespace ui

namespace lectoro {

class ReflowableLayoutSettingSheet : public ui::ViewController {
public:
    using ColorSetting = std::optional<ui::Color>;

    static std::shared_ptr<ReflowableLayoutSettingSheet> create();
    std::string_view className() const override { return "ReflowableLayoutSettingSheet"; }

    // Options offered, as enumeration values in the order shown.
    std::vector<int64_t> textAlignmentOptions;
    std::vector<int64_t> lineSpacingOptions;
    std::vector<int64_t> readerMarginOptions;
    std::vector<int64_t> readerModeOptions;
    std::vector<std::string> fontFamilyArray;
    std::string customFontNameForLayout;

    // Colours.
    ColorSetting backgroundColorForView;
    ColorSetting borderColor;
    ColorSetting textColor;
    ColorSetting titleTextColor;
    ColorSetting buttonBorderColor;
    ColorSetting buttonTitleColor;
    ColorSetting selectedButtonBorderColor;
    ColorSetting selectedButtonTitleColor;
    ColorSetting resetButtonTitleColor;
    ColorSetting sliderThumbColor;
    ColorSetting sliderTrackTintColor;
    ColorSetting scrollSwitchTintColor;
    ColorSetting fontFamilyThemeColor;
    ColorSetting separationLineColor;

    // Sections shown.
    bool fontFamilyViewEnabled = false;
    bool fontSizeViewEnabled = false;
    bool scrollModeViewEnabled = false;
    bool readerModeViewEnabled = false;
    bool alignmentViewEnabled = false;
    bool lineSpacingViewEnabled = false;
    bool marginViewEnabled = false;

    // Current values.
    int64_t readerModeEnable = 0;
    int64_t fontSize = 0;
    std::string currentFontFamily;
    bool paginationEnable = true;
    int64_t currentTextAlignment = 0;
    int64_t currentLineSpacing = 0;
    int64_t currentMargin = 0;

    // What the user's actions call.
    std::function<void(const std::string&)> fontFamilyDidChange;
    std::function<void(double)> fontSizeDidChange;
    std::function<void(bool)> didEnablePagination;
    std::function<void(int64_t)> didChangeReaderMode;
    std::function<void(int64_t)> didChangeTextAliginment;
    std::function<void(int64_t)> didChangeLineSpacing;
    std::function<void(int64_t)> didChangeMargin;
    std::function<void()> resetReaderSetting;
    std::function<void()> willDismissController;

    // The font size runs in steps 0 (the default) to 5; by the size of the text they are
    // small (1), medium (2), the default, large (3), x-large (4), xx-large (5). "A+" and "A-"
    // move one step along that order; the ends stay.
    static constexpr int64_t largestFontSizeStep = 5;
    static int64_t nextFontSizeStep(int64_t step, bool larger);
    // The size row's title names the step shown: "Size: Large".
    std::string fontSizeTitle() const;

    // The card and its buttons, by section ("family", "size", "scroll", "mode",
    // "alignment", "spacing", "margin", "reset"), in the order shown.
    const std::shared_ptr<ui::View>& card() const { return m_card; }
    std::vector<std::shared_ptr<ui::Button>> buttons(const std::string& section) const;
    // The heading's title and its Done, which closes the sheet.
    const std::shared_ptr<ui::Label>& titleLabel() const { return m_title; }
    const std::shared_ptr<ui::Button>& doneButton() const { return m_done; }
    // A tap on the page around the card, or Done: the reader hears it, then the sheet goes.
    void closeFromOutside();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

protected:
    ReflowableLayoutSettingSheet() = default;

private:
    struct Row {
        std::string section;
        std::shared_ptr<ui::Label> title;
        std::vector<std::shared_ptr<ui::Button>> buttons;
    };
    void addRow(const std::string& section, const std::string& title, const std::vector<std::string>& names,
        const std::function<void(size_t)>& picked, std::optional<size_t> selected);
    void markSelected(Row&, size_t index);
    Row* row(const std::string& section);

    void buildHeading();
    // Lays the rows out in `columns` columns from `top` of the card; answers the height taken.
    double layOutRows(double width, size_t columns, double top);

    std::shared_ptr<ui::View> m_card;
    std::shared_ptr<ui::Label> m_title;
    std::shared_ptr<ui::Button> m_done;
    std::vector<Row> m_rows;
};

} // namespace lectoro
