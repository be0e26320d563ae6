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
// measurement) the code trims the heap itself. Blocks up to 32 MB come from the heap too (where
// the C library's own adjustment ends after it has freed one that large): a long chapter's text
// and records, read again for another, reuse the pages the last one freed (a 16 MB chapter of
// tables faulted 44,000 pages with 4 MB here, 22,000 with 32 MB). Larger blocks keep mappings of
// their own and go back when freed. Nothing where the C library has no such settings.
void keepFreedMemory();

} // namespace base
