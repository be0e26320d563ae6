// The YouTube player and the document viewer: the two players that fill the reader with a
// screen of their own under a row holding what is shown and the way back (Close).

#include "LectoroSDKWithReader/readersdk/records/PXLinkVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/LectoroMarkupPlayers.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/MarkupVideoView.h"
#include "platform/base/FileManager.h"
#include "platform/base/Strings.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/print/PdfPages.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Font.h"
#include "platform/web/WebView.h"

#include <array>

namespace lectoro {

namespace {

// Copied into each document player when it is constructed, so a change affects only viewers made
// afterwards.
bool s_documentExternal = false;

// A plain-text document larger than this is shown cut here: a book's file may be anything.
constexpr size_t textDocumentLimit = 1 << 20;

// Returned so the caller can keep the button and the label; the area it lays out is the caller's
// own view.
struct TopRow {
    std::shared_ptr<ui::Button> close;
    std::shared_ptr<ui::Label> title;
};

// Close at the leading edge and the title beside it, inside the safe area; what the screen
// shows goes under the row, from `area`'s top to the safe area's bottom.
TopRow addTopRow(ui::View& root, ui::View& area, const std::string& title, const ui::Color& text,
    std::function<void()> onClose)
{
    TopRow row { ui::Button::create(), ui::Label::create() };
    row.close->setTitle("Close");
    row.close->setTitleColor(text);
    // onClose is moved into the handler. Callers pass a lambda that captures weakly, so the button
    // does not keep its controller alive.
    row.close->addTarget(ui::ControlEvent::TouchUpInside, [onClose = std::move(onClose)](ui::Control&) { onClose(); });
    row.title->setText(title);
    row.title->setTextColor(text);
    row.title->setFont(ui::Font::boldSystemFont(17));
    row.title->setTextAlignment(ui::TextAlignment::Center);
    row.title->setLineBreakMode(ui::LineBreakMode::ByTruncatingMiddle);
    // All three views are added to root here, so the caller only creates the area.
    for (auto* part : std::array<ui::View*, 3> { row.close.get(), row.title.get(), &area }) {
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        // shared_from_this requires each view to be owned by a shared_ptr already, which is true
        // of views made by create.
        root.addSubview(part->shared_from_this());
    }
    auto guide = root.safeAreaLayoutGuide();
    ui::Constraint::activate({
        row.close->topAnchor().constraintEqualTo(guide->topAnchor(), 8),
        row.close->leadingAnchor().constraintEqualTo(guide->leadingAnchor(), 12),
        row.close->heightAnchor().constraintEqualToConstant(44),
        row.close->widthAnchor().constraintGreaterThanOrEqualToConstant(64),
        // The title is centred on the screen, clear of Close on either side.
        row.title->centerYAnchor().constraintEqualTo(row.close->centerYAnchor()),
        row.title->leadingAnchor().constraintEqualTo(guide->leadingAnchor(), 88),
        row.title->trailingAnchor().constraintEqualTo(guide->trailingAnchor(), -88),
        row.title->heightAnchor().constraintEqualToConstant(24),
        area.topAnchor().constraintEqualTo(row.close->bottomAnchor(), 8),
        area.leadingAnchor().constraintEqualTo(guide->leadingAnchor()),
        area.trailingAnchor().constraintEqualTo(guide->trailingAnchor()),
        area.bottomAnchor().constraintEqualTo(guide->bottomAnchor()),
    });
    return row;
}

// Escapes &, <, > and double quotes; single quotes pass through unchanged. For example, a<b & "c"
// becomes a&lt;b &amp; &quot;c&quot;.
std::string escapedHTML(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A plain text as a page: a paragraph for each run of lines between blank lines.
std::string pageOfText(std::string_view text, const std::string& title)
{
    // The title is escaped like the text, because a file name may contain markup characters.
    std::string html = "<html><head><title>" + escapedHTML(title) + "</title></head><body>";
    std::string paragraph;
    auto endParagraph = [&] {
        if (!paragraph.empty())
            html += "<p>" + escapedHTML(paragraph) + "</p>";
        paragraph.clear();
    };
    size_t start = 0;
    // Using <= means an empty text, or one ending in a newline, still goes through a final empty
    // line. For example "a\nb\n\nc" yields <p>a b</p><p>c</p>.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Strips the carriage return of a CRLF line ending, so Windows files join lines with a
        // single space.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // A line that is only spaces, tabs or carriage returns counts as blank and ends the
        // paragraph.
        if (line.find_first_not_of(" \t\r") == std::string_view::npos)
            endParagraph();
        else {
            if (!paragraph.empty())
                paragraph += ' ';
            paragraph += line;
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    // Flushes the last paragraph, which no blank line followed.
    endParagraph();
    return html + "</body></html>";
}

enum class DocumentKind { Page, Text, Pdf, Other };

DocumentKind kindOf(const base::URL& url)
{
    // The extension is lowercased, so "A.PDF" matches the same way as "a.pdf".
    const std::string extension = base::lowercase(url.pathExtension());
    if (extension == "html" || extension == "htm" || extension == "xhtml")
        return DocumentKind::Page;
    if (extension == "txt" || extension == "text")
        return DocumentKind::Text;
    // A PDF counts only when it is local; a remote ".pdf" falls through to Other, because an
    // extension is present.
    if (extension == "pdf" && url.isFileURL())
        return DocumentKind::Pdf;
    // A web address without a file's extension is a page the server makes.
    if (!url.isFileURL() && extension.empty())
        return DocumentKind::Page;
    return DocumentKind::Other;
}

} // namespace

// --- YouTube ---

std::shared_ptr<LectoroYTPlayer> LectoroYTPlayer::create(std::shared_ptr<PXLinkVO> link)
{
    return std::shared_ptr<LectoroYTPlayer>(new LectoroYTPlayer(std::move(link)));
}

LectoroYTPlayer::LectoroYTPlayer(std::shared_ptr<PXLinkVO> link)
    : m_link(std::move(link))
    , m_player(media::Player::create())
{
}

LectoroYTPlayer::~LectoroYTPlayer()
{
    // Pausing here stops playback when the last owner releases the player.
    m_player->pause();
}

bool LectoroYTPlayer::isInline() const
{
    // A null link counts as not inline.
    return m_link && m_link->isInLine;
}

void LectoroYTPlayer::startPlaying()
{
    // Once close() has run, neither the inline view nor viewDidLoad can start playback again.
    if (m_closed)
        return;
    // The platform's video layer reads the link's address; what it cannot read shows as
    // "Loading failed" in the picture's place.
    if (!m_player->currentItem())
        m_player->replaceCurrentItem(media::PlayerItem::create(m_link ? m_link->url : std::string()));
    m_player->play();
}

std::shared_ptr<MarkupVideoView> LectoroYTPlayer::makeVideoView()
{
    std::weak_ptr<LectoroYTPlayer> weak = std::static_pointer_cast<LectoroYTPlayer>(shared_from_this());
    // The controls' Done button behaves like Close, delegate report included.
    return MarkupVideoView::createWithControls(m_player, [weak] {
        if (auto self = weak.lock())
            self->tapClose();
    });
}

std::shared_ptr<ui::View> LectoroYTPlayer::getYoutubeInlinePlayer()
{
    // The first request makes the view and starts playback; later requests return the same view
    // without restarting.
    if (!m_inlineView) {
        m_inlineView = makeVideoView();
        startPlaying();
    }
    return m_inlineView;
}

void LectoroYTPlayer::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(ui::Color::black());
    m_fullScreenView = makeVideoView();
    std::weak_ptr<LectoroYTPlayer> weak = std::static_pointer_cast<LectoroYTPlayer>(shared_from_this());
    // Falls back to "YouTube" when there is no link or its tooltip is empty.
    std::string title = m_link && !m_link->toolTip.empty() ? m_link->toolTip : "YouTube";
    auto row = addTopRow(*root, *m_fullScreenView, title, ui::Color::white(), [weak] {
        if (auto self = weak.lock())
            self->tapClose();
    });
    m_closeButton = row.close;
    m_titleLabel = row.title;
    // Playback starts when the full-screen view loads, whether or not an inline view already
    // exists.
    startPlaying();
}

std::shared_ptr<MarkupVideoView> LectoroYTPlayer::videoViewOnScreen() const
{
    return MarkupVideoView::firstOnScreen({ m_inlineView, m_fullScreenView });
}

void LectoroYTPlayer::close()
{
    // Sets the flag before pausing, so startPlaying refuses from now on; unlike tapClose, the
    // delegate hears nothing.
    m_closed = true;
    m_player->pause();
    if (m_inlineView)
        m_inlineView->removeFromSuperview();
}

void LectoroYTPlayer::tapClose()
{
    m_player->pause();
    auto protect = shared_from_this();
    // Over the reader the delegate takes the player away with its closing animation; on the
    // page nothing else would.
    if (m_inlineView)
        m_inlineView->removeFromSuperview();
    if (auto delegate = this->delegate())
        delegate->didCloseYoutubePlayer();
}

// --- Documents ---

void LectoroDocumentPlayer::setIsExternalResource(bool external)
{
    s_documentExternal = external;
}

std::shared_ptr<LectoroDocumentPlayer> LectoroDocumentPlayer::create(base::URL url)
{
    return std::shared_ptr<LectoroDocumentPlayer>(new LectoroDocumentPlayer(std::move(url)));
}

LectoroDocumentPlayer::LectoroDocumentPlayer(base::URL url)
    : m_url(std::move(url))
    , m_external(s_documentExternal)
{
}

LectoroDocumentPlayer::~LectoroDocumentPlayer() = default;

void LectoroDocumentPlayer::setThemeColorToView(const ui::Color& color)
{
    // Stored so that a colour set before the view loads is applied in viewDidLoad; set afterwards,
    // it recolours Close at once.
    m_themeColor = color;
    if (m_closeButton)
        m_closeButton->setTitleColor(color);
}

void LectoroDocumentPlayer::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    // It covers the reader whichever way the device is turned while it shows.
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    auto area = ui::View::create();
    std::weak_ptr<LectoroDocumentPlayer> weak = std::static_pointer_cast<LectoroDocumentPlayer>(shared_from_this());
    // A web address with no path has an empty or "/" last component, so its host is used as the
    // name instead.
    std::string name = m_url.lastPathComponent();
    if (name.empty() || name == "/")
        name = m_url.host().value_or("");
    auto row = addTopRow(*root, *area, name, ui::Color::fromWhite(0.1), [weak] {
        if (auto self = weak.lock())
            self->tapClose();
    });
    m_closeButton = row.close;
    m_titleLabel = row.title;
    // The theme's toolbar icon colour marks Close as the reader's other bars do.
    m_closeButton->setTitleColor(m_themeColor.value_or(ui::Color::fromRGB255(0x1F, 0x4E, 0x8C)));
    // Runs after addTopRow, so the area is already in the hierarchy and constrained, though it may
    // not have been laid out yet.
    showDocument(*area);
}

void LectoroDocumentPlayer::showDocument(ui::View& area)
{
    // The checks run in order: unsupported kind, then missing local file, then PDF, then the web
    // view. Any of the first three ends without a web view.
    const DocumentKind kind = kindOf(m_url);
    if (kind == DocumentKind::Other) {
        showMessage(area, LocalizationHelper::localizedStringWithKey("MARKUP_NOT_SUPPORTED"));
        return;
    }
    const auto& files = base::FileManager::defaultManager();
    // Only local files are checked here; a remote address that fails shows its failure inside the
    // web view.
    if (m_url.isFileURL() && !files.fileExists(m_url.path())) {
        showMessage(area, LocalizationHelper::localizedStringWithKey("RESOURCE_NOT_FOUND"));
        return;
    }
    if (kind == DocumentKind::Pdf) {
        showPdf(area);
        return;
    }
    // The area may not have been laid out yet, so its bounds can be zero; the flexible mask grows
    // the web view along with it.
    m_webView = web::WebView::create(area.bounds());
    m_webView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    area.addSubview(m_webView);
    if (!m_url.isFileURL()) {
        m_webView->load(web::URLRequest(m_url));
        return;
    }
    // A page reads only what lies beside it.
    if (kind == DocumentKind::Page) {
        // Grants read access to the page's folder, so its relative images and styles load.
        m_webView->loadFileURL(m_url, m_url.deletingLastPathComponent());
        return;
    }
    auto text = files.readFile(m_url.path());
    // A text file that exists but cannot be read drops the web view, so webView() returns null
    // beside the message.
    if (!text) {
        m_webView->removeFromSuperview();
        m_webView = nullptr;
        showMessage(area, LocalizationHelper::localizedStringWithKey("RESOURCE_NOT_FOUND"));
        return;
    }
    // The limit is in bytes, 1 << 20 = 1,048,576; anything beyond it is dropped before the text is
    // converted to paragraphs.
    if (text->size() > textDocumentLimit)
        text->resize(textDocumentLimit);
    // The base URL is the file's folder, so relative references resolve beside it.
    m_webView->loadHTMLString(pageOfText(*text, m_url.lastPathComponent()), m_url.deletingLastPathComponent());
}

// Creates a new label on every call and fills the whole area except a 24-point inset.
void LectoroDocumentPlayer::showMessage(ui::View& area, const std::string& message)
{
    m_messageLabel = ui::Label::create();
    m_messageLabel->setText(message);
    m_messageLabel->setTextColor(ui::Color::fromWhite(0.25));
    m_messageLabel->setFont(ui::Font::systemFont(17));
    m_messageLabel->setTextAlignment(ui::TextAlignment::Center);
    m_messageLabel->setNumberOfLines(0);
    m_messageLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    area.addSubview(m_messageLabel);
    // The words stand in the middle of the room the document would have had.
    ui::Constraint::activate({
        m_messageLabel->topAnchor().constraintEqualTo(area.topAnchor(), 24),
        m_messageLabel->bottomAnchor().constraintEqualTo(area.bottomAnchor(), -24),
        m_messageLabel->leadingAnchor().constraintEqualTo(area.leadingAnchor(), 24),
        m_messageLabel->trailingAnchor().constraintEqualTo(area.trailingAnchor(), -24),
    });
}

// The pages are drawn once the viewer's width is known (its first layout), as wide as it then;
// a later turn of the device scales them.
void LectoroDocumentPlayer::showPdf(ui::View& area)
{
    // Keeping the area marks this viewer as a PDF viewer for viewDidLayoutSubviews, which does
    // nothing while m_area is null.
    m_area = area.shared_from_this();
    m_loading = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::Large);
    m_loading->setColor(ui::Color::fromWhite(0.4));
    m_loading->setTranslatesAutoresizingMaskIntoConstraints(false);
    area.addSubview(m_loading);
    ui::Constraint::activate({
        m_loading->centerXAnchor().constraintEqualTo(area.centerXAnchor()),
        m_loading->centerYAnchor().constraintEqualTo(area.centerYAnchor()),
    });
    m_loading->startAnimating();
}

