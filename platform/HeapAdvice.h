#pragma once

// Large heaps of small blocks (an alignment of tens of thousands of rows) spend most of their
// loading time in page faults on ordinary 4 KiB pages. Where the system offers transparent
// huge pages on request, this marks the heap's growth for them.

// Lets the heap grow in large steps and asks for huge pages on what it has grown by since the
// last call. Cheap when the heap has not grown; does nothing where it is not supported.
void AdviseHugePagesForHeapGrowth();
