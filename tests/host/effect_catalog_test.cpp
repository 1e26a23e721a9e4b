// The command-line host's effect catalogue and the engine's registry name the
// same effects, each once, so `velcore effects` lists exactly what the engine
// runs and the contact sheet shows every effect.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "effect_catalog.h"
#include "filters/effects/effect_registry.h"

namespace vel {
namespace {

TEST(EffectCatalog, NamesTheEffectsTheEngineRunsOnce) {
    std::map<std::string, int> listed;
    for (CatalogFamily family : effect_catalog())
        for (const EffectDefaults& d : family()) {
            EXPECT_EQ(++listed[d.name], 1) << "listed twice: \"" << d.name << "\"";
            EXPECT_NE(find_effect(d.name), nullptr)
                << "listed but not run by the engine: \"" << d.name << "\"";
            EXPECT_EQ(find_effect_defaults(d.name), &d);
            for (int32_t s : d.s) EXPECT_TRUE(s >= 0 && s <= 1000) << d.name;
        }
    for (EffectFamily family : effect_families())
        for (const EffectRow& row : family())
            EXPECT_TRUE(listed.count(row.name)) << "run by the engine but not listed: \"" << row.name << "\"";
}

}  // namespace
}  // namespace vel
