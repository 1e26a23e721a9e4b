// Start and end of our imaging library. The library keeps no resources
// beyond its transform list, so both always succeed.
#pragma once

namespace vel::imaging {

bool initialize();
// Ends the library: the transform list is emptied.
bool shutdown();

}  // namespace vel::imaging
