#include "companion/renderer/PageBookText.h"

#include "companion/renderer/TextFaces.h"

#include "LectoroSDKWithReader/readersdk/records/PXPageVO.h"
#include "platform/print/Canvas.h"
#include "platform/ui/TextMetrics.h"

namespace companion {

PageTextStyle pageBookTextStyle(const lectoro::PXPageVO& page)
{
    PageTextStyle style;
    if (!page.textLayer)
        return style;
    const auto& layer = *page.textLayer;
    style.fontSize = layer.fontSize;
    style.lineHeight = layer.lineHeight;
    style.insets = layer.margins;
    style.headings = layer.headings;
    return style;
}

bool pageImageShowsText(const lectoro::PXPageVO& page)
{
    return page.textLayer.has_value() && !page.src.empty();
}

void drawLayoutText(const PageTextLayout& layout, print::Canvas& canvas, const ui::Color& ink)
{
    const std::string& text = layout.text();
    for (const auto& run : layout.runs()) {
        print::TextStyle style { run.face->font(), ink, ui::TextAlignment::Left, false };
        // The face's line box centred in the layout's line, as the canvas sets one line.
        double lineHeight = ui::TextMetrics::lineHeight(style.font);
        ui::Point origin { run.rect.origin.x, run.rect.origin.y + (run.rect.size.height - lineHeight) / 2 };
        canvas.drawLine(text.substr(run.byteStart, run.byteEnd - run.byteStart), style, origin, run.rect.size.width);
    }
}

} // namespace companion
