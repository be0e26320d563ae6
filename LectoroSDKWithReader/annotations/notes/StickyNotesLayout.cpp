// How the note card shares its height between the passage, the note, the thread and the
// comment box, at rest and with the keyboard, on phones and iPads. The numbers are the
// rules of StickyNoteRules; this file lays the card out by constraints and applies the
// rules to their constants, and the engine places the card from them.

#include "LectoroSDKWithReader/annotations/notes/StickyNotesViewController.h"

#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <algorithm>

namespace lectoro {

namespace {

constexpr double noteLayoutAnimation = 0.4;

ui::Rect noteLayoutKeyboardFrame(const base::Notification& note)
{
    const auto& frame = note.userInfo[ui::KeyboardFrameEndUserInfoKey];
    if (!frame.isDictionary())
        return {};
    return { { frame["x"].doubleValue(), frame["y"].doubleValue() },
        { frame["width"].doubleValue(), frame["height"].doubleValue() } };
}

bool noteLayoutLandscape()
{
    return ui::Environment::current().isDeviceLandscape();
}

} // namespace

double StickyNotesViewController::cardHeight() const
{
    return m_containerView ? m_containerView->frame().size.height : 0;
}

double StickyNotesViewController::contentHeight(const ui::TextView& textView) const
{
    double width = textView.bounds().size.width;
    if (width <= 0 && m_containerView)
        width = m_containerView->bounds().size.width;
    return textView.textHeightForWidth(width);
}

void StickyNotesViewController::activateCardConstraints()
{
    auto& root = *view();
    auto& card = *m_stickyNoteContainerView;
    auto& header = *m_headerView;
    auto& container = *m_containerView;
    auto& footer = *m_footerView;
    for (const auto& part : std::vector<std::shared_ptr<ui::View>> { m_stickyNoteContainerView, m_headerView,
             m_headerView->subviews().front(), m_backButton, m_titleButton, m_shareButton, m_deleteButton,
             m_moreButton, m_containerView, m_backgroundView, m_passageContainer, m_selectedTextTextView,
             m_separator, m_noteContainer, m_noteTextView, m_micButton, m_micAnimateButton, m_tableview,
             m_commentBar, m_commentField, m_commentMicButton, m_commentMicAnimateButton, m_commentPostButton,
             m_footerView, m_timeLabel, m_colorStrip, m_postRow, m_noteCancelButton, m_postButton })
        part->setTranslatesAutoresizingMaskIntoConstraints(false);

    std::vector<ui::ConstraintPtr> constraints;
    auto add = [&constraints](std::initializer_list<ui::ConstraintPtr> more) {
        constraints.insert(constraints.end(), more);
    };
    auto pinEdges = [&add](ui::View& inner, ui::View& outer) {
        add({ inner.topAnchor().constraintEqualTo(outer.topAnchor()),
            inner.bottomAnchor().constraintEqualTo(outer.bottomAnchor()),
            inner.leadingAnchor().constraintEqualTo(outer.leadingAnchor()),
            inner.trailingAnchor().constraintEqualTo(outer.trailingAnchor()) });
    };

    // The card. An iPad's is centred, as wide as it may be up to its width, and as high as
    // its areas' height constraint says, within 20 points of the top and of the bottom (the
    // keyboard's top while the root stands above it): a card taller than that room gives
    // its areas less. A phone's spans the screen below the status bar and reaches down to
    // the keyboard.
    if (isPad()) {
        m_cardHeight->setPriority(ui::LayoutPriority::required - 1);
        auto width = card.widthAnchor().constraintEqualToConstant(padCardWidth);
        width->setPriority(ui::LayoutPriority::defaultHigh);
        auto middle = card.centerYAnchor().constraintEqualTo(root.centerYAnchor());
        middle->setPriority(ui::LayoutPriority::defaultHigh);
        add({ card.centerXAnchor().constraintEqualTo(root.centerXAnchor()), width,
            card.widthAnchor().constraintLessThanOrEqualToConstant(padCardWidth),
            card.widthAnchor().constraintLessThanOrEqualTo(root.widthAnchor(), -40.0), middle,
            card.topAnchor().constraintGreaterThanOrEqualTo(root.topAnchor(), 20.0),
            card.bottomAnchor().constraintLessThanOrEqualTo(root.bottomAnchor(), -20.0), m_cardHeight });
    } else {
        add({ card.topAnchor().constraintEqualTo(root.topAnchor(), ui::Environment::current().statusBarHeight()),
            card.leadingAnchor().constraintEqualTo(root.leadingAnchor()),
            card.trailingAnchor().constraintEqualTo(root.trailingAnchor()), m_cardBottom });
    }

    // The header: back at the leading edge, share, delete and more at the trailing one, the
    // title between them.
    // On a phone the header's colour also runs up under the status bar, so the strip above
    // the card shows no half of the bar the editor covers.
    auto& headerFill = *header.subviews().front();
    add({ headerFill.topAnchor().constraintEqualTo(isPad() ? header.topAnchor() : root.topAnchor()),
        headerFill.bottomAnchor().constraintEqualTo(header.bottomAnchor()),
        headerFill.leadingAnchor().constraintEqualTo(header.leadingAnchor()),
        headerFill.trailingAnchor().constraintEqualTo(header.trailingAnchor()) });
    add({ header.topAnchor().constraintEqualTo(card.topAnchor()),
        header.leadingAnchor().constraintEqualTo(card.leadingAnchor()),
        header.trailingAnchor().constraintEqualTo(card.trailingAnchor()),
        header.heightAnchor().constraintEqualToConstant(headerHeight),
        m_backButton->leadingAnchor().constraintEqualTo(header.leadingAnchor()),
        m_backButton->widthAnchor().constraintEqualToConstant(44.0),
        m_titleButton->leadingAnchor().constraintEqualTo(m_backButton->trailingAnchor()),
        m_titleButton->trailingAnchor().constraintEqualTo(m_shareButton->leadingAnchor()),
        m_shareButton->trailingAnchor().constraintEqualTo(m_deleteButton->leadingAnchor()), m_shareWidth,
        m_deleteButton->trailingAnchor().constraintEqualTo(m_moreButton->leadingAnchor()),
        m_deleteButton->widthAnchor().constraintEqualToConstant(50.0),
        m_moreButton->trailingAnchor().constraintEqualTo(header.trailingAnchor()), m_moreWidth });
    for (const auto& button : { m_backButton, m_titleButton, m_shareButton, m_deleteButton, m_moreButton })
        add({ button->topAnchor().constraintEqualTo(header.topAnchor(), 6.0),
            button->heightAnchor().constraintEqualToConstant(44.0) });

    // The container between the header and the footer: its height is what the areas' rules
    // share (held by the height constraint on an iPad, left over on a phone).
    pinEdges(*m_backgroundView, container);
    add({ container.topAnchor().constraintEqualTo(header.bottomAnchor()),
        container.leadingAnchor().constraintEqualTo(card.leadingAnchor()),
        container.trailingAnchor().constraintEqualTo(card.trailingAnchor()),
        container.bottomAnchor().constraintEqualTo(footer.topAnchor()) });

    // Passage, separator and note one under the other; the thread below them down to the
    // comment bar, which sits at the container's foot. Should the areas' heights ask for
    // more than the container has, the note gives way first, then the passage, so the
    // comment bar stays whole. That happens whenever the card shrinks before its rules
    // have shared out its new height: a turn to a shorter screen, and the keyboard, whose
    // rules move the card's bottom, lay it out, and only then size the areas from it.
    auto& passage = *m_passageContainer;
    auto& note = *m_noteContainer;
    m_noteHeight->setPriority(ui::LayoutPriority::required - 3);
    m_passageHeight->setPriority(ui::LayoutPriority::required - 2);
    add({ passage.topAnchor().constraintEqualTo(container.topAnchor()),
        passage.leadingAnchor().constraintEqualTo(container.leadingAnchor()),
        passage.trailingAnchor().constraintEqualTo(container.trailingAnchor()), m_passageHeight,
        m_selectedTextTextView->topAnchor().constraintEqualTo(passage.topAnchor()),
        m_selectedTextTextView->bottomAnchor().constraintEqualTo(passage.bottomAnchor()),
        m_selectedTextTextView->leadingAnchor().constraintEqualTo(passage.leadingAnchor(), 10.0),
        m_selectedTextTextView->trailingAnchor().constraintEqualTo(passage.trailingAnchor(), -10.0),
        m_separator->topAnchor().constraintEqualTo(passage.bottomAnchor()),
        m_separator->leadingAnchor().constraintEqualTo(container.leadingAnchor(), 10.0),
        m_separator->trailingAnchor().constraintEqualTo(container.trailingAnchor(), -10.0), m_separatorHeight,
        m_noteTopGap, note.leadingAnchor().constraintEqualTo(container.leadingAnchor()),
        note.trailingAnchor().constraintEqualTo(container.trailingAnchor()), m_noteHeight,
        note.heightAnchor().constraintGreaterThanOrEqualToConstant(0),
        m_noteTextView->topAnchor().constraintEqualTo(note.topAnchor()),
        m_noteTextView->bottomAnchor().constraintEqualTo(note.bottomAnchor()),
        m_noteTextView->leadingAnchor().constraintEqualTo(note.leadingAnchor(), 10.0),
        m_noteTextView->trailingAnchor().constraintEqualTo(m_micButton->leadingAnchor(), -5.0),
        m_micButton->topAnchor().constraintEqualTo(note.topAnchor()),
        m_micButton->trailingAnchor().constraintEqualTo(note.trailingAnchor(), -5.0), m_micWidth,
        m_micButton->heightAnchor().constraintEqualToConstant(40.0),
        m_tableview->topAnchor().constraintEqualTo(note.bottomAnchor()),
        m_tableview->leadingAnchor().constraintEqualTo(container.leadingAnchor()),
        m_tableview->trailingAnchor().constraintEqualTo(container.trailingAnchor()),
        m_tableview->bottomAnchor().constraintEqualTo(m_commentBar->topAnchor()),
        m_tableview->heightAnchor().constraintGreaterThanOrEqualToConstant(0) });
    pinEdges(*m_micAnimateButton, *m_micButton);

    // The comment bar: the field, the microphone and the send button in a row.
    auto& bar = *m_commentBar;
    add({ bar.leadingAnchor().constraintEqualTo(container.leadingAnchor(), 8.0),
        bar.trailingAnchor().constraintEqualTo(container.trailingAnchor(), -8.0),
        bar.bottomAnchor().constraintEqualTo(container.bottomAnchor()), m_commentBoxHeight,
        m_commentField->leadingAnchor().constraintEqualTo(bar.leadingAnchor(), 8.0),
        m_commentField->trailingAnchor().constraintEqualTo(m_commentMicButton->leadingAnchor(), -8.0),
        m_commentMicButton->trailingAnchor().constraintEqualTo(m_commentPostButton->leadingAnchor()),
        m_commentMicWidth, m_commentPostButton->trailingAnchor().constraintEqualTo(bar.trailingAnchor()),
        m_commentPostButton->widthAnchor().constraintEqualToConstant(44.0) });
    for (const auto& part : std::vector<std::shared_ptr<ui::View>> {
             m_commentField, m_commentMicButton, m_commentPostButton })
        add({ part->topAnchor().constraintEqualTo(bar.topAnchor()),
            part->bottomAnchor().constraintEqualTo(bar.bottomAnchor()) });
    pinEdges(*m_commentMicAnimateButton, *m_commentMicButton);

    // The footer: the time, the colour strip and the post row, one under the other.
    m_stripHeight = m_colorStrip->heightAnchor().constraintEqualToConstant(colorStripHeight);
    m_postRowCollapsed = m_postRow->heightAnchor().constraintEqualToConstant(0);
    auto& row = *m_postRow;
    add({ footer.leadingAnchor().constraintEqualTo(card.leadingAnchor()),
        footer.trailingAnchor().constraintEqualTo(card.trailingAnchor()),
        footer.bottomAnchor().constraintEqualTo(card.bottomAnchor()),
        m_timeLabel->topAnchor().constraintEqualTo(footer.topAnchor()),
        m_timeLabel->leadingAnchor().constraintEqualTo(footer.leadingAnchor(), 10.0),
        m_timeLabel->trailingAnchor().constraintEqualTo(footer.trailingAnchor(), -10.0),
        m_timeHeight,
        m_colorStrip->topAnchor().constraintEqualTo(m_timeLabel->bottomAnchor()),
        m_colorStrip->leadingAnchor().constraintEqualTo(footer.leadingAnchor(), 10.0), m_stripWidth, m_stripHeight,
        row.topAnchor().constraintEqualTo(m_colorStrip->bottomAnchor()),
        row.leadingAnchor().constraintEqualTo(footer.leadingAnchor()),
        row.trailingAnchor().constraintEqualTo(footer.trailingAnchor()),
        row.bottomAnchor().constraintEqualTo(footer.bottomAnchor()), m_postRowHeight,
        m_noteCancelButton->leadingAnchor().constraintEqualTo(row.leadingAnchor()),
        m_postButton->leadingAnchor().constraintEqualTo(m_noteCancelButton->trailingAnchor()),
        m_postButton->trailingAnchor().constraintEqualTo(row.trailingAnchor()),
        m_postButton->widthAnchor().constraintEqualTo(m_noteCancelButton->widthAnchor()) });
    for (const auto& button : { m_noteCancelButton, m_postButton })
        add({ button->topAnchor().constraintEqualTo(row.topAnchor()),
            button->bottomAnchor().constraintEqualTo(row.bottomAnchor()) });
    ui::Constraint::activate(constraints);
}

void StickyNotesViewController::setPostRowHidden(bool hidden)
{
    m_postRow->setHidden(hidden);
    // The named height keeps its constant for the rules; the row gives its place up.
    m_postRowHeight->setActive(!hidden);
    m_postRowCollapsed->setActive(hidden);
}

void StickyNotesViewController::setColorStripHidden(bool hidden)
{
    m_colorStrip->setHidden(hidden);
    m_stripHeight->setConstant(hidden ? 0.0 : colorStripHeight);
}

void StickyNotesViewController::foldFooter(bool folded)
{
    if (folded == m_footerFolded)
        return;
    m_footerFolded = folded;
    m_timeLabel->setHidden(folded);
    m_timeHeight->setConstant(folded ? 0.0 : timeLabelHeight);
    if (folded)
        m_stripHiddenBeforeFold = m_colorStrip->isHidden();
    setColorStripHidden(folded || m_stripHiddenBeforeFold);
}

// Whether the card, once its bottom is that far up, leaves its areas less than the room to
// type in with the time and the colour strip standing.
bool StickyNotesViewController::cardShortAtKeyboard(double bottomDistance)
{
    const double card = view()->bounds().size.height - bottomDistance - m_stickyNoteContainerView->frame().minY();
    const bool stripShown = m_footerFolded ? !m_stripHiddenBeforeFold : !m_colorStrip->isHidden();
    const double footer = m_postRow->frame().size.height + timeLabelHeight + (stripShown ? colorStripHeight : 0.0);
    return card - headerHeight - footer < typingRoom;
}

void StickyNotesViewController::viewWillTransitionToSize(const ui::Size& size, ui::TransitionCoordinator& coordinator)
{
    ui::ViewController::viewWillTransitionToSize(size, coordinator);
    // The box layout shares out the card's height: after a turn it shares the new one, so
    // the note neither spills past a shorter card nor leaves a taller one half empty. The
    // thread's sizes do not follow the card, and with the keyboard up its rules hold.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    coordinator.animateAlongside({}, [weak](const ui::TransitionCoordinatorContext&) {
        auto self = std::static_pointer_cast<StickyNotesViewController>(weak.lock());
        if (!self || !self->m_record || self->m_isKeyboardOpen || !self->m_commentsArray.empty())
            return;
        self->hideTableViewAndCommentsBoxHeight(
            self->m_commentBar->isHidden() ? 0.0 : self->m_commentBoxHeight->constant());
    });
}

