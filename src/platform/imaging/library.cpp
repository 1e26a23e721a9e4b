/*
 * Starting does nothing; ending empties the transform list through the transform module.
 */
#include "platform/imaging/library.h"

#include "platform/imaging/transform.h"

namespace vel::imaging {

bool initialize() {
    return true;
}

bool shutdown() {
    clear_all_transforms();
    return true;
}

}  // namespace vel::imaging
