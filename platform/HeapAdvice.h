#pragma once

#include <cstddef>

// Large heaps of small blocks (an alignment of tens of thousands of rows) spend most of their
// loading time in page faults on ordinary 4 KiB pages. Where the system offers transparent
// huge pages on request, this marks the heap's growth for them.

// Lets the heap grow in large steps and asks for huge pages on what it has grown by since the
// last call. Cheap when the heap has not grown; does nothing where it is not supported.
void AdviseHugePagesForHeapGrowth();

// Asks for huge pages on a large block that is about to be filled (a block of its own, which
// the heap serves from fresh memory); faulting it in page by page costs more than filling it.
// Does nothing where it is not supported.
void AdviseHugePages(void* address, std::size_t bytes);
