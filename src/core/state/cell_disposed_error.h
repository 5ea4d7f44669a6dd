#pragma once

#include <stdexcept>

// Thrown when a computation that is no longer current (its cell was rebuilt
// or disposed, or its scope is gone) uses its Ref to reach other cells. A
// late async step unwinds with it and its result is discarded.
class CellDisposedError : public std::runtime_error
{
public:
    CellDisposedError() : std::runtime_error("cell computation is no longer current") { }
};
