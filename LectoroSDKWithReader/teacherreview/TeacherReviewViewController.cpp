/*
 * Builds a student-picker panel and keeps its learner table refreshed while work for each listed
 * learner is fetched one at a time. setDataWithClassName stores the class's learner records and
 * queues each learner's ID and name. viewDidLoad builds the views and starts a chain:
 * getStudentData takes one queued learner and hands it to FetchEachLearnerData on a global queue.
 * The owner answers through setSubmittedStudentUGCArray or serviceFailedWithLearnerID, which hop
 * to the main run loop and ask for the next learner. A repeating timer reloads the table until the
 * queue runs dry, the panel closes or the class is changed. If setDataWithClassName has not run
 * before viewDidLoad, the chain finds nothing, finishes at once and no timer starts.
 */
#include "LectoroSDKWithReader/teacherreview/TeacherReviewViewController.h"
#include "LectoroSDKWithReader/teacherreview/TeacherReviewDelegate.h"

#include "LectoroSDKWithReader/foundation/AccessibilityManager.h"
#include "LectoroSDKWithReader/foundation/DeviceHelpers.h"
#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVFontManagerHelper.h"
#include "LectoroSDKWithReader/reader/chrome/ChromeMetrics.h"
#include "LectoroSDKWithReader/teacherreview/TeacherReviewLearner.h"
#include "platform/base/AttributedString.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextMetrics.h"

namespace lectoro {

namespace {

// Every touch reaches the panel's tap recognisers.
class ReceiveEveryTouch final : public ui::GestureRecognizerDelegate {
public:
    bool shouldReceiveTouch(ui::GestureRecognizer&, ui::View*) override { return true; }
};

// Parsed by chrome::colorFromHex for the header bar's background.
const char* headerColorHex = "#e3e3e3";

// Per-device layout sizes. panelMetrics fills them by position, so the field order here must match
// both brace lists.
struct PanelMetrics {
    double headerHeight;
    double barLeading;
    double barTrailing;
    double firstSeparatorTrailing;
    double secondSeparatorInset;
    double searchWidth;
    double searchHeight;
    double searchGlyphLeading;
    double searchFieldLeading;
    double searchFontSize;
    double tableInset;
    double tableTop;
    double emptyLabelTop;
};

PanelMetrics panelMetrics()
{
    // On iPad the bars, search box and table insets are larger. For example, the search box is 400
    // wide by 40 high here and 300 by 35 elsewhere. Off iPad, firstSeparatorTrailing and
    // secondSeparatorInset are 0, so the first line runs to the right edge and the second spans
    // the full width.
    if (isIpad())
        return { 50, 60, 50, 50, 50, 400, 40, 18, 12, 17, 40, 30, 100 };
    return { 40, 20, 20, 0, 0, 300, 35, 16, 16, 14, 20, 20, 50 };
}

// The class bar and the annotations bar share this height.
constexpr double barHeight = 50;
// Gap kept between the table's bottom and the root view's bottom.
constexpr double tableBottomInset = 30;

// Turns off autoresizing-mask translation so only the anchors activated later place the view.
// Every container built here starts from this.
std::shared_ptr<ui::View> makeView()
{
    auto view = ui::View::create();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

// A half-transparent light gray view. pinSeparator then gives it a height of 1.
std::shared_ptr<ui::View> makeSeparator()
{
    auto view = makeView();
    view->setBackgroundColor(ui::Color::lightGray().withAlpha(0.5));
    return view;
}

// Font for the glyph labels (back, next, search), sized per label.
ui::Font iconFontOfSize(double size)
{
    return chrome::iconFont(size);
}

} // namespace

// Hands the panel out in a shared_ptr because weakSelf and the delegate registrations call
// shared_from_this, which needs shared ownership.
std::shared_ptr<TeacherReviewViewController> TeacherReviewViewController::create()
{
    return std::shared_ptr<TeacherReviewViewController>(new TeacherReviewViewController());
}

// The search field, table and empty label are built here rather than in viewDidLoad, so
// setDataWithClassName and showStudentList can use them before the view exists.
TeacherReviewViewController::TeacherReviewViewController()
    : m_searchBar(ui::TextField::create())
    , m_studentListTableView(ui::TableView::create())
    , m_noStudentLabel(ui::Label::create())
    , m_gestureDelegate(std::make_shared<ReceiveEveryTouch>())
{
}

TeacherReviewViewController::~TeacherReviewViewController()
{
    // The timer's callback holds the panel weakly; a panel that goes away stops it too.
    stopScheduledTimer();
}

std::weak_ptr<TeacherReviewViewController> TeacherReviewViewController::weakSelf()
{
    // Callbacks (timer, taps, control targets, posts) hold this weak handle so they never keep the
    // panel alive.
    return std::static_pointer_cast<TeacherReviewViewController>(shared_from_this());
}

// MARK: - View

void TeacherReviewViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Views must exist before the table is wired to them, and the chain starts last so its first
    // reload finds a loaded table.
    setUpPanelViews();
    setUpStudentTableView();
    getStudentData();
    // A chain that found nobody to fetch has nothing for the timer to show.
    if (!m_fetchChainFinished && !m_scheduledTimer) {
        auto weak = weakSelf();
        // Repeats every refreshInterval, reloading the table while answers come in. A tick after
        // the panel is gone finds no panel and does nothing.
        m_scheduledTimer = base::Timer::scheduled(refreshInterval, true, [weak](base::Timer&) {
            if (auto self = weak.lock())
                self->timerAction();
        });
    }
}

void TeacherReviewViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // Tells the owner the panel is on screen. viewDidDisappear sends false.
    if (auto owner = delegate())
        owner->didStudentPopUpOpen(true);
}

void TeacherReviewViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    if (auto owner = delegate())
        owner->didStudentPopUpOpen(false);
}

void TeacherReviewViewController::setUpPanelViews()
{
    const auto metrics = panelMetrics();
    // A default theme used when themeVo is empty, so every colour lookup below has an object to
    // read.
    static const LXMVThemeVO noTheme;
    const LXMVThemeVO& theme = themeVo ? *themeVo : noTheme;
    auto root = view();
    root->setBackgroundColor(theme.teacherSettings_popup_background());
    auto weak = weakSelf();

    // Enables interaction on a label and attaches a tap that runs the action on the panel if it is
    // still alive. All taps share m_gestureDelegate, so each one receives every touch. The lambda
    // captures by reference and is used only within this function.
    auto addTap = [&](ui::View& target, std::function<void(TeacherReviewViewController&)> action) {
        target.setUserInteractionEnabled(true);
        auto tap = ui::TapGestureRecognizer::create([weak, action](ui::GestureRecognizer&) {
            if (auto self = weak.lock())
                action(*self);
        });
        tap->setDelegate(m_gestureDelegate);
        target.addGestureRecognizer(tap);
    };
    // One colour shared by the back glyph, the title and both change-class labels.
    const auto& changeColor = theme.teacher_studentlist_change_text_color();

    // Header: back glyph and title, both going back.
    m_headerBar = makeView();
    // The header spans the full width just under the safe area's top, at headerHeight.
    m_headerBar->setBackgroundColor(chrome::colorFromHex(headerColorHex));
    root->addSubview(m_headerBar);
    ui::Constraint::activate({
        m_headerBar->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        m_headerBar->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        m_headerBar->topAnchor().constraintEqualTo(root->safeAreaLayoutGuide()->topAnchor()),
        m_headerBar->heightAnchor().constraintEqualToConstant(metrics.headerHeight),
    });
    // The back glyph is 40 wide and fills the header's height. The title sits to its right and is
    // 200 wide, and tapping either one calls backButtonTapped.
    auto back = chrome::makeConstrainedLabel(ICON_BACK);
    addTap(*back, [](TeacherReviewViewController& self) { self.backButtonTapped(); });
    chrome::applyTextColor(*back, changeColor);
    back->setTextAlignment(ui::TextAlignment::Center);
    back->setFont(iconFontOfSize(20));
    addReaderAccessibilityOn(*back, "StudentListBackButton", "");
    m_headerBar->addSubview(back);
    ui::Constraint::activate({
        back->leadingAnchor().constraintEqualTo(m_headerBar->leadingAnchor()),
        back->topAnchor().constraintEqualTo(m_headerBar->topAnchor()),
        back->bottomAnchor().constraintEqualTo(m_headerBar->bottomAnchor()),
        back->widthAnchor().constraintEqualToConstant(40),
    });
    auto title = chrome::makeConstrainedLabel(teacherReviewLocalizedString("SELECT_STUDENT"));
    addTap(*title, [](TeacherReviewViewController& self) { self.backButtonTapped(); });
    chrome::applyTextColor(*title, changeColor);
    m_headerBar->addSubview(title);
    ui::Constraint::activate({
        title->leadingAnchor().constraintEqualTo(back->trailingAnchor()),
        title->topAnchor().constraintEqualTo(m_headerBar->topAnchor()),
        title->bottomAnchor().constraintEqualTo(m_headerBar->bottomAnchor()),
        title->widthAnchor().constraintEqualToConstant(200),
    });

    // Inset from the sides by barLeading and barTrailing, fixed at barHeight, and stacked under
    // the given view. The stack runs: header, class bar, separator, annotations bar, separator,
    // search box, table.
    auto pinBar = [&](const std::shared_ptr<ui::View>& bar, const std::shared_ptr<ui::View>& above) {
        root->addSubview(bar);
        ui::Constraint::activate({
            bar->leadingAnchor().constraintEqualTo(root->leadingAnchor(), metrics.barLeading),
            bar->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -metrics.barTrailing),
            bar->topAnchor().constraintEqualTo(above->bottomAnchor()),
            bar->heightAnchor().constraintEqualToConstant(barHeight),
        });
    };
    auto pinSeparator = [&](const std::shared_ptr<ui::View>& line, const std::shared_ptr<ui::View>& above,
                            double leading, double trailing) {
        root->addSubview(line);
        ui::Constraint::activate({
            line->leadingAnchor().constraintEqualTo(root->leadingAnchor(), leading),
            line->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -trailing),
            line->topAnchor().constraintEqualTo(above->bottomAnchor()),
            line->heightAnchor().constraintEqualToConstant(1),
        });
    };

    // Class bar: the class name and the change-class glyph and text.
    m_classBar = makeView();
    pinBar(m_classBar, m_headerBar);
    // Shows an empty string when no class name is set. The text is read only here, so a name set
    // after viewDidLoad does not appear.
    auto className = chrome::makeConstrainedLabel(selectedClassName.value_or(std::string()));
    chrome::applyTextColor(*className, theme.teacher_studentlist_class_text_color());
    m_classBar->addSubview(className);
    ui::Constraint::activate({
        className->leadingAnchor().constraintEqualTo(m_classBar->leadingAnchor()),
        className->topAnchor().constraintEqualTo(m_classBar->topAnchor()),
        className->bottomAnchor().constraintEqualTo(m_classBar->bottomAnchor()),
        className->widthAnchor().constraintEqualToConstant(200),
    });
    // The glyph sits 10 in from the bar's trailing edge at 20 by 40. It is hidden from
    // accessibility, so the change-class text to its left is the element that carries the
    // identifier.
    auto changeGlyph = chrome::makeConstrainedLabel(ICON_NEXT);
    chrome::applyTextColor(*changeGlyph, changeColor);
    addTap(*changeGlyph, [](TeacherReviewViewController& self) { self.changeClassButtonTapped(); });
    changeGlyph->setFont(iconFontOfSize(18));
    changeGlyph->setIsAccessibilityElement(false);
    m_classBar->addSubview(changeGlyph);
    ui::Constraint::activate({
        changeGlyph->trailingAnchor().constraintEqualTo(m_classBar->trailingAnchor(), -10),
        changeGlyph->centerYAnchor().constraintEqualTo(m_classBar->centerYAnchor()),
        changeGlyph->heightAnchor().constraintEqualToConstant(40),
        changeGlyph->widthAnchor().constraintEqualToConstant(20),
    });
    // A right-aligned label 100 wide ending 10 before the glyph. Tapping it also calls
    // changeClassButtonTapped.
    auto changeText = chrome::makeConstrainedLabel(teacherReviewLocalizedString("CHANGE_CLASS"));
    addTap(*changeText, [](TeacherReviewViewController& self) { self.changeClassButtonTapped(); });
    chrome::applyTextColor(*changeText, changeColor);
    changeText->setTextAlignment(ui::TextAlignment::Right);
    changeText->setAccessibilityIdentifier("ChangeClassButton");
    m_classBar->addSubview(changeText);
    ui::Constraint::activate({
        changeText->trailingAnchor().constraintEqualTo(changeGlyph->leadingAnchor(), -10),
        changeText->centerYAnchor().constraintEqualTo(m_classBar->centerYAnchor()),
        changeText->heightAnchor().constraintEqualToConstant(40),
        changeText->widthAnchor().constraintEqualToConstant(100),
    });

    m_firstSeparator = makeSeparator();
    // Starts at barLeading but ends firstSeparatorTrailing from the right, which differs from the
    // bar's own trailing inset.
    pinSeparator(m_firstSeparator, m_classBar, metrics.barLeading, metrics.firstSeparatorTrailing);

    // Annotations bar: its title and the switch.
    m_annotationsBar = makeView();
    pinBar(m_annotationsBar, m_firstSeparator);
    auto annotationsTitle = chrome::makeConstrainedLabel(teacherReviewLocalizedString("ANNOTATIONS"));
    m_annotationsBar->addSubview(annotationsTitle);
    ui::Constraint::activate({
        annotationsTitle->leadingAnchor().constraintEqualTo(m_annotationsBar->leadingAnchor()),
        annotationsTitle->topAnchor().constraintEqualTo(m_annotationsBar->topAnchor()),
        annotationsTitle->bottomAnchor().constraintEqualTo(m_annotationsBar->bottomAnchor()),
        annotationsTitle->widthAnchor().constraintEqualToConstant(200),
    });
    m_annotationSwitch = ui::Switch::create();
    m_annotationSwitch->setTranslatesAutoresizingMaskIntoConstraints(false);
    // isAnnotationEnabled is written only in annotationSwitchChanged, so turning the switch off
    // here does not change it.
    m_annotationSwitch->setOn(false);
    std::weak_ptr<ui::Switch> weakSwitch = m_annotationSwitch;
    // The handler runs only while both the panel and the switch are alive. It receives the switch
    // itself rather than the generic control.
    m_annotationSwitch->addTarget(ui::ControlEvent::ValueChanged, [weak, weakSwitch](ui::Control&) {
        auto self = weak.lock();
        auto control = weakSwitch.lock();
        if (self && control)
            self->annotationSwitchChanged(*control);
    });
    // The switch starts off yet carries the "on" identifier until it is first turned.
    addReaderAccessibilityOn(*m_annotationSwitch, "AnnotationSwitchOnStatus", "");
    m_annotationsBar->addSubview(m_annotationSwitch);
    ui::Constraint::activate({
        m_annotationSwitch->trailingAnchor().constraintEqualTo(m_annotationsBar->trailingAnchor(), -10),
        m_annotationSwitch->centerYAnchor().constraintEqualTo(m_annotationsBar->centerYAnchor()),
        m_annotationSwitch->heightAnchor().constraintEqualToConstant(30),
        m_annotationSwitch->widthAnchor().constraintEqualToConstant(50),
    });

    m_secondSeparator = makeSeparator();
    // Uses the same inset on both sides.
    pinSeparator(m_secondSeparator, m_annotationsBar, metrics.secondSeparatorInset, metrics.secondSeparatorInset);

    // Search box: glyph and field.
    m_searchBox = makeView();
    // Rounded box centred 10 below the second separator, sized per device.
    m_searchBox->layer()->setCornerRadius(20);
    m_searchBox->setBackgroundColor(ui::Color::lightGray().withAlpha(0.2));
    root->addSubview(m_searchBox);
    ui::Constraint::activate({
        m_searchBox->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
        m_searchBox->topAnchor().constraintEqualTo(m_secondSeparator->bottomAnchor(), 10),
        m_searchBox->widthAnchor().constraintEqualToConstant(metrics.searchWidth),
        m_searchBox->heightAnchor().constraintEqualToConstant(metrics.searchHeight),
    });
    // The glyph is 16 wide at searchGlyphLeading. The field starts searchFieldLeading after it and
    // stops 6 before the box's trailing edge.
    auto searchGlyph = chrome::makeConstrainedLabel(ICON_SEARCH);
    searchGlyph->setFont(iconFontOfSize(16));
    searchGlyph->setTextAlignment(ui::TextAlignment::Left);
    searchGlyph->setTextColor(ui::Color::gray());
    searchGlyph->setIsAccessibilityElement(false);
    m_searchBox->addSubview(searchGlyph);
    ui::Constraint::activate({
        searchGlyph->leadingAnchor().constraintEqualTo(m_searchBox->leadingAnchor(), metrics.searchGlyphLeading),
        searchGlyph->widthAnchor().constraintEqualToConstant(16),
        searchGlyph->topAnchor().constraintEqualTo(m_searchBox->topAnchor()),
        searchGlyph->bottomAnchor().constraintEqualTo(m_searchBox->bottomAnchor()),
    });
    m_searchBar->setTranslatesAutoresizingMaskIntoConstraints(false);
    std::weak_ptr<ui::TextField> weakField = m_searchBar;
    // Forwards every edit to textFieldEditingDidChange while both the panel and the field are
    // alive.
    m_searchBar->addTarget(ui::ControlEvent::EditingChanged, [weak, weakField](ui::Control&) {
        auto self = weak.lock();
        auto field = weakField.lock();
        if (self && field)
            self->textFieldEditingDidChange(*field);
    });
    // The panel is also the field's delegate, alongside the EditingChanged target.
    m_searchBar->setDelegate(std::static_pointer_cast<TeacherReviewViewController>(shared_from_this()));
    m_searchBar->setText({});
    m_searchBar->setBackgroundColor(ui::Color::clear());
    // Keeps the field's default font when getCustomFont yields nothing for this size.
    if (auto font = getCustomFont(metrics.searchFontSize))
        m_searchBar->setFont(*font);
    // Text starts from the right in right-to-left layouts.
    m_searchBar->setTextAlignment(isRTL() ? ui::TextAlignment::Right : ui::TextAlignment::Left);
    m_searchBar->layer()->setBorderColor(ui::Color::white());
    m_searchBar->setReturnKeyType(ui::ReturnKeyType::Search);
    m_searchBar->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    base::AttributedString placeholder(teacherReviewLocalizedString("SEARCH"));
    // Colours the placeholder gray across its whole length.
    placeholder.addForegroundColor(base::Range { 0, placeholder.length() }, ui::colorAttr(ui::Color::gray()));
    m_searchBar->setAttributedPlaceholder(placeholder);
    m_searchBox->addSubview(m_searchBar);
    ui::Constraint::activate({
        m_searchBar->leadingAnchor().constraintEqualTo(searchGlyph->trailingAnchor(), metrics.searchFieldLeading),
        m_searchBar->topAnchor().constraintEqualTo(m_searchBox->topAnchor()),
        m_searchBar->bottomAnchor().constraintEqualTo(m_searchBox->bottomAnchor()),
        m_searchBar->trailingAnchor().constraintEqualTo(m_searchBox->trailingAnchor(), -6),
    });

    // The learner table and the label shown in its place when nobody is listed.
    m_studentListTableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The table sits tableTop below the search box, tableInset in from both sides and
    // tableBottomInset above the bottom.
    root->addSubview(m_studentListTableView);
    ui::Constraint::activate({
        m_studentListTableView->leadingAnchor().constraintEqualTo(root->leadingAnchor(), metrics.tableInset),
        m_studentListTableView->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -metrics.tableInset),
        m_studentListTableView->topAnchor().constraintEqualTo(m_searchBox->bottomAnchor(), metrics.tableTop),
        m_studentListTableView->bottomAnchor().constraintEqualTo(root->bottomAnchor(), -tableBottomInset),
    });
    m_noStudentLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_noStudentLabel->setText(noStudentText);
    m_noStudentLabel->setTextAlignment(ui::TextAlignment::Center);
    // Starts hidden. It is 250 by 30, centred, emptyLabelTop below the table's top, so it shows
    // where the table would be.
    m_noStudentLabel->setHidden(true);
    root->addSubview(m_noStudentLabel);
    ui::Constraint::activate({
        m_noStudentLabel->widthAnchor().constraintEqualToConstant(250),
        m_noStudentLabel->heightAnchor().constraintEqualToConstant(30),
        m_noStudentLabel->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
        m_noStudentLabel->topAnchor().constraintEqualTo(m_studentListTableView->topAnchor(), metrics.emptyLabelTop),
    });
    // The list may have been handed in before the view was built.
    if (m_studentListArray)
        showStudentList(!m_studentListArray->empty());
}

