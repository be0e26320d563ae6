/*
 * Provides the two answer boxes of a fill-in-the-blank link. MVFIB is a text field sized to the
 * link's box. Its beginEditing decides whether editing may start, and endEditingWithText turns the
 * typed answer into a new, changed or deleted record and reports it to the delegate.
 * FIBMathEquationView shows an equation answer as one label. On a tap it asks the delegate either
 * to show the submitted answer or to open the equation keyboard. Both size their text with
 * answerFont from the box's current size and the link's page rectangle, recomputed on every layout
 * pass.
 */
#include "LectoroSDKWithReader/readersdk/widgets/MVFIB.h"

#include "LectoroSDKWithReader/readersdk/records/PXLinkVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKFIBVO.h"
#include "LectoroSDKWithReader/readersdk/widgets/AnswerBoxText.h"
#include "platform/base/Strings.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"

namespace lectoro {

namespace {

// The size of an answer's text where the page is shown at its own size.
constexpr double answerFontSize = 17;

// The font of an answer's text in a box of that size on the view, the link placing it on
// the book's page.
ui::Font answerFont(const ui::Size& box, const PXLinkVO* link)
{
    // A missing link passes no page rectangle to answerBoxFontSize.
    return ui::Font::systemFont(
        answerBoxFontSize(answerFontSize, box, link ? link->boxPageRect : std::nullopt));
}

} // namespace

std::shared_ptr<MVFIB> MVFIB::create(
    std::shared_ptr<PXLinkVO> link, std::shared_ptr<SDKFIBVO> fib, bool isTeacher)
{
    auto view = std::shared_ptr<MVFIB>(new MVFIB(std::move(link), std::move(fib), isTeacher));
    // A subview takes its superview weakly, so it joins once the field is owned.
    view->addSubview(view->m_textField);
    return view;
}

// Without a link the view starts with an empty frame. The field is created at the view's own size,
// at its origin.
MVFIB::MVFIB(std::shared_ptr<PXLinkVO> link, std::shared_ptr<SDKFIBVO> fib, bool isTeacher)
    : ui::View(link ? link->boxTansformedRect : ui::Rect {})
    , m_link(std::move(link))
    , m_fib(std::move(fib))
    , m_isTeacher(isTeacher)
    , m_textField(ui::TextField::create(ui::Rect { { 0, 0 }, frame().size }))
{
    // The tag carries the link's ID, narrowed to int.
    if (m_link)
        setTag(static_cast<int>(m_link->linkID));
    if (m_fib)
        m_textField->setText(m_fib->text);
    m_textField->setBorderStyle(ui::TextBorderStyle::Line);
    // An answer longer than the field shows its start within the field, never past it.
    m_textField->setClipsToBounds(true);
    m_textField->setFont(answerFont(frame().size, m_link.get()));
}

void MVFIB::layoutSubviews()
{
    // The renderer scales the field's frame with its page (a turn, a spread); what is inside
    // follows here.
    const ui::Rect box = bounds();
    // The frame and the font are set only when they differ, so a layout pass with unchanged bounds
    // changes nothing.
    if (!(m_textField->frame() == box))
        m_textField->setFrame(box);
    const ui::Font font = answerFont(box.size, m_link.get());
    if (!(m_textField->font() == font))
        m_textField->setFont(font);
    ui::View::layoutSubviews();
}

bool MVFIB::isLockedForLearner() const
{
    // Only a learner is locked out of a submitted answer; a teacher is not locked.
    return m_fib && m_fib->isSubmitted && !m_isTeacher;
}

void MVFIB::hideTextForSubmitedMath()
{
    // The text stays in the field but is drawn in a clear colour.
    m_textField->setTextColor(ui::Color::clear());
}

bool MVFIB::beginEditing()
{
    auto protect = shared_from_this();
    auto delegate = m_delegate.lock();
    // A locked box never starts editing. The delegate is told instead that the submitted answer
    // was chosen.
    if (isLockedForLearner()) {
        if (delegate)
            delegate->didSelectSubmittedFIB(m_fib, m_link, shared_from_this());
        return false;
    }
    // With no delegate, editing is allowed; a delegate may refuse it for the link.
    if (delegate && !delegate->shouldAllowEditingForLinkVO(m_link))
        return false;
    // Marks the box as editing, which endEditingWithText requires before it does anything.
    m_editing = true;
    if (delegate)
        delegate->fibDidBeginEditing(*this);
    return true;
}

void MVFIB::endEditingWithText(const std::string& typed)
{
    // An end without a granted beginning, or a box without a link, changes nothing.
    if (!m_editing || !m_link)
        return;
    m_editing = false;
    auto protect = shared_from_this();
    // The field shows the text as typed, while the record stores it trimmed of surrounding
    // whitespace.
    m_textField->setText(typed);
    std::string text = base::trimWhitespace(typed);
    std::shared_ptr<SDKFIBVO> changed;
    // With no record, blank text creates nothing. Any other text creates a record tied to the
    // link's ID, page and folio number, marked new, with review 1 for a teacher.
    if (!m_fib) {
        if (!text.empty()) {
            m_fib = std::make_shared<SDKFIBVO>();
            m_fib->localID = base::makeUuid();
            m_fib->linkID = m_link->linkID;
            m_fib->pageIdentifier = m_link->pageID;
            m_fib->displayNum = m_link->folioNumber;
            m_fib->text = text;
            m_fib->status = UGCStatusNew;
            m_fib->createdDate = currentUGCDateString();
            m_fib->review = m_isTeacher ? 1 : 0;
            changed = m_fib;
        }
    } else if (text != m_fib->text || m_fib->isDeleted()) {
        if (text.empty()) {
            m_fib->status = UGCStatusDeleted;
        } else {
            m_fib->text = text;
            m_fib->status = m_fib->isUploaded() ? UGCStatusUpdated : UGCStatusNew;
        }
        m_fib->modifiedDate = currentUGCDateString();
        changed = m_fib;
    }
    auto delegate = m_delegate.lock();
    if (changed) {
        // Each changed record is flagged unsynced before it is reported. The end of editing is
        // reported whether or not anything changed.
        changed->isSynced = false;
        if (delegate)
            delegate->didUpdateSDKFIBVO(changed);
    }
    if (delegate)
        delegate->fibDidEndEditing(*this);
}

namespace {

// The equation keeps clear of the box's border, as a field's text does; a box too narrow for
// the margins gives its whole width to the text.
ui::Rect equationTextArea(const ui::Size& box)
{
    // Boxes up to 24 wide get their whole width, so a 20-wide box keeps its text at x 0. A 100 by
    // 30 box gives the text x 6 and a size of 88 by 30.
    constexpr double margin = 6;
    if (box.width <= 4 * margin)
        return ui::Rect { { 0, 0 }, box };
    return ui::Rect { { margin, 0 }, { box.width - 2 * margin, box.height } };
}

} // namespace

std::shared_ptr<FIBMathEquationView> FIBMathEquationView::create(
    std::shared_ptr<PXLinkVO> link, std::shared_ptr<SDKFIBVO> fib, const ui::Rect& frame, bool useDefaultIcon)
{
    auto view = std::shared_ptr<FIBMathEquationView>(
        new FIBMathEquationView(std::move(link), std::move(fib), frame, useDefaultIcon));
    view->addSubview(view->m_label);
    // Weak capture, because the view owns the recognizer and the recognizer owns this closure.
    std::weak_ptr<FIBMathEquationView> weakView = view;
    view->addGestureRecognizer(ui::TapGestureRecognizer::create([weakView](ui::GestureRecognizer&) {
        if (auto strong = weakView.lock())
            strong->tap();
    }));
    return view;
}

FIBMathEquationView::FIBMathEquationView(
    std::shared_ptr<PXLinkVO> link, std::shared_ptr<SDKFIBVO> fib, const ui::Rect& frame, bool useDefaultIcon)
    : ui::View(frame)
    , m_link(std::move(link))
    , m_fib(std::move(fib))
    , m_useDefaultIcon(useDefaultIcon)
    , m_label(ui::Label::create(equationTextArea(frame.size)))
{
    if (m_link)
        setTag(static_cast<int>(m_link->linkID));
    m_label->setText(m_fib ? m_fib->text : std::string());
    m_label->setFont(answerFont(frame.size, m_link.get()));
    // A long equation is cut at its end and clipped to the label.
    m_label->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
    m_label->setClipsToBounds(true);
}

void FIBMathEquationView::layoutSubviews()
{
    const ui::Rect area = equationTextArea(bounds().size);
    if (!(m_label->frame() == area))
        m_label->setFrame(area);
    const ui::Font font = answerFont(bounds().size, m_link.get());
    if (!(m_label->font() == font))
        m_label->setFont(font);
    ui::View::layoutSubviews();
}

void FIBMathEquationView::setThemeColor(const ui::Color& color)
{
    m_themeColor = color;
    // The text and a 1-point border share the theme colour.
    m_label->setTextColor(color);
    layer()->setBorderColor(color);
    layer()->setBorderWidth(1);
}

void FIBMathEquationView::tap()
{
    auto protect = shared_from_this();
    auto delegate = m_delegate.lock();
    // With no delegate a tap does nothing. A submitted answer is shown as submitted; any other
    // opens the keyboard, with a null record when none exists yet.
    if (!delegate)
        return;
    if (m_fib && m_fib->isSubmitted)
        delegate->didSelectSubmittedEquation(*this, m_link, shared_from_this());
    else
        delegate->showEquationEditorKeyboardForLink(m_link, m_fib);
}

} // namespace lectoro
