// The depth bound of readers that recurse once per nesting level of what
// they read (folders in folders, streams in streams). Outside data can nest
// without end at a few bytes a level while every level costs the reader a
// stack frame, often with a nested reader's 4 KiB in it: a record of some
// kilobytes would run the native stack out. Each such reader counts its
// levels with a NestingLevel and refuses the level past the bound.
#pragma once

#include "adt/adt_exception.h"

namespace adt {

// Far deeper than anything the system writes itself, and shallow enough that
// a reader with a nested reader per level stays far inside a thread's stack.
constexpr int MaxNestingDepth = 64;

// A record nested deeper than MaxNestingDepth.
class NestingTooDeep : public Exception {
public:
    // "<what> nested deeper than 64 levels"
    explicit NestingTooDeep(const char* what);
};

// One level of a reader's depth counter, entered for the object's lifetime.
// The counter belongs to the reading (a member of the reader, or a local
// passed down), never to the program.
class NestingLevel {
public:
    explicit NestingLevel(int& depth) : _depth(depth) { ++_depth; }
    ~NestingLevel() { --_depth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

    // This level is past the bound: the reader must not go into it.
    bool tooDeep() const { return _depth > MaxNestingDepth; }
    // Throws NestingTooDeep naming what is read when this level is past the bound.
    void check(const char* what) const
    {
        if (tooDeep())
            throw NestingTooDeep(what);
    }

private:
    int& _depth;
};

} // namespace adt
