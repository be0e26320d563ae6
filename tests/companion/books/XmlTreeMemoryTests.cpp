// The XML trees of a chapter's reading in a room of their own: the same trees as from the
// allocator, whether they fit in the room or run past it, and nothing of the room kept once
// it ends.

#include "companion/books/XmlTreeMemory.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>
#include <string>

namespace {

std::string manyElements(int count)
{
    std::string document = "<body>";
    for (int index = 0; index < count; ++index)
        document += "<p class=\"c" + std::to_string(index % 7) + "\">paragraph " + std::to_string(index) + "<b>bold</b></p>";
    return document + "</body>";
}

std::string printed(const pugi::xml_document& document)
{
    std::ostringstream out;
    document.save(out, "", pugi::format_raw);
    return out.str();
}

std::string readAndPrint(const std::string& text)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(text.c_str()));
    return printed(document);
}

} // namespace

TEST(XmlTreeMemory, TreesInARoomAreTheTreesOfTheAllocatorWhetherTheyFitOrNot)
{
    const std::string text = manyElements(3000); // a tree of several hundred KB
    const std::string expected = readAndPrint(text);
    for (size_t room : { size_t { 0 }, size_t { 64 * 1024 }, size_t { 64 * 1024 * 1024 } }) {
        SCOPED_TRACE(room);
        companion::XmlTreeMemory memory(room);
        EXPECT_EQ(readAndPrint(text), expected);
        // A tree changed and read again in the room: what it gives back and asks anew.
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(text.c_str()));
        document.first_child().remove_children();
        ASSERT_TRUE(document.load_string(text.c_str()));
        EXPECT_EQ(printed(document), expected);
    }
}

TEST(XmlTreeMemory, ARoomHoldsItsBlocksOnlyWhileItLives)
{
    void* taken = nullptr;
    {
        companion::XmlTreeMemory outer(1 << 20);
        taken = companion::XmlTreeMemory::take(100);
        ASSERT_NE(taken, nullptr);
        EXPECT_TRUE(companion::XmlTreeMemory::holds(taken));
        {
            // An inner room serves the blocks asked for while it lives; the outer's still count.
            companion::XmlTreeMemory inner(1 << 20);
            void* innerBlock = companion::XmlTreeMemory::take(100);
            ASSERT_NE(innerBlock, nullptr);
            EXPECT_NE(innerBlock, taken);
            EXPECT_TRUE(companion::XmlTreeMemory::holds(innerBlock));
            EXPECT_TRUE(companion::XmlTreeMemory::holds(taken));
        }
        // Past its size, none: the allocator's then.
        EXPECT_EQ(companion::XmlTreeMemory::take(2 << 20), nullptr);
        int onTheStack = 0;
        EXPECT_FALSE(companion::XmlTreeMemory::holds(&onTheStack));
    }
    EXPECT_EQ(companion::XmlTreeMemory::take(100), nullptr);
    EXPECT_FALSE(companion::XmlTreeMemory::holds(taken));
}
