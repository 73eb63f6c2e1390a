#pragma once

#include "magtrack/MTRValueLayouts.h"

// A record member whose text or byte blocks (COM task memory) belong to the record:
// copied with it, released with it. The layout is the plain one underneath, so hosts
// read the fields as before. A copy that cannot be allocated leaves the member absent.
template <class Layout> struct MTROwnedBlock : Layout
{
    MTROwnedBlock() : Layout{} {}
    MTROwnedBlock(const MTROwnedBlock& other);
    MTROwnedBlock& operator=(const MTROwnedBlock& other);
    // Takes copies of the blocks of value, whoever owns them.
    MTROwnedBlock& operator=(const Layout& value);
    ~MTROwnedBlock();

    // What the record setters do: an absent value only clears the present flag.
    void Set(const Layout& value);
};

extern template struct MTROwnedBlock<UserInputTitle>;
extern template struct MTROwnedBlock<UserSelectTitle>;
extern template struct MTROwnedBlock<VendorData>;
extern template struct MTROwnedBlock<ScratchPad>;