void LectoroDocumentPlayer::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    if (!m_area)
        return;
    // Rendering is requested once, at the first layout that gives the area a non-zero width. Later
    // layouts only re-place the pages.
    if (!m_pdfRequested && m_area->bounds().width() > 0) {
        m_pdfRequested = true;
        std::weak_ptr<LectoroDocumentPlayer> weak = std::static_pointer_cast<LectoroDocumentPlayer>(shared_from_this());
        // Pages are rendered at the area's width in points, with the screen scale passed
        // alongside.
        print::renderPdfPagesInBackground(m_url.path(), m_area->bounds().width(), ui::Environment::current().screenScale(),
            weak, [weak](base::Result<std::vector<ui::ImagePtr>> pages) {
                auto self = weak.lock();
                // Drops the result if the viewer was released while the pages were rendering.
                if (!self || !self->m_area)
                    return;
                self->m_loading->stopAnimating();
                if (!pages.ok()) {
                    // The message joins the localized reason and the error's own description on
                    // two lines, in the area the pages would have filled.
                    self->showMessage(*self->m_area, LocalizationHelper::localizedStringWithKey("PDF_CANNOT_BE_SHOWN")
                            + "\n" + pages.error().localizedDescription());
                    return;
                }
                self->showPdfPages(std::move(pages.value()));
            });
    }
    // Runs on every layout, so a rotation rescales pages that are already shown; before the pages
    // arrive it returns at once.
    layOutPdfPages();
}

