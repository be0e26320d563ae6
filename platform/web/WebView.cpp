/*
 * Implements a web view that loads inline HTML, local files and about: URLs, and loads http and
 * https through a pluggable Page, which also evaluates scripts. Each load builds a Pending record;
 * begin replaces any current one and posts start and then complete as separate run-loop turns.
 * Each turn checks the navigation identifier, so a superseded load does nothing. complete fetches
 * the document, stores it with its title, and reports commit and then finish or failure to the
 * navigation delegate. When no Page is set, one is made lazily from a factory shared by all views,
 * and script results, script messages and window closing also arrive on later turns.
 */
#include "platform/web/WebView.h"

#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace web {

namespace {

// This factory is shared by every WebView, and ensurePage calls it only when it is set.
WebView::PageFactory& pageFactory()
{
    static WebView::PageFactory factory;
    return factory;
}

base::Error urlError(int code, const std::string& description, const base::URL& url)
{
    base::Error error = base::Error::make(urlErrorDomain, code, description);
    // The failing URL string is added only when the user info is a dictionary.
    if (auto* info = error.userInfo.asDictionary())
        info->set("NSErrorFailingURLStringKey", base::Value(url.absoluteString()));
    return error;
}

base::URL blankURL()
{
    return *base::URL::parse("about:blank");
}

// A folder, or a file, holds the path (after "." and ".." are resolved).
bool isWithin(const std::filesystem::path& path, const std::filesystem::path& access)
{
    std::error_code error;
    // An error from either path counts as outside. A trailing slash is added to the root so that
    // /a/bc is not taken as inside /a/b: the root becomes "/a/b/", which matches "/a/b/x" but not
    // "/a/bc".
    auto file = std::filesystem::weakly_canonical(path, error);
    if (error)
        return false;
    auto root = std::filesystem::weakly_canonical(access, error);
    if (error)
        return false;
    if (file == root)
        return true;
    auto fileText = file.string();
    auto rootText = root.string();
    if (!rootText.empty() && rootText.back() != '/')
        rootText += '/';
    return fileText.compare(0, rootText.size(), rootText) == 0;
}

std::string titleOf(const std::string& html)
{
    // Searching a lowercased copy lets "<TITLE>" match, but the cut is taken from the original
    // html. For "<TITLE> Home </TITLE>": open 0, start 6, end 13, so substr(7, 6) gives " Home ",
    // which is trimmed to "Home".
    auto lower = base::lowercase(html);
    size_t open = lower.find("<title");
    if (open == std::string::npos)
        return {};
    size_t start = lower.find('>', open);
    // The closing tag is searched from the '>' when one was found; if there is no '>', an empty
    // title is returned.
    size_t end = lower.find("</title>", start == std::string::npos ? open : start);
    if (start == std::string::npos || end == std::string::npos)
        return {};
    return base::trimWhitespaceAndNewlines(html.substr(start + 1, end - start - 1));
}

} // namespace

base::Error javaScriptException(const std::string& message)
{
    base::Error error = base::Error::make(webKitErrorDomain, errorJavaScriptExceptionOccurred,
        "A JavaScript exception occurred");
    if (auto* info = error.userInfo.asDictionary())
        info->set(javaScriptExceptionMessageKey, base::Value(message));
    return error;
}

// --- UserContentController ---

std::shared_ptr<UserContentController> UserContentController::create()
{
    return std::shared_ptr<UserContentController>(new UserContentController());
}

bool UserContentController::addScriptMessageHandler(std::weak_ptr<ScriptMessageHandler> handler,
    const std::string& name)
{
    BASE_ASSERT_MAIN_THREAD();
    // Empty names and names already registered are refused, so the first registration wins.
    if (name.empty())
        return false;
    for (const auto& entry : m_handlers) {
        if (entry.first == name)
            return false;
    }
    // The handler is held weakly, so handlerForName returns null once its owner has let it go.
    m_handlers.emplace_back(name, std::move(handler));
    return true;
}

void UserContentController::removeScriptMessageHandlerForName(const std::string& name)
{
    BASE_ASSERT_MAIN_THREAD();
    // erase_if removes every entry with this name; an unknown name changes nothing.
    std::erase_if(m_handlers, [&](const auto& entry) { return entry.first == name; });
}

