#pragma once

// A process-wide choice about freed memory, apart from FreshMemory.h (which many files include).

namespace base {

// The process keeps the memory it frees for the allocations that follow, rather than the C
// library handing the heap's free end back to the system (and large blocks their own mappings)
// as soon as they are freed: a screen laid out again, or a second book's layout, then writes
// pages it already has instead of faulting in fresh ones (a 2,000-relation solve after another
// faulted 380-650 pages, 4-30 ms on a busy virtual machine; with this, a handful). A host's
// decision, made once at its start: the memory stays the process's at its peak, which the
// peak-memory budgets already allow for, and where giving it back matters (a book's background
// measurement) the code trims the heap itself. Blocks of 4 MB and more keep mappings of their
// own, so a large picture still goes back when freed. Nothing where the C library has no such
// settings.
void keepFreedMemory();

} // namespace base
