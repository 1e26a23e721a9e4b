/*
 * Fills cached byte tables from the engine's shared generator; a rebuild restarts that generator
 * from the random seed and leaves it one draw further on for each byte made.
 */
#include "core/random.h"

#include "core/engine.h"
#include "core/errors.h"

namespace vel {

void MakeRandArrayByte(RandByteArray& table, int32_t modulus, int32_t length) {
    CoreState& core = engine().core;
    // A hit returns before the seeding, so the shared generator keeps its place.
    if (table.data && table.length == length && table.modulus == modulus && table.seed == core.random_seed)
        return;
    guarded("DeleteRandArrayBtye Excpt", [&] { table.data.release(); });
    guarded("MakeRandArrayByte Excpt", [&] {
        // Seeding comes before the checks, so a failed rebuild has still reset the generator.
        core.rng.seed(static_cast<uint32_t>(core.random_seed));
        if (length < 0 || modulus == 0) throw std::bad_alloc();
        table.data.allocate_or_throw(static_cast<std::size_t>(length));
        uint8_t* bytes = table.data.data();
        for (int32_t i = 0; i < length; ++i)
            bytes[i] = static_cast<uint8_t>(core.rng.next() % modulus);
        table.length = length;
        table.modulus = modulus;
        table.seed = core.random_seed;
    });
}

}  // namespace vel
