// The registry against the engine's list of effect names: every row carries a
// listed name, no name is registered twice, and the names not built yet are
// shown (they do not fail the test).
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "filters/effects/effect_registry.h"

namespace vel {
namespace {

std::set<std::string> listed_names() {
    std::ifstream in(VEL_TEST_DATA_DIR "/effect_names.txt");
    std::set<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.insert(line);
    return names;
}

TEST(EffectRegistry, EveryRowIsAListedNameRegisteredOnce) {
    const std::set<std::string> listed = listed_names();
    ASSERT_EQ(listed.size(), 159u);
    std::map<std::string, int> seen;
    for (auto family : effect_families())
        for (const EffectRow& row : family()) {
            ASSERT_NE(row.name, nullptr);
            ASSERT_NE(row.run, nullptr) << row.name;
            EXPECT_TRUE(listed.count(row.name)) << "not an effect of the engine: \"" << row.name << "\"";
            EXPECT_EQ(++seen[row.name], 1) << "registered twice: \"" << row.name << "\"";
        }
    std::string missing;
    int count = 0;
    for (const std::string& name : listed)
        if (!seen.count(name)) {
            missing += "\n  " + name;
            ++count;
        }
    std::cout << "effects registered: " << seen.size() << " of " << listed.size();
    if (count) std::cout << "; not built yet:" << missing;
    std::cout << "\n";
    RecordProperty("effects_not_built", count);
}

TEST(EffectRegistry, NamesMatchByteForByte) {
    ASSERT_NE(find_effect("Grayscale"), nullptr);
    EXPECT_STREQ(find_effect("Vignette")->name, "Vignette");
    for (const char* name : {"grayscale", "Gray scale", "", "Vignette ", " Vignette", "GRAYSCALE"})
        EXPECT_EQ(find_effect(name), nullptr) << '"' << name << '"';
    EXPECT_EQ(find_effect(nullptr), nullptr);
}

}  // namespace
}  // namespace vel
