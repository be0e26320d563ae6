#pragma once

// A fixed-layout book of one 600 by 800 page designed by its CSS: a blue body, a 20 by 20
// red picture set at 200 by 100 from (50, 100), a white title placed with position: absolute
// at (300, 500), after a line in the flow.

#include "companion/MiniEpub.h"
#include "companion/renderer/TestPictures.h"

#include <filesystem>
#include <string>

namespace companiontest {

inline void writePlacedPageBook(const std::filesystem::path& root)
{
    MiniEpub book;
    book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)";
    const std::string head = R"(<meta name="viewport" content="width=600, height=800"/><link rel="stylesheet" href="page.css"/>)"
                             R"(<style>body { margin: 0; width: 600px; height: 800px; background-color: #3366cc; }</style>)";
    const std::string body = R"(<p class="first">Opening line</p>)"
                             R"(<div class="frame"><img src="dot.png" alt="dot"/></div>)"
                             R"(<p class="title">Harbour lights</p>)";
    book.items.emplace_back("p0", "p0.xhtml", "application/xhtml+xml", xhtmlChapter(body, head));
    book.items.emplace_back("css", "page.css", "text/css",
        ".first { margin: 10px 0 0 10px; font-size: 20px; }\n"
        ".frame { position: absolute; top: 100px; left: 50px; }\n"
        ".frame img { width: 200px; height: 100px; display: block; }\n"
        ".title { position: absolute; top: 500px; left: 300px; width: 280px; margin: 0; font-size: 40px; color: #ffffff; }\n");
    book.items.emplace_back("dot", "dot.png", "image/png");
    book.spine.push_back("p0");
    writeMiniEpub(root, book);
    writeColourPicture(root / "OEBPS" / "dot.png", 20, 20, 1, 0, 0);
}

} // namespace companiontest
