// A document with a current layer of known pixels, both RGBA32 processing
// buffers, a folder for script files and hooks that catch what scripts show:
// message boxes, debugger lines and the Escape key.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine.h"
#include "platform/os/dialog_hooks.h"
#include "support/document.h"
#include "velcore.h"

namespace vel::test {

struct ShownBox {
    std::string text, caption;
};

// The dialog values a run receives.
struct Options {
    int32_t slider[6] = {};
    int32_t style1 = 0, style2 = 0;
    int32_t flag[6] = {};
};

class LuaTest : public DocumentTest {
  protected:
    std::filesystem::path dir;
    std::vector<ShownBox> boxes;
    std::vector<std::string> lines;  // debugger output
    std::vector<bool> escapes;       // answers of the Escape key, in turn

    void SetUp() override {
        DocumentTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              (std::string("velcore_lua_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        platform::DialogHooks hooks;
        hooks.user = this;
        hooks.message_box = [](void* u, const char* t, const char* c) {
            static_cast<LuaTest*>(u)->boxes.push_back({t, c});
        };
        hooks.debug_output = [](void* u, const char* t) { static_cast<LuaTest*>(u)->lines.push_back(t); };
        hooks.escape_pressed = [](void* u) {
            auto& q = static_cast<LuaTest*>(u)->escapes;
            if (q.empty()) return false;
            const bool v = q.front();
            q.erase(q.begin());
            return v;
        };
        platform::set_dialog_hooks(hooks);
        make_layer();
        VEL_IPLAllocSrcBuffer32();
        VEL_IPLAllocDstBuffer32();
    }
    void TearDown() override {
        platform::set_dialog_hooks({});
        std::filesystem::remove_all(dir);
        DocumentTest::TearDown();
    }

    // Layer 2, current: pixel (x, y) has R = 4x, G = 5y, B = 200 and alpha
    // 255 except alpha 128 in the last column; all in the high bytes.
    static void make_layer() {
        VEL_CreateLayer(2, kW, kH);
        VEL_SetLayerOptions(2, 1, 0, 100, "Normal");
        LayerSlot& s = engine().layers.slots[2];
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                uint16_t* px = s.pixels.data() + (static_cast<size_t>(y) * kW + x) * 4;
                px[0] = static_cast<uint16_t>((4 * x) << 8);
                px[1] = static_cast<uint16_t>((5 * y) << 8);
                px[2] = 200 << 8;
                px[3] = x == kW - 1 ? 128 << 8 : 255 << 8;
            }
        VEL_SetLayer(2);
    }

    std::string write_script(const std::string& text, const std::string& name = "filter.lua") {
        const std::filesystem::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    void run(const std::string& text, const Options& o = Options()) {
        run_file(write_script(text).c_str(), o);
    }
    static void run_file(const char* path, const Options& o = Options()) {
        VEL_LuaFilterRun(path, o.slider[0], o.slider[1], o.slider[2], o.slider[3], o.slider[4], o.slider[5],
                         o.style1, o.style2, o.flag[0], o.flag[1], o.flag[2], o.flag[3], o.flag[4],
                         o.flag[5]);
    }

    // Every value of each of a ';'-separated list of Lua expressions (all the
    // results of a call), evaluated after `before`, as the script sees them.
    std::vector<double> eval(const std::string& exprs, const std::string& before = "",
                             const Options& o = Options()) {
        std::string script =
            before +
            "\nlocal function add(...)\n"
            "  for i = 1, select('#', ...) do\n"
            "    local v = select(i, ...)\n"
            "    output_debug_string(string.format('%.17g', type(v) == 'number' and v or 0/0))\n"
            "  end\n"
            "end\n";
        std::size_t start = 0;
        while (start <= exprs.size()) {
            const std::size_t end = std::min(exprs.find(';', start), exprs.size());
            script += "add(" + exprs.substr(start, end - start) + ")\n";
            start = end + 1;
        }
        lines.clear();
        run(script, o);
        std::vector<double> out;
        for (const std::string& l : lines) out.push_back(std::strtod(l.c_str(), nullptr));
        return out;
    }

    static const uint8_t* src() { return engine().ipl.IPLSrcBuffer32.data(); }
    static const uint8_t* dst() { return engine().ipl.IPLDstBuffer32.data(); }
    static const uint8_t* src_px(int32_t x, int32_t y) {
        return src() + (static_cast<size_t>(y) * kW + x) * 4;
    }
    static const uint8_t* dst_px(int32_t x, int32_t y) {
        return dst() + (static_cast<size_t>(y) * kW + x) * 4;
    }
    static const uint16_t* layer_px(int32_t x, int32_t y) {
        return engine().layers.slots[2].pixels.data() + (static_cast<size_t>(y) * kW + x) * 4;
    }
};

}  // namespace vel::test
