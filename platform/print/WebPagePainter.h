#pragma once

// What a web view shows in a picture: its document's HTML laid out as simple blocks (the
// title when the body has no heading of its own, headings, paragraphs, list items, buttons
// and pictures, one under another in the view's width) and painted; while a load runs,
// "Loading…"; after the last load failed, the failure. Scripts do not run and styles are not read:
// the blocks are set in the platform's faces at fixed sizes.

namespace web {
class WebView;
}

namespace print {

class Canvas;

void paintWebPage(const web::WebView&, Canvas&);

} // namespace print