void LectoroDocumentPlayer::showPdfPages(std::vector<ui::ImagePtr> pages)
{
    m_pagesView = ui::ScrollView::create(m_area->bounds());
    m_pagesView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    m_pagesView->setBackgroundColor(ui::Color::fromWhite(0.9));
    m_area->addSubview(m_pagesView);
    for (auto& page : pages) {
        auto pageView = ui::ImageView::create(std::move(page));
        // ScaleToFill does not distort the page, because layOutPdfPages gives each frame the
        // image's own aspect ratio.
        pageView->setContentMode(ui::ContentMode::ScaleToFill);
        pageView->setBackgroundColor(ui::Color::white());
        m_pagesView->addSubview(pageView);
        m_pageViews.push_back(std::move(pageView));
    }
    layOutPdfPages();
}

// Each page as wide as the viewer, its height by its shape, a thin gap between pages.
void LectoroDocumentPlayer::layOutPdfPages()
{
    if (!m_pagesView)
        return;
    constexpr double gap = 8;
    const double width = m_area->bounds().width();
    m_pagesView->setFrame(m_area->bounds());
    double y = 0;
    for (const auto& pageView : m_pageViews) {
        const ui::Size size = pageView->image() ? pageView->image()->size() : ui::Size {};
        // For example, a 600×800 page in a 320-point-wide viewer gets 320·800/600 ≈ 426.7 points;
        // an image of zero width gets height 0.
        const double height = size.width > 0 ? width * size.height / size.width : 0;
        pageView->setFrame(ui::Rect(0, y, width, height));
        // Every page adds its height plus the gap, including the last one; setContentSize
        // subtracts that final gap.
        y += height + gap;
    }
    // With no pages, y is 0 and 0 − 8 is clamped to 0, so the content height never goes negative.
    m_pagesView->setContentSize(ui::Size(width, std::max(0.0, y - gap)));
}

void LectoroDocumentPlayer::tapClose()
{
    // Keeps the viewer alive in case the delegate drops its last reference during the callback.
    auto protect = shared_from_this();
    if (isViewLoaded())
        view()->removeFromSuperview();
    // The viewer is detached from its parent before the delegate is told, so the delegate sees it
    // already off screen.
    removeFromParentViewController();
    if (auto delegate = this->delegate())
        delegate->documentPLayerDidClosed();
}

} // namespace lectoro
