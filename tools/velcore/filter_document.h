// The document a filter command works in, as a host sets it up for an effect:
// the picture as the current layer 2, with both RGBA32 processing buffers
// made from it.
#pragma once

#include <cstdint>

struct FilterDocument {
    int32_t w = 0, h = 0, dpi = 0;
};

// Reads IN and builds the document; false (with a message) when IN cannot be read.
bool open_filter_document(const char* command, const char* in, FilterDocument& d);

// Frees the processing buffers and writes layer 2 by OUT's extension; false
// (with a message) when it was not written. The document stays open.
bool write_filter_document(const char* command, const char* out, const FilterDocument& d);