void TeacherReviewViewController::setUpStudentTableView()
{
    // Registers the panel as both delegate and data source of the table, then reloads so the table
    // draws whatever list is already held.
    auto self = std::static_pointer_cast<TeacherReviewViewController>(shared_from_this());
    m_studentListTableView->setBounces(false);
    m_studentListTableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    m_studentListTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    m_studentListTableView->setTableHeaderView(nullptr);
    m_studentListTableView->reloadData();
}

void TeacherReviewViewController::annotationSwitchChanged(ui::Switch& control)
{
    // The identifier follows the new state, and isAnnotationEnabled mirrors it.
    addReaderAccessibilityOn(control, control.isOn() ? "AnnotationSwitchOnStatus" : "AnnotationSwitchOffStatus", "");
    isAnnotationEnabled = control.isOn();
}

void TeacherReviewViewController::showStudentList(bool show)
{
    // The table and the empty label are always shown opposite each other.
    m_studentListTableView->setHidden(!show);
    m_noStudentLabel->setHidden(show);
}

void TeacherReviewViewController::closeViewController()
{
    // Stopping the timer first keeps reloads from firing into a dismissed panel.
    // RemoveAnnotataionController runs whether or not a dismissal happened.
    stopScheduledTimer();
    auto navigation = navigationController();
    if (navigation && navigation->presentingViewController())
        navigation->dismissViewControllerAnimated(true);
    if (RemoveAnnotataionController)
        RemoveAnnotataionController();
}