void StickyNotesViewController::hideTableViewAndCommentsBoxHeight(double box)
{
    onMain([box](StickyNotesViewController& self) {
        self.view()->layoutIfNeeded();
        const bool passage = self.hasPassageText();
        auto areas = StickyNoteRules::boxLayout(
            box, passage, passage ? self.contentHeight(*self.m_selectedTextTextView) : 0, self.cardHeight());
        self.m_passageHeight->setConstant(areas.passage);
        if (areas.gapAboveNoteClosed)
            self.m_noteTopGap->setConstant(0.0);
        self.m_commentBoxHeight->setConstant(areas.commentBox);
        self.m_noteHeight->setConstant(areas.note);
        self.m_tableview->setHidden(true);
        self.m_commentPostButton->setHidden(box <= 0);
        self.m_commentBar->setHidden(box == 0);
        self.view()->setNeedsLayout();
        self.view()->layoutIfNeeded();
    });
}

void StickyNotesViewController::heightOfViewsForNoteWithComments()
{
    onMain([](StickyNotesViewController& self) {
        self.m_postRowHeight->setConstant(0.0);
        self.setPostRowHidden(true);
        const bool passage = self.hasPassageText();
        auto areas = StickyNoteRules::threadLayout(passage,
            passage ? self.contentHeight(*self.m_selectedTextTextView) : 0,
            self.contentHeight(*self.m_noteTextView));
        self.m_passageHeight->setConstant(areas.passage);
        self.m_noteHeight->setConstant(areas.note);
        self.view()->setNeedsLayout();
        self.view()->layoutIfNeeded();
    });
}

