// The texture map: a grey map of a Texturize3 layer that lets less paint
// through where it is dark. It follows the layer table: made when a visible
// Texturize3 layer is selected, dropped with that layer.
#pragma once

#include <cstdint>

namespace vel {

struct Engine;
struct PaintState;

// Makes (or refreshes) the map from the layer in `slot`; records
// "CreateTexture Excpt" when the map cannot be allocated.
void create_texture(Engine& e, int32_t slot);
void delete_texture(PaintState& p);

}  // namespace vel
