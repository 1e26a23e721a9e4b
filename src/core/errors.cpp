#include "core/errors.h"

#include "core/engine.h"

namespace vel {

void set_last_error(const char* text) {
    char* buffer = engine().core.last_error;
    std::size_t i = 0;
    if (text) {
        for (; i < kLastErrorCapacity - 1 && text[i] != '\0'; ++i) buffer[i] = text[i];
    }
    for (; i < kLastErrorCapacity - 1; ++i) buffer[i] = '\0';
}

const char* last_error() { return engine().core.last_error; }

}  // namespace vel