void TeacherReviewViewController::changeClassButtonTapped()
{
    stopScheduledTimer();
    // The owner presents the class picker from the controller that presents this panel,
    // which can only happen once this panel is gone.
    auto changeClass = DidTapOnChangeClassButton;
    auto navigation = navigationController();
    if (navigation && navigation->presentingViewController()) {
        navigation->dismissViewControllerAnimated(true, [changeClass] {
            if (changeClass)
                changeClass();
        });
    } else if (changeClass) {
        changeClass();
    }
}

int TeacherReviewViewController::getStudentCount() const
{
    // Returns -1, not 0, for an absent or empty list. Three records give 3.
    if (!m_studentListArray || m_studentListArray->empty())
        return -1;
    return static_cast<int>(m_studentListArray->size());
}

// Returns a 1-based position. If the selected learner is the second record, the result is 2.
// Records readLearnerRecord rejects still count toward the position. The result is -1 when there
// is no list, no selection or no match.
int TeacherReviewViewController::getStudentIndex() const
{
    if (!m_studentListArray || !selectedLearnerID)
        return -1;
    int position = 0;
    for (const auto& record : *m_studentListArray) {
        ++position;
        auto learner = readLearnerRecord(record);
        if (learner && learner->learnerID == *selectedLearnerID)
            return position;
    }
    return -1;
}

