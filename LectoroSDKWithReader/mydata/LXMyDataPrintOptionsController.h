/*
 * Declares the print-choice controller with its radio mark and its list cell. The controller
 * inherits both the table view data source and the table view delegate, so row counts, cell making
 * and row selection for its own table all run through its three overrides. Its public accessors
 * hand out the built views, the kind titles and the current index, while the strings and views
 * themselves stay private members. The chosen kind goes out through the delegate's single
 * callback, and the delegate is held only as a weak_ptr.
 */
#pragma once

// The pop-up that asks which of the user's data to print: highlights and notes, highlights
// or notes. A kind with nothing to print (hiddenPrintType) is veiled or left out. On a
// tablet it is a card with a radio list and Cancel and Print; elsewhere an action sheet.
// The delegate hears the choice once the pop-up has gone, never on a cancel.

#include "LectoroSDKWithReader/mydata/MyDataPrinting.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class AlertController;
class Button;
class Label;
class ShapeLayer;
} // namespace ui

namespace lectoro {

class LXMVThemeVO;

class LXMyDataPrintOptionsControllerDelegate {
public:
    virtual ~LXMyDataPrintOptionsControllerDelegate() = default;
    // Takes the chosen kind as an int64_t, the same type as hiddenPrintType and selectedIndex.
    virtual void didTapOnPrintTypeWithPrintType(int64_t printType) = 0;
};

// A round radio mark: a ring and, when selected, a dot.
class RadioButton : public ui::View {
public:
    // The constructor is protected, so every mark comes from here as a shared_ptr; with no
    // arguments it is 20 across in the default colour.
    static std::shared_ptr<RadioButton> create(
        ui::Color = ui::Color::fromRGB255(0, 122, 255), double diameter = 20);
    std::string_view className() const override { return "RadioButton"; }
    // These are plain public fields with no setters of their own, so writing them runs no code;
    // redraw is the declared way to repaint.
    double diameter = 20;
    ui::Color buttonColor;
    bool isSelected = false;
    void redraw();
    // Both layers are handed out by const reference, and the mark keeps ownership of them.
    const std::shared_ptr<ui::ShapeLayer>& innerShapeLayer() const { return m_inner; }
    const std::shared_ptr<ui::ShapeLayer>& outerShapeLayer() const { return m_outer; }

protected:
    // This is protected so instances are only made through create.
    RadioButton() = default;

private:
    std::shared_ptr<ui::ShapeLayer> m_inner;
    std::shared_ptr<ui::ShapeLayer> m_outer;
};

class PrintTypeCell : public ui::TableViewCell {
public:
    // This is the identifier the list reuses these cells under, and the same kind of string that
    // create takes as its second argument.
    static constexpr const char* reuseIdentifier = "PrintTypeCell";
    static std::shared_ptr<PrintTypeCell> create(ui::TableViewCellStyle, std::string reuseIdentifier);
    std::string_view className() const override { return "PrintTypeCell"; }
    const std::shared_ptr<ui::Label>& typeLabel() const { return m_typeLabel; }
    const std::shared_ptr<RadioButton>& roundView() const { return m_roundView; }
    const std::shared_ptr<ui::View>& disableView() const { return m_disableView; }

protected:
    using ui::TableViewCell::TableViewCell;

private:
    std::shared_ptr<ui::Label> m_typeLabel;
    std::shared_ptr<RadioButton> m_roundView;
    std::shared_ptr<ui::View> m_disableView;
};

class LXMyDataPrintOptionsController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    static std::shared_ptr<LXMyDataPrintOptionsController> create();
    std::string_view className() const override { return "LXMyDataPrintOptionsController"; }

    std::shared_ptr<LXMVThemeVO> lxthemeVO;
    // Starts at PrintTypeNone, the value from MyDataPrinting.h, so by default no kind is marked as
    // having nothing to print.
    int64_t hiddenPrintType = PrintTypeNone;
    void setDelegate(std::weak_ptr<LXMyDataPrintOptionsControllerDelegate> delegate)
    {
        // The delegate is stored weakly, so the pop-up never keeps its delegate alive.
        m_delegate = std::move(delegate);
    }

    const std::vector<std::string>& printTypes() const { return m_printTypes; }
    const std::string& popupTitle() const { return m_popupTitle; }
    // Starts at 0.
    int64_t selectedIndex() const { return m_selectedIndex; }

    void viewDidLoad() override;
    void dismissController();
    void didTapOnPrintOption();

    // These answer for the controller's own table: how many rows, the cell for each and what a tap
    // on a row does.
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

    const std::shared_ptr<ui::View>& card() const { return m_card; }
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<ui::Button>& printButton() const { return m_printButton; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return m_cancelButton; }
    // The view accessors return the owned shared_ptr by const reference.
    const std::shared_ptr<ui::AlertController>& actionSheet() const { return m_actionSheet; }

protected:
    LXMyDataPrintOptionsController();

private:
    std::shared_ptr<LXMyDataPrintOptionsController> self();
    void buildCard();
    void constrainCard();
    void buildActionSheet();
    bool rowEnabled(size_t index) const;

    std::string m_highLights;
    std::string m_notes;
    std::string m_both;
    std::string m_cancelButtonTitle;
    std::string m_printButtonTitle;
    std::string m_myDataTitle;
    std::string m_popupTitle;
    std::vector<std::string> m_printTypes;
    std::weak_ptr<LXMyDataPrintOptionsControllerDelegate> m_delegate;
    int64_t m_selectedIndex = 0;
    bool m_told = false;

    std::shared_ptr<ui::Button> m_backdrop;
    std::shared_ptr<ui::View> m_card;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ui::Button> m_printButton;
    std::shared_ptr<ui::Button> m_cancelButton;
    std::shared_ptr<ui::AlertController> m_actionSheet;
};

} // namespace lectoro
