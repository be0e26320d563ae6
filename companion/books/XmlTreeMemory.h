#pragma once

// The memory of the XML trees a chapter's reading builds. A chapter of many elements makes a
// tree of several times its bytes (a node for every element, text and attribute), written in
// as it is read: from the allocator, every 4 KB of it is a page fault, which on a virtual
// machine costs more than the parsing that fills the page. While an XmlTreeMemory lives on
// a thread, the trees made on that thread take their memory from one block of its own, asked
// for in huge pages and given back whole when it ends. A tree made while it lives must end
// before it does, on the same thread (a document local to the reading); the trees of other
// threads, and those past its size, use the allocator as before.

#include <cstddef>

namespace companion {

class XmlTreeMemory {
public:
    // Room for trees of about `bytes`; none (the allocator as before) where it cannot be had.
    explicit XmlTreeMemory(size_t bytes);
    ~XmlTreeMemory();
    XmlTreeMemory(const XmlTreeMemory&) = delete;
    XmlTreeMemory& operator=(const XmlTreeMemory&) = delete;

    // Lets the room outlive its thread's reading: a chapter read in steps keeps its tree
    // (XhtmlChapterReading), whose later steps and end may come on other threads. The room
    // must be this thread's innermost; no tree takes from it after, and its blocks are still
    // known as its own wherever they are freed.
    void detach();

    // For the reader's memory functions: a block from this thread's room, or null.
    static void* take(size_t bytes);
    // Whether `block` came from a room still open on this thread (freed with it).
    static bool holds(const void* block);

private:
    unsigned char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_used = 0;
    XmlTreeMemory* m_outer = nullptr;
    bool m_detached = false;
};

} // namespace companion
