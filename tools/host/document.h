// Layered documents for hosts. The engine keeps pixels, not documents: the
// host keeps each layer's name and options, and saves and loads the whole as
// OpenRaster (a zip with "mimetype", "stack.xml", one PNG per layer,
// "mergedimage.png" and a thumbnail), readable by other OpenRaster programs.
// Merge modes that OpenRaster names are stored as its "svg:" operations, the
// engine's others as "velcore:" names; the selection mask is an extra hidden
// layer marked velcore:selection="true", white where selected.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct DocLayer {
    std::string name;
    bool visible = true;
    bool alpha_lock = false;
    int32_t opacity = 100;  // percent
    std::string mode = "Normal";
    std::vector<uint8_t> rgba;  // canvas-sized, R, G, B, A
};

struct Document {
    int32_t width = 0;
    int32_t height = 0;
    int32_t dpi = 72;
    int32_t bits = 8;                // bits per channel of the file it came from
    std::vector<DocLayer> layers;    // bottom first: layers[0] is the background (slot 1)
    std::vector<uint8_t> selection;  // width * height grey, 255 selected; empty: none
    int32_t current = 0;             // index into layers
};

// A document of one layer made from a picture file.
Document document_from_picture(const std::string& path);
// Loads an OpenRaster file or, for any other name, a picture; throws FileError.
Document load_document(const std::string& path);
// A white canvas of one layer, "Background".
Document blank_document(int32_t width, int32_t height);
// Saves as OpenRaster (".ora") or, for any other extension, the flattened
// picture; throws FileError. Writes beside the target and renames.
void save_document(const std::string& path, const Document& doc,
                   std::vector<std::string>* warnings = nullptr);

// The same with the flattened picture (R, G, B, A) given, for a host whose
// document is open in the engine: see flatten_engine.
void save_flattened_document(const std::string& path, const Document& doc, const std::vector<uint8_t>& merged,
                             std::vector<std::string>* warnings = nullptr);

// The engine's slot of a document layer: the background is slot 1, the others
// stack upward.
inline int32_t slot_of(std::size_t index) {
    return static_cast<int32_t>(index) + 1;
}
// Makes the engine's document from `doc`: canvas, layers with their options,
// the selection mask, the current layer. `max_brush` sizes the brush buffers.
void load_into_engine(const Document& doc, int32_t max_brush = 256);
// Reads every layer's pixels (and the mask, when `with_selection`) back from
// the engine into `doc`.
void pull_from_engine(Document& doc, bool with_selection = true);
// The visible layers composed as the engine merges them, R, G, B, A.
std::vector<uint8_t> flatten(const Document& doc);
// The same for the document open in the engine, which stays open.
std::vector<uint8_t> flatten_engine(int32_t width, int32_t height);
// Makes `selection` (width * height grey, 255 selected) the engine's mask and
// puts it in force.
void load_selection(const std::vector<uint8_t>& selection, int32_t width, int32_t height);

}  // namespace host
