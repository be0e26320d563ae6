#pragma once

// A small EPUB 3 folder written by a test: a package with the manifest items and spine it is
// given, a navigation document, and the files' contents.

#include "companion/SampleBooks.h"
#include "platform/base/Strings.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace companiontest {

struct MiniEpubItem {
    MiniEpubItem(std::string id, std::string href, std::string mediaType = "application/xhtml+xml",
        std::string content = {}, std::string attributes = {})
        : id(std::move(id))
        , href(std::move(href))
        , mediaType(std::move(mediaType))
        , content(std::move(content))
        , attributes(std::move(attributes))
    {
    }

    std::string id;
    std::string href;
    std::string mediaType;
    // The file's bytes; nothing is written when empty.
    std::string content;
    // Extra attributes written into the manifest item ("fallback=\"x\"").
    std::string attributes;
};

struct MiniEpub {
    std::vector<MiniEpubItem> items;
    // The spine's itemrefs: an idref, then any attributes after a space
    // ("one properties=\"page-spread-left\"").
    std::vector<std::string> spine;
    std::string metadata;
    std::string spineAttributes;
    // The book's dc:language.
    std::string language = "en";
    // The navigation document's list items (<li>…</li>); empty for a plain list of the spine.
    std::string contents;
};

// An XHTML chapter with the body given (and a <head> extra, such as a style sheet link).
inline std::string xhtmlChapter(const std::string& body, const std::string& head = {})
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><head><title>t</title>)"
        + head + "</head><body>" + body + "</body></html>";
}

inline void writeMiniEpub(const std::filesystem::path& root, const MiniEpub& book)
{
    writeFile(root / "mimetype", "application/epub+zip");
    writeFile(root / "META-INF/container.xml", R"(<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
  <rootfiles><rootfile full-path="OEBPS/package.opf" media-type="application/oebps-package+xml"/></rootfiles>
</container>)");
    std::string manifest
        = R"(<item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>)";
    for (const auto& item : book.items) {
        manifest += "\n    <item id=\"" + item.id + "\" href=\"" + item.href + "\" media-type=\""
            + item.mediaType + "\" " + item.attributes + "/>";
        if (!item.content.empty())
            writeFile(root / "OEBPS" / item.href, item.content);
    }
    std::string spine;
    for (const auto& itemref : book.spine) {
        auto space = itemref.find(' ');
        std::string attributes = space == std::string::npos ? "" : itemref.substr(space);
        spine += "\n    <itemref idref=\"" + itemref.substr(0, space) + "\"" + attributes + "/>";
    }
    writeFile(root / "OEBPS/package.opf",
        R"(<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="uid" xml:lang="en">
  <metadata xmlns:dc="http://purl.org/dc/elements/1.1/">
    <dc:identifier id="uid">urn:uuid:mini-0001</dc:identifier>
    <dc:title>A Small Book</dc:title>
    <dc:language>)" + book.language
            + R"(</dc:language>
    )" + book.metadata
            + R"(
  </metadata>
  <manifest>
    )" + manifest
            + R"(
  </manifest>
  <spine )" + book.spineAttributes
            + ">" + spine + R"(
  </spine>
</package>)");
    std::string contents = book.contents;
    if (contents.empty()) {
        for (const auto& item : book.items) {
            if (item.mediaType == "application/xhtml+xml")
                contents += "<li><a href=\"" + item.href + "\">" + item.id + "</a></li>";
        }
    }
    writeFile(
        root / "OEBPS/nav.xhtml", xhtmlChapter("<nav epub:type=\"toc\"><ol>" + contents + "</ol></nav>"));
}

// The UTF-16 units before byte `byte` of a chapter's text: where a page's range queries
// (rectForRange, selections) place it.
inline int64_t unitsBefore(const std::string& text, size_t byte)
{
    return static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, byte)));
}

} // namespace companiontest