// MARK: - Learner data and the fetch chain

void TeacherReviewViewController::setDataWithClassName(const std::string& title, const base::Value::List& studentList)
{
    // The list is kept as both the full copy and the filtered copy. Each readable record adds its
    // learner ID and name to m_studentIdArray, the queue the fetch chain drains. For the chain to
    // see them, this must run before viewDidLoad.
    selectedClassName = title;
    m_studentListArray = studentList;
    m_filteredStudentListArray = studentList;
    showStudentList(!studentList.empty());
    for (const auto& record : studentList) {
        if (auto learner = readLearnerRecord(record))
            m_studentIdArray.set(learner->learnerID, learner->fullName);
    }
}

void TeacherReviewViewController::getStudentData()
{
    // An empty queue ends the chain: it is marked finished, the timer stops and the table reloads
    // one last time.
    if (m_studentIdArray.empty()) {
        m_fetchChainFinished = true;
        stopScheduledTimer();
        reloadStudentTable();
        return;
    }
    // Takes the queue's first entry and removes it before fetching, so each answer moves on to a
    // different learner. A name that is not a string becomes empty.
    auto first = m_studentIdArray.begin();
    std::string learnerID = first->first;
    std::string name = first->second.asString().value_or(std::string());
    m_studentIdArray.remove(learnerID);
    fetchLearner(name, learnerID);
}