void StickyNotesViewController::keyboardWillShow(const base::Notification& note)
{
    if (m_isKeyboardOpen || !m_record || !isViewLoaded())
        return;
    m_isKeyboardOpen = true;
    const ui::Rect keyboard = noteLayoutKeyboardFrame(note);
    auto root = view();
    ui::Rect reduced = root->frame();
    reduced.size.height = std::max(0.0, reduced.size.height - keyboard.size.height);
    const bool landscape = noteLayoutLandscape();
    const bool recordHasComments = [&] {
        const auto* comments = m_record->noteComments.asList();
        return comments && !comments->empty();
    }();

    if (isPad()) {
        root->setFrame(reduced);
        if (!recordHasComments) {
            if (!m_noteTextView->isFirstResponder()) {
                std::weak_ptr<ui::View> weakRoot = root;
                ui::View::animate(noteLayoutAnimation, [weakRoot] {
                    if (auto view = weakRoot.lock())
                        view->layoutIfNeeded();
                });
                return;
            }
            m_cardHeight->setConstant(StickyNoteRules::padCardHeightWhileTyping);
            root->setNeedsLayout();
            root->layoutIfNeeded();
            auto layout = StickyNoteRules::padNoteKeyboardLayout(
                landscape, !m_selectedTextTextView->text().empty(), contentHeight(*m_selectedTextTextView));
            ui::View::animate(noteLayoutAnimation, [this, layout] {
                if (layout.passage)
                    m_passageHeight->setConstant(*layout.passage);
                if (layout.note)
                    m_noteHeight->setConstant(*layout.note);
                view()->setNeedsLayout();
                view()->layoutIfNeeded();
            });
            return;
        }
        root->setNeedsLayout();
        root->layoutIfNeeded();
        if (m_commentsArray.empty())
            return;
        const bool passage = hasPassageText();
        auto areas = StickyNoteRules::padThreadKeyboardLayout(
            passage, passage ? contentHeight(*m_selectedTextTextView) : 0, contentHeight(*m_noteTextView));
        if (passage)
            m_passageHeight->setConstant(areas.passage);
        m_noteHeight->setConstant(areas.note);
        reloadTable();
        return;
    }

    // The animation block only schedules the work: it runs once the block has returned.
    const double keyboardHeight = keyboard.size.height;
    const double screenHeight = ui::Environment::current().screenSize().height;
    ui::View::animate(noteLayoutAnimation, [this, keyboardHeight, screenHeight, landscape] {
        onMain([keyboardHeight, screenHeight, landscape](StickyNotesViewController& self) {
            const bool passage = self.hasPassageText();
            if (self.m_noteTextView->isFirstResponder()) {
                const double bottom
                    = StickyNoteRules::phoneCardBottomDistance(keyboardHeight, screenHeight, landscape, false);
                self.foldFooter(self.cardShortAtKeyboard(bottom));
                self.m_cardBottom->setConstant(bottom);
                self.view()->setNeedsLayout();
                self.view()->layoutIfNeeded();
                auto areas = StickyNoteRules::phoneNoteKeyboardLayout(landscape, passage,
                    passage ? self.contentHeight(*self.m_selectedTextTextView) : 0, self.cardHeight());
                self.m_passageHeight->setConstant(areas.passage);
                self.m_noteHeight->setConstant(areas.note);
            } else if (self.m_commentField->isFirstResponder()) {
                const double bottom
                    = StickyNoteRules::phoneCardBottomDistance(keyboardHeight, screenHeight, landscape, true);
                self.foldFooter(self.cardShortAtKeyboard(bottom));
                self.m_cardBottom->setConstant(bottom);
                self.view()->setNeedsLayout();
                self.view()->layoutIfNeeded();
                const bool threadEmpty = self.m_commentsArray.empty();
                if (!threadEmpty)
                    self.m_separator->setHidden(true);
                auto areas = StickyNoteRules::phoneCommentKeyboardLayout(landscape, passage, threadEmpty,
                    passage ? self.contentHeight(*self.m_selectedTextTextView) : 0,
                    self.contentHeight(*self.m_noteTextView), self.cardHeight());
                if (passage || threadEmpty)
                    self.m_passageHeight->setConstant(areas.passage);
                self.m_noteHeight->setConstant(areas.note);
                if (!threadEmpty)
                    self.reloadTable();
            }
            self.view()->setNeedsLayout();
            self.view()->layoutIfNeeded();
        });
    });
}