void UserContentController::removeAllScriptMessageHandlers()
{
    BASE_ASSERT_MAIN_THREAD();
    m_handlers.clear();
}

std::vector<std::string> UserContentController::scriptMessageHandlerNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_handlers)
        names.push_back(entry.first);
    return names;
}

std::shared_ptr<ScriptMessageHandler> UserContentController::handlerForName(const std::string& name) const
{
    for (const auto& entry : m_handlers) {
        if (entry.first == name)
            return entry.second.lock();
    }
    return nullptr;
}

// --- Page ---

base::Result<std::string> Page::serve(WebView&, const URLRequest& request)
{
    // The base Page fails every served request as offline, and evaluate fails as a script
    // exception.
    return urlError(errorNotConnectedToInternet, "The Internet connection appears to be offline.", request.url);
}

base::Result<base::Value> Page::evaluate(WebView&, const std::string&)
{
    return javaScriptException("The page runs no scripts.");
}

// --- WebView ---

std::shared_ptr<WebView> WebView::create(const ui::Rect& frame, std::shared_ptr<WebViewConfiguration> configuration)
{
    // Filling in a default configuration and controller means a view made here always has both
    // set.
    if (!configuration)
        configuration = WebViewConfiguration::create();
    if (!configuration->userContentController)
        configuration->userContentController = UserContentController::create();
    return std::shared_ptr<WebView>(new WebView(frame, std::move(configuration)));
}

WebView::WebView(const ui::Rect& frame, std::shared_ptr<WebViewConfiguration> configuration)
    : ui::View(frame)
    , m_configuration(std::move(configuration))
{
}

WebView::~WebView() = default;

void WebView::setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate)
{
    BASE_ASSERT_MAIN_THREAD();
    m_navigationDelegate = std::move(delegate);
}

void WebView::setUIDelegate(std::weak_ptr<UIDelegate> delegate)
{
    BASE_ASSERT_MAIN_THREAD();
    m_uiDelegate = std::move(delegate);
}

void WebView::setPage(std::shared_ptr<Page> page)
{
    BASE_ASSERT_MAIN_THREAD();
    m_page = std::move(page);
}

void WebView::setPageFactory(PageFactory factory)
{
    BASE_ASSERT_MAIN_THREAD();
    pageFactory() = std::move(factory);
}

void WebView::ensurePage()
{
    // Only runs with no page and a non-empty factory, so after setPage(nullptr) the next fetch
    // makes a fresh page.
    if (!m_page && pageFactory())
        m_page = pageFactory()(*this);
}

std::shared_ptr<Navigation> WebView::load(const URLRequest& request)
{
    Pending pending { nullptr, request, std::nullopt, std::nullopt, std::nullopt };
    // A file URL loaded this way gets itself as read access, so only that path (or what lies under
    // it) can be read.
    if (request.url.isFileURL())
        pending.readAccessURL = request.url;
    return begin(std::move(pending));
}

std::shared_ptr<Navigation> WebView::loadHTMLString(const std::string& html, const std::optional<base::URL>& baseURL)
{
    return begin({ nullptr, URLRequest(baseURL.value_or(blankURL())), html, baseURL, std::nullopt });
}

std::shared_ptr<Navigation> WebView::loadFileURL(const base::URL& url, const base::URL& readAccessURL)
{
    // Returns null without starting anything when either URL is not a file URL or the file lies
    // outside the access path.
    if (!url.isFileURL() || !readAccessURL.isFileURL() || !isWithin(url.path(), readAccessURL.path()))
        return nullptr;
    return begin({ nullptr, URLRequest(url), std::nullopt, std::nullopt, readAccessURL });
}

std::shared_ptr<Navigation> WebView::reload()
{
    // m_lastLoad is set only after a fetch succeeds, so reload replays the last committed load and
    // gives null if none committed.
    if (!m_lastLoad)
        return nullptr;
    Pending again = *m_lastLoad;
    return begin(std::move(again));
}

