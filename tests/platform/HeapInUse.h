// The bytes that the program's C++ allocations hold at the moment, counted by replacing the
// global operator new and delete of the test executable that links HeapInUse.cpp: what a class
// really keeps, measured beside it rather than asked of it.
#pragma once

#include <cstddef>

namespace heap_use {

std::size_t BytesInUse();

} // namespace heap_use
