#include "effect_catalog.h"

namespace {

const EffectDefaults kRows[] = {
    {"Grayscale", {0, 0, 0, 0, 0, 0}},
};

}  // namespace

std::span<const EffectDefaults> catalog_grey_plane() {
    return kRows;
}