void TeacherReviewViewController::fetchLearner(const std::string& name, const std::string& learnerID)
{
    // Without FetchEachLearnerData, nothing is counted or requested for this learner.
    if (!FetchEachLearnerData)
        return;
    // Raised before dispatch. Each answer through learnerFetchAnswered lowers it again.
    ++m_learnerFetchesAwaited;
    // The callback and strings are captured by copy, so the background work never touches the
    // panel.
    base::globalQueue().async([fetch = FetchEachLearnerData, name, learnerID] { fetch(name, learnerID); });
}

void TeacherReviewViewController::timerAction()
{
    // Each tick only reloads the table. Stored results reach the cells when the table asks for
    // them.
    reloadStudentTable();
}

void TeacherReviewViewController::reloadStudentTable()
{
    // Reloads are skipped until the view has loaded.
    if (isViewLoaded())
        m_studentListTableView->reloadData();
}

void TeacherReviewViewController::stopScheduledTimer()
{
    // Invalidates before dropping the pointer. When there is no timer, the call only resets an
    // empty pointer.
    if (m_scheduledTimer)
        m_scheduledTimer->invalidate();
    m_scheduledTimer.reset();
}

void TeacherReviewViewController::setSubmittedStudentUGCArray(const base::Value& result)
{
    auto weak = weakSelf();
    // The owner may answer from any thread, so the work moves to the main run loop with a copy of
    // the result. It counts the answer, stores the result, then asks for the next learner, in that
    // order.
    base::RunLoop::main().post([weak, result] {
        if (auto self = weak.lock()) {
            self->learnerFetchAnswered();
            self->storeSubmittedWork(result);
            self->getStudentData();
        }
    });
}