void StickyNotesViewController::keyboardWillHide(const base::Notification&)
{
    if (!isViewLoaded() || !m_record)
        return;
    m_isKeyboardOpen = false;
    auto root = view();
    if (isPad()) {
        root->setFrame(ui::Environment::current().screenBounds());
        root->setNeedsLayout();
        root->layoutIfNeeded();
        m_cardHeight->setConstant(StickyNoteRules::padCardHeightAtRest);
        m_cardBottom->setConstant(0.0);
        ui::View::animate(noteLayoutAnimation, [this] {
            if (m_commentsArray.empty()) {
                applyCommentBoxRuleAfterKeyboard();
            } else {
                heightOfViewsForNoteWithComments();
                reloadTable();
            }
        });
        return;
    }
    ui::View::animate(noteLayoutAnimation, [this] {
        foldFooter(false);
        m_cardBottom->setConstant(0.0);
        view()->setNeedsLayout();
        view()->layoutIfNeeded();
        if (m_commentsArray.empty()) {
            applyCommentBoxRuleAfterKeyboard();
        } else {
            m_separator->setHidden(false);
            heightOfViewsForNoteWithComments();
            reloadTable();
        }
    });
}

void StickyNotesViewController::applyCommentBoxRuleAfterKeyboard()
{
    if (!m_record->isReceived && !m_record->isShare) {
        hideTableViewAndCommentsBoxHeight(0.0);
        return;
    }
    if (isInstructor()) {
        hideTableViewAndCommentsBoxHeight(StickyNoteRules::commentBoxHeight);
        return;
    }
    hideTableViewAndCommentsBoxHeight(0.0);
    setPostRowHidden(m_record->isReceived);
}

} // namespace lectoro