std::shared_ptr<Navigation> WebView::begin(Pending pending)
{
    BASE_ASSERT_MAIN_THREAD();
    // A replaced load that had started hears didFailProvisionalNavigation with errorCancelled; one
    // that had not started is dropped silently.
    cancelPending();
    // Identifiers grow with each load, so tasks posted for a replaced load find a different
    // identifier and return.
    uint64_t identifier = m_nextNavigation++;
    pending.navigation = std::make_shared<Navigation>(identifier);
    pending.started = false;
    m_pending = std::make_unique<Pending>(std::move(pending));
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    // The task holds only a weak reference, so a view destroyed before this turn starts nothing.
    base::RunLoop::main().post(weak, [weak, identifier] {
        if (auto self = weak.lock())
            self->start(identifier);
    });
    return m_pending->navigation;
}

void WebView::start(uint64_t identifier)
{
    if (!m_pending || m_pending->navigation->identifier() != identifier)
        return;
    m_pending->started = true;
    auto navigation = m_pending->navigation;
    if (auto delegate = navigationDelegate())
        delegate->didStartProvisionalNavigation(*this, *navigation);
    // complete runs on a later turn, so the delegate hears didStartProvisionalNavigation before
    // any fetch.
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    base::RunLoop::main().post(weak, [weak, identifier] {
        if (auto self = weak.lock())
            self->complete(identifier);
    });
}

base::Result<Document> WebView::fetch(const Pending& pending)
{
    const base::URL& url = pending.request.url;
    // Inline HTML comes first whatever the URL, so loadHTMLString with a file base URL never reads
    // that file.
    if (pending.html)
        return Document { url, *pending.html, pending.baseURL };
    if (url.isFileURL()) {
        std::string path = url.path();
        std::error_code error;
        // A missing file is reported before access is checked.
        if (!std::filesystem::exists(path, error))
            return urlError(errorFileDoesNotExist, "The requested URL was not found on this server.", url);
        // Having no read access, lying outside it, or being a directory all give the same
        // permission error.
        if (!pending.readAccessURL || !isWithin(path, pending.readAccessURL->path())
            || std::filesystem::is_directory(path, error))
            return urlError(errorNoPermissionsToReadFile, "The file could not be read.", url);
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return urlError(errorNoPermissionsToReadFile, "The file could not be read.", url);
        std::ostringstream text;
        text << file.rdbuf();
        return Document { url, text.str(), std::nullopt };
    }
    // An about: URL gives an empty document.
    if (url.scheme() == "about")
        return Document { url, {}, std::nullopt };
    if (url.scheme() == "http" || url.scheme() == "https") {
        ensurePage();
        Page fallback;
        // With no page, a default Page serves the request, so http and https fail as offline.
        auto served = m_page ? m_page->serve(*this, pending.request) : fallback.serve(*this, pending.request);
        if (!served)
            return served.error();
        return Document { url, std::move(*served), std::nullopt };
    }
    return urlError(errorUnsupportedURL, "unsupported URL", url);
}

void WebView::complete(uint64_t identifier)
{
    if (!m_pending || m_pending->navigation->identifier() != identifier)
        return;
    auto protect = shared_from_this();
    // m_pending is moved out first, so a load begun from a delegate callback sets a fresh
    // m_pending that the checks below can see.
    std::unique_ptr<Pending> pending = std::move(m_pending);
    auto navigation = pending->navigation;
    auto fetched = fetch(*pending);
    if (!fetched) {
        // On failure the previous document and title are kept.
        m_loadError = fetched.error();
        if (auto delegate = navigationDelegate())
            delegate->didFailProvisionalNavigation(*this, *navigation, fetched.error());
        return;
    }
    m_loadError.reset();
    m_document = std::move(*fetched);
    m_title = titleOf(m_document->html);
    m_lastLoad = *pending;
    if (auto delegate = navigationDelegate())
        delegate->didCommitNavigation(*this, *navigation);
    // The page (or the delegate) may have started another load meanwhile: that load
    // reports for itself, and this one ends here.
    if (m_pending)
        return;
    ensurePage();
    std::optional<base::Error> failure;
    // didLoad may also begin another load; the check below then ends this one without a report.
    if (m_page)
        failure = m_page->didLoad(*this, *m_document);
    if (m_pending)
        return;
    if (auto delegate = navigationDelegate()) {
        if (failure)
            delegate->didFailNavigation(*this, *navigation, *failure);
        else
            delegate->didFinishNavigation(*this, *navigation);
    }
}

