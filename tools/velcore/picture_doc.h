// A one-picture document for the editing commands: the picture as layer 2
// (the current layer) of a document its size, and the layer written back out
// at whatever size it has afterwards.
#pragma once

#include <cstdint>

struct PictureDoc {
    int32_t w = 0, h = 0, dpi = 0;
};

// Reads `path` and makes the document; false (with a message) when the file
// cannot be read.
bool open_picture(const char* command, const char* path, PictureDoc& doc);

// Sets the canvas to the layers' new size w x h, as a host does after a
// geometry operation (the layers keep their pixels).
void adopt_layer_size(PictureDoc& doc, int32_t w, int32_t h);

// Writes layer 2 to `path` by its extension, prints a line about it and ends
// the document; the command's exit status.
int save_picture(const char* command, const char* path, const PictureDoc& doc);

// Integer and "R,G,B" arguments; false on anything else.
bool parse_int_arg(const char* text, int32_t& out);
bool parse_rgb_arg(const char* text, int32_t rgb[3]);
