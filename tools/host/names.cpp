/*
 * Checks names exactly but suggests loosely. closest_names folds the given name and the known
 * ones, ranks them by edit distance and cuts off the far ones; unknown_name_message puts the
 * survivors into one line of text.
 */
#include "names.h"

#include "merge_mode_names.h"

#include <algorithm>
#include <cctype>

namespace host {
namespace {

// "Soft-Light" and "soft light" both become "softlight". The cast to unsigned char is needed
// because tolower is undefined for negative values.
std::string folded(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '_' && c != '-')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Edit distance with a single row: row[j] is the cost of turning the first i characters of `a`
// into the first j of `b`, and `diagonal` saves the previous row's j - 1 entry before it is lost.
// "mix" to "max" gives 1.
std::size_t distance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

}  // namespace

std::span<const char* const> merge_mode_names() {
    return kMergeModeNames;
}

bool is_merge_mode(const std::string& name) {
    return std::any_of(std::begin(kMergeModeNames), std::end(kMergeModeNames),
                       [&](const char* m) { return name == m; });
}

std::vector<std::string> closest_names(const std::string& name, std::span<const char* const> known,
                                       int most) {
    const std::string key = folded(name);
    std::vector<std::pair<std::size_t, std::string>> ranked;
    for (const char* k : known) {
        const std::string f = folded(k);
        // A name that differs only in case or spacing comes first.
        const std::size_t d = f == key ? 0 : 1 + distance(key, f);
        ranked.emplace_back(d, k);
    }
    // The stable sort leaves equally close names in the order of `known`.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    // An 8-letter key gives max(3, 5) = 5; since d is one more than the edits, up to 4 edits pass.
    const std::size_t limit = std::max<std::size_t>(3, key.size() / 2 + 1);
    for (const auto& [d, k] : ranked) {
        if (static_cast<int>(out.size()) >= most || d > limit) break;
        out.push_back(k);
    }
    return out;
}

std::string unknown_name_message(const char* what, const std::string& name,
                                 std::span<const char* const> known) {
    std::string text = std::string("unknown ") + what + " '" + name + "' (names are matched exactly)";
    const std::vector<std::string> near = closest_names(name, known);
    if (!near.empty()) {
        text += "; did you mean ";
        for (std::size_t i = 0; i < near.size(); ++i) text += (i ? ", '" : "'") + near[i] + "'";
        text += "?";
    }
    return text;
}

}  // namespace host