void WebView::cancelPending()
{
    if (!m_pending)
        return;
    // Moved out before the delegate is called, so the delegate may begin another load.
    std::unique_ptr<Pending> cancelled = std::move(m_pending);
    if (!cancelled->started)
        return;
    if (auto delegate = navigationDelegate())
        delegate->didFailProvisionalNavigation(*this, *cancelled->navigation,
            urlError(errorCancelled, "cancelled", cancelled->request.url));
}

void WebView::stopLoading()
{
    BASE_ASSERT_MAIN_THREAD();
    cancelPending();
}

void WebView::evaluateJavaScript(const std::string& script, EvaluationCompletion completion)
{
    BASE_ASSERT_MAIN_THREAD();
    // Every script is recorded, whether or not it later runs.
    m_evaluatedScripts.push_back(script);
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    // Not bound to the view: a caller waiting for the answer hears that the view is gone.
    base::RunLoop::main().post([weak, script, completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self) {
            if (completion)
                completion(base::Value(), base::Error::make(webKitErrorDomain, errorWebViewInvalidated,
                                              "The web view was invalidated"));
            return;
        }
        self->ensurePage();
        // Without a page, the answer is the same exception the base Page gives.
        base::Result<base::Value> answer = self->m_page ? self->m_page->evaluate(*self, script)
                                                        : base::Result<base::Value>(javaScriptException(
                                                            "The page runs no scripts."));
        if (!completion)
            return;
        if (answer)
            completion(*answer, std::nullopt);
        else
            completion(base::Value(), answer.error());
    });
}

bool WebView::replaceDocumentHTML(std::string html)
{
    BASE_ASSERT_MAIN_THREAD();
    if (!m_document)
        return false;
    // The document's HTML changes in place with no navigation, and the title is derived again.
    m_document->html = std::move(html);
    m_title = titleOf(m_document->html);
    setNeedsDisplay();
    return true;
}

bool WebView::postScriptMessage(const std::string& name, base::Value body)
{
    BASE_ASSERT_MAIN_THREAD();
    auto controller = m_configuration->userContentController;
    // The handler is checked now and again at delivery, so true means queued, not delivered.
    if (!controller || !controller->handlerForName(name))
        return false;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    base::RunLoop::main().post(weak, [weak, controller, name, body = std::move(body)] {
        // A handler removed (or gone) before delivery hears nothing.
        auto handler = controller->handlerForName(name);
        if (!handler)
            return;
        handler->didReceiveScriptMessage(*controller, ScriptMessage { name, body, weak });
    });
    return true;
}

std::shared_ptr<WebView> WebView::openWindow(const URLRequest& request)
{
    BASE_ASSERT_MAIN_THREAD();
    auto delegate = uiDelegate();
    if (!delegate)
        return nullptr;
    auto configuration = std::make_shared<WebViewConfiguration>(*m_configuration);
    NavigationAction action { request, NavigationType::Other, true };
    // Loads only when the delegate returns a view, and null is returned as it came.
    auto window = delegate->createWebViewWithConfiguration(*this, configuration, action);
    if (window)
        window->load(request);
    return window;
}

void WebView::closeWindow()
{
    BASE_ASSERT_MAIN_THREAD();
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    // webViewDidClose arrives on a later turn; nothing happens if the view or its delegate is gone
    // by then.
    base::RunLoop::main().post(weak, [weak] {
        auto self = weak.lock();
        if (auto delegate = self ? self->uiDelegate() : nullptr)
            delegate->webViewDidClose(*self);
    });
}

void WebView::setTitle(std::string title)
{
    BASE_ASSERT_MAIN_THREAD();
    // The next commit or replaceDocumentHTML overwrites this title with one taken from the HTML.
    m_title = std::move(title);
}

} // namespace web