void TeacherReviewViewController::storeSubmittedWork(const base::Value& result)
{
    // Reads only the first entry, keyed by learner ID. For example, {"L1": {"pageUgc": [a, b]}}
    // stores [a, b] under "L1". A missing, non-list or empty pageUgc leaves m_studentDataDict
    // unchanged.
    const auto* entries = result.asDictionary();
    if (!entries || entries->empty())
        return;
    const auto& [learnerID, record] = *entries->begin();
    const base::Value& pages = record["pageUgc"];
    if (const auto* list = pages.asList(); list && !list->empty())
        m_studentDataDict[learnerID] = pages;
}

// The learner ID is ignored. A failure counts the answer and moves the chain on, but stores
// nothing.
void TeacherReviewViewController::serviceFailedWithLearnerID(const std::string&)
{
    auto weak = weakSelf();
    base::RunLoop::main().post([weak] {
        if (auto self = weak.lock()) {
            self->learnerFetchAnswered();
            self->getStudentData();
        }
    });
}

// An owner may answer a learner it was never asked for; that answer owes nothing.
void TeacherReviewViewController::learnerFetchAnswered()
{
    if (m_learnerFetchesAwaited > 0)
        --m_learnerFetchesAwaited;
}

// MARK: - Busy overlay

void TeacherReviewViewController::startActivityIndicator()
{
    // Only one overlay exists at a time, so a second start is ignored.
    if (m_blackOverLay)
        return;
    auto root = view();
    m_blackOverLay = makeView();
    m_blackOverLay->setBackgroundColor(ui::Color::lightGray().withAlpha(0.2));
    root->addSubview(m_blackOverLay);
    ui::Constraint::activate({
        m_blackOverLay->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        m_blackOverLay->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        m_blackOverLay->topAnchor().constraintEqualTo(root->topAnchor()),
        m_blackOverLay->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
    });
    // The frame is set as well as the constraints, so the overlay covers the root before the next
    // layout pass.
    m_blackOverLay->setFrame(root->bounds());
    m_activityIndicator = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::Gray);
    m_activityIndicator->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_activityIndicator->setHidesWhenStopped(true);
    m_activityIndicator->setColor(ui::Color::lightGray());
    m_blackOverLay->addSubview(m_activityIndicator);
    ui::Constraint::activate({
        m_activityIndicator->centerXAnchor().constraintEqualTo(m_blackOverLay->centerXAnchor()),
        m_activityIndicator->centerYAnchor().constraintEqualTo(m_blackOverLay->centerYAnchor()),
        m_activityIndicator->widthAnchor().constraintEqualToConstant(100),
        m_activityIndicator->heightAnchor().constraintEqualToConstant(100),
    });
    // Centres a 100 by 100 frame. A root that is 400 by 300 gives an origin of (150, 100).
    m_activityIndicator->setFrame({ (root->bounds().width() - 100) / 2, (root->bounds().height() - 100) / 2, 100, 100 });
    m_activityIndicator->startAnimating();
}

void TeacherReviewViewController::stopActivityIndicator()
{
    // Removes the indicator, then the overlay. Either may already be absent, so calling this twice
    // does nothing more.
    if (m_activityIndicator) {
        m_activityIndicator->stopAnimating();
        m_activityIndicator->removeFromSuperview();
        m_activityIndicator.reset();
    }
    if (m_blackOverLay) {
        m_blackOverLay->removeFromSuperview();
        m_blackOverLay.reset();
    }
}

} // namespace lectoro
