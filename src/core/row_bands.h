// Rows of independent work split across the threads the host allows.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/os/threads.h"

namespace vel {

// Runs body(first, last) over consecutive bands of the rows [first, last) of
// [0, rows), at most `threads` bands at once and none shorter than
// `min_rows`; with one thread, or too few rows, the whole range runs on the
// calling thread. Every row is in exactly one band, so a body whose rows
// depend on nothing another band writes gives the same bytes for any count.
template <class Body>
void for_row_bands(int32_t threads, int64_t rows, int64_t min_rows, const Body& body) {
    if (rows <= 0) return;
    const int64_t most = min_rows > 0 ? rows / min_rows : rows;
    const int32_t bands = static_cast<int32_t>(threads < most ? threads : most);
    if (bands <= 1) {
        body(int64_t{0}, rows);
        return;
    }
    struct Split {
        const Body* body;
        int64_t rows;
        int32_t bands;
    } split{&body, rows, bands};
    platform::run_in_parallel(
        bands,
        [](void* context, int32_t k) {
            const Split& s = *static_cast<const Split*>(context);
            (*s.body)(s.rows * k / s.bands, s.rows * (k + 1) / s.bands);
        },
        &split);
}

// The same for a body that reports success: true when every band's call
// succeeded. Without rows the body runs once over the empty range, so the
// result is what it makes of that.
template <class Body>
bool all_row_bands(int32_t threads, int64_t rows, int64_t min_rows, const Body& body) {
    if (rows <= 0) return body(int64_t{0}, rows);
    std::atomic<bool> ok{true};
    for_row_bands(threads, rows, min_rows, [&](int64_t first, int64_t last) {
        if (!body(first, last)) ok.store(false, std::memory_order_relaxed);
    });
    return ok.load();
}

}  // namespace vel
