/*
 * Loads and saves layered pictures, either as OpenRaster zip archives or as flat pictures, and
 * moves them into and out of the engine. The extension picks the route: ".ora" goes through the
 * archive code, other names through the picture reader and writer. A document holds its layers
 * bottom first while stack.xml lists them top first, so loading and saving both reverse the order.
 * The engine is shared state: loading an archive passes each picture through its import buffer,
 * and flattening loads the whole document as its image and then deletes it. The functions that
 * pull or merge pixels need a document of the same size loaded first.
 */
#include "document.h"

#include <unistd.h>
#include <zip.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "files.h"
#include "names.h"
#include "velcore.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// OpenRaster's own operations for the engine's modes that have one.
struct Operation {
    const char* mode;
    const char* op;
};
// Searched in both directions by exact, case-sensitive match, so a mode and its operation must
// each appear once for a saved layer to come back with the same mode.
constexpr Operation kOperations[] = {
    {"Normal", "svg:src-over"},
    {"Multiply", "svg:multiply"},
    {"Screen", "svg:screen"},
    {"Darken", "svg:darken"},
    {"Lighten", "svg:lighten"},
    {"Difference", "svg:difference"},
    {"Exclusion", "svg:exclusion"},
    {"Overlay", "svg:overlay"},
    {"Hard Light", "svg:hard-light"},
    {"Soft Light", "svg:soft-light"},
    {"Dodge", "svg:color-dodge"},
    {"Burn", "svg:color-burn"},
    {"Add", "svg:plus"},
};

std::string operation_of(const std::string& mode) {
    for (const Operation& o : kOperations)
        if (mode == o.mode) return o.op;
    // A mode without a standard operation keeps its name behind a private prefix, which mode_of
    // strips again on loading.
    return "velcore:" + mode;
}

// The inverse of operation_of. What it cannot map becomes Normal; `warnings` may be null, and an
// empty operation adds no warning.
std::string mode_of(const std::string& op, std::vector<std::string>* warnings) {
    for (const Operation& o : kOperations)
        if (op == o.op) return o.mode;
    // The prefix is 8 characters long, so substr(8) is the bare mode name. It is accepted only if
    // is_merge_mode knows it, since the name is later handed to the engine.
    if (op.rfind("velcore:", 0) == 0 && is_merge_mode(op.substr(8))) return op.substr(8);
    if (warnings && !op.empty()) warnings->push_back("composite operation '" + op + "' is drawn as Normal");
    return "Normal";
}

// A scratch folder for the PNG files that go into or come out of the zip.
class Scratch {
  public:
    Scratch() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // string literal.
        char name[] = "/tmp/velcore-doc-XXXXXX";
        if (const char* made = ::mkdtemp(name)) dir_ = made;
        if (dir_.empty()) throw FileError("cannot make a scratch folder in /tmp");
    }
    ~Scratch() {
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do, least of all while another exception unwinds.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

  private:
    std::string dir_;
};

// A file that cannot be opened gives an empty vector, not an exception.
std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) throw FileError("cannot write the scratch file '" + path + "'");
}

// The engine encodes to a path and not to memory, so the PNG makes a round trip through the
// scratch folder. `name` must be a plain file name, because the folder has no subfolders:
// "selection.png", not "data/selection.png".
std::vector<uint8_t> png_bytes(const Scratch& s, const std::string& name, const std::vector<uint8_t>& rgba,
                               int32_t w, int32_t h, int32_t dpi) {
    const std::string path = s.path(name);
    if (!VEL_WriteToFileRGBA32(rgba.data(), w, h, path.c_str(), ".png", dpi))
        throw FileError("cannot encode the layer '" + name + "'");
    return read_bytes(path);
}

// The entry's bytes, or empty when it is missing.
std::vector<uint8_t> entry(zip_t* z, const char* name) {
    zip_stat_t st;
    // The size is checked before anything is allocated from it: an entry that states no size, or
    // one above 2^31 bytes, counts as missing.
    if (zip_stat(z, name, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > (uint64_t{1} << 31))
        return {};
    zip_file_t* f = zip_fopen(z, name, 0);
    if (!f) return {};
    std::vector<uint8_t> data(static_cast<std::size_t>(st.size));
    const zip_int64_t got = zip_fread(f, data.data(), data.size());
    zip_fclose(f);
    // A short read or a read error (-1) also counts as missing, so callers see either the whole
    // entry or nothing.
    if (got != static_cast<zip_int64_t>(data.size())) return {};
    return data;
}

// A layer picture placed at (x, y) on a w x h canvas; what lies off it is cut.
std::vector<uint8_t> placed(const Picture& p, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Starts as transparent black, which is what stays wherever the picture does not reach.
    std::vector<uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    for (int32_t row = 0; row < p.height; ++row) {
        // Added in 64 bits, because an offset read from a file may be near the int32 limits and
        // the sum would overflow. With x = -5, a 20 pixel wide picture and w = 10, columns 5 to 14
        // land on 0 to 9 and the rest are skipped.
        const int64_t ty = int64_t{y} + row;
        if (ty < 0 || ty >= h) continue;
        for (int32_t col = 0; col < p.width; ++col) {
            const int64_t tx = int64_t{x} + col;
            if (tx < 0 || tx >= w) continue;
            std::memcpy(&out[(static_cast<std::size_t>(ty) * w + static_cast<std::size_t>(tx)) * 4],
                        &p.rgba[(static_cast<std::size_t>(row) * p.width + col) * 4], 4);
        }
    }
    return out;
}

std::string text_of(double v) {
    std::ostringstream s;
    // The classic locale keeps the decimal point a point whatever the global locale is, so 35
    // percent is written as "0.35" and not "0,35".
    s.imbue(std::locale::classic());
    s << v;
    return s.str();
}

Document load_ora(const std::string& path) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!z) throw FileError("cannot read '" + path + "': not a readable OpenRaster (zip) file");
    // Closes the archive on every way out, including the throws below.
    std::unique_ptr<zip_t, int (*)(zip_t*)> closer(z, zip_close);
    const std::vector<uint8_t> mimetype = entry(z, "mimetype");
    // The comparison is exact, so even a trailing newline in the entry makes the file unreadable
    // here.
    if (std::string(mimetype.begin(), mimetype.end()) != "image/openraster")
        throw FileError("cannot read '" + path + "': no OpenRaster mimetype");
    const std::vector<uint8_t> stack = entry(z, "stack.xml");
    pugi::xml_document xml;
    if (stack.empty() || !xml.load_buffer(stack.data(), stack.size()))
        throw FileError("cannot read '" + path + "': stack.xml is missing or not XML");
    const pugi::xml_node image = xml.child("image");
    Document doc;
    doc.width = image.attribute("w").as_int();
    doc.height = image.attribute("h").as_int();
    doc.dpi = image.attribute("xres").as_int(72);
    // as_int gives 0 for a missing attribute, so this also catches a canvas without a size. The
    // upper bound limits a layer to 400 MB of pixels.
    if (doc.width < 1 || doc.height < 1 || doc.width > 10000 || doc.height > 10000)
        throw FileError("cannot read '" + path + "': canvas size missing or over 10000 x 10000");
    Scratch scratch;
    std::vector<DocLayer> top_first;
    int n = 0;
    for (pugi::xml_node layer : image.child("stack").children("layer")) {
        const std::string src = layer.attribute("src").as_string();
        const std::vector<uint8_t> png = entry(z, src.c_str());
        // Named by a counter and not by src, so an entry such as "data/layer0.png" needs no
        // subfolder and two layers sharing one src do not collide.
        const std::string file = scratch.path("layer" + std::to_string(n++) + ".png");
        write_bytes(file, png);
        if (png.empty() || !VEL_ReadFromFile(file.c_str()))
            throw FileError("cannot read '" + path + "': the layer picture '" + src +
                            "' is missing or damaged");
        // The decoded picture waits in the engine's import buffer. Its size must be read first to
        // make room for the copy, and the buffer is emptied last, ready for the next layer.
        Picture p;
        p.width = VEL_GetNewRGBAWidth();
        p.height = VEL_GetNewRGBAHeight();
        p.rgba.resize(static_cast<std::size_t>(p.width) * p.height * 4);
        VEL_GetNewRGBA32(p.rgba.data());
        VEL_DeleteNewRGBA();
        const std::vector<uint8_t> pixels =
            placed(p, layer.attribute("x").as_int(), layer.attribute("y").as_int(), doc.width, doc.height);
        // The selection travels as a marked layer. It goes into doc.selection and is not counted
        // as a layer, so it does not shift the index of the current one.
        if (layer.attribute("velcore:selection").as_bool()) {
            doc.selection.resize(static_cast<std::size_t>(doc.width) * doc.height);
            // Saving writes the same grey to red, green and blue, so the red byte alone restores
            // the value.
            for (std::size_t i = 0; i < doc.selection.size(); ++i) doc.selection[i] = pixels[i * 4];
            continue;
        }
        DocLayer l;
        l.name = layer.attribute("name").as_string();
        l.visible = std::string(layer.attribute("visibility").as_string("visible")) != "hidden";
        l.alpha_lock = layer.attribute("alpha-preserve").as_bool();
        // Adding 0.5 rounds to the nearest percent. For 0.29 the product is 28.999..., which would
        // be cut to 28; with the addition it becomes 29.
        l.opacity = static_cast<int32_t>(layer.attribute("opacity").as_double(1.0) * 100.0 + 0.5);
        l.opacity = std::clamp(l.opacity, 0, 100);
        l.mode = mode_of(layer.attribute("composite-op").as_string("svg:src-over"), nullptr);
        l.rgba = pixels;
        // For now an index counted from the top; it is turned round once the number of layers is
        // known.
        if (layer.attribute("selected").as_bool()) doc.current = static_cast<int32_t>(top_first.size());
        top_first.push_back(std::move(l));
    }
    if (top_first.empty()) throw FileError("cannot read '" + path + "': the document has no layers");
    if (top_first.size() > 63) throw FileError("cannot read '" + path + "': more than 63 layers");
    // Converts the index to bottom-first order to match the reversed copy below: of 3 layers, the
    // top one (0) becomes 2 and the middle one stays 1.
    doc.current = static_cast<int32_t>(top_first.size()) - 1 - doc.current;
    doc.layers.assign(top_first.rbegin(), top_first.rend());
    return doc;
}

void add_entry(zip_t* z, const std::string& name, std::vector<uint8_t> data, bool stored,
               std::vector<std::vector<uint8_t>>& keep) {
    // libzip does not copy the buffer and reads it only in zip_close, so `keep` must own the bytes
    // until then. The last argument of zip_source_buffer, 0, tells libzip not to free them.
    keep.push_back(std::move(data));
    zip_source_t* src = zip_source_buffer(z, keep.back().data(), keep.back().size(), 0);
    if (!src) throw FileError("cannot add '" + name + "' to the document");
    const zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
    // libzip takes over the source only when the add succeeds; after a failure it is still ours to
    // free.
    if (index < 0) {
        zip_source_free(src);
        throw FileError("cannot add '" + name + "' to the document");
    }
    // Stored entries are the mimetype, which OpenRaster wants uncompressed, and the PNG files,
    // which would hardly shrink again.
    if (stored) zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
}

// A box-averaged copy at most `side` pixels on its longer side.
std::vector<uint8_t> thumbnail(const std::vector<uint8_t>& rgba, int32_t w, int32_t h, int32_t side,
                               int32_t& tw, int32_t& th) {
    // Capped at 1.0, so a small picture is not enlarged. 1024 x 512 with side 256 gives a scale of
    // 0.25 and a 256 x 128 copy.
    const double scale = std::min(1.0, static_cast<double>(side) / std::max(w, h));
    tw = std::max(1, static_cast<int32_t>(w * scale));
    // A very flat picture would round down to nothing: 10000 x 10 at side 256 gives a height of
    // 0.256, raised to 1.
    th = std::max(1, static_cast<int32_t>(h * scale));
    std::vector<uint8_t> out(static_cast<std::size_t>(tw) * th * 4);
    for (int32_t y = 0; y < th; ++y)
        for (int32_t x = 0; x < tw; ++x) {
            // The half-open range of source columns behind column x: from 1024 down to 256, x = 3
            // covers 12 to 15. At least one column is kept, so the division by n below cannot be
            // by zero.
            const int32_t x0 = x * w / tw, x1 = std::max(x0 + 1, (x + 1) * w / tw);
            const int32_t y0 = y * h / th, y1 = std::max(y0 + 1, (y + 1) * h / th);
            uint64_t sum[4] = {};
            for (int32_t sy = y0; sy < y1; ++sy)
                for (int32_t sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += rgba[(static_cast<std::size_t>(sy) * w + sx) * 4 + c];
            const uint64_t n = static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
            for (int c = 0; c < 4; ++c)
                out[(static_cast<std::size_t>(y) * tw + x) * 4 + c] = static_cast<uint8_t>(sum[c] / n);
        }
    return out;
}

// Encodes the pictures first, then writes the archive under a temporary name and renames it, so a
// failure leaves an existing file at `path` as it was. `merged` must be RGBA of the canvas size.
void save_ora(const std::string& path, const Document& doc, const std::vector<uint8_t>& merged) {
    Scratch scratch;
    pugi::xml_document xml;
    pugi::xml_node image = xml.append_child("image");
    image.append_attribute("version") = "0.0.5";
    image.append_attribute("w") = doc.width;
    image.append_attribute("h") = doc.height;
    image.append_attribute("xres") = doc.dpi > 0 ? doc.dpi : 72;
    image.append_attribute("yres") = doc.dpi > 0 ? doc.dpi : 72;
    // Declares the prefix of the velcore:selection attribute; without it the XML would not be
    // namespace-valid.
    image.append_attribute("xmlns:velcore") = "https://velcore.invalid/openraster";
    pugi::xml_node stack = image.append_child("stack");
    std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures;
    if (!doc.selection.empty()) {
        std::vector<uint8_t> rgba(doc.selection.size() * 4);
        for (std::size_t i = 0; i < doc.selection.size(); ++i) {
            rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = doc.selection[i];
            // Opaque, so the grey values do not depend on how a reader treats transparent pixels.
            rgba[i * 4 + 3] = 255;
        }
        pugi::xml_node l = stack.append_child("layer");
        l.append_attribute("name") = "Selection";
        l.append_attribute("src") = "data/selection.png";
        l.append_attribute("x") = 0;
        l.append_attribute("y") = 0;
        // Hidden, so that other programs which open the document do not paint the selection over
        // the picture.
        l.append_attribute("visibility") = "hidden";
        l.append_attribute("velcore:selection") = "true";
        pictures.emplace_back("data/selection.png",
                              png_bytes(scratch, "selection.png", rgba, doc.width, doc.height, doc.dpi));
    }
    // Counts down so the top layer is written first; three layers give k = 2, 1, 0. The decrement
    // sits in the condition because k is unsigned and could not go below 0 to end the loop.
    for (std::size_t k = doc.layers.size(); k-- > 0;) {
        const DocLayer& layer = doc.layers[k];
        const std::string src = "data/layer" + std::to_string(k) + ".png";
        pugi::xml_node l = stack.append_child("layer");
        l.append_attribute("name") =
            layer.name.empty() ? ("Layer " + std::to_string(k)).c_str() : layer.name.c_str();
        l.append_attribute("src") = src.c_str();
        l.append_attribute("x") = 0;
        l.append_attribute("y") = 0;
        l.append_attribute("opacity") = text_of(layer.opacity / 100.0).c_str();
        l.append_attribute("visibility") = layer.visible ? "visible" : "hidden";
        l.append_attribute("composite-op") = operation_of(layer.mode).c_str();
        if (layer.alpha_lock) l.append_attribute("alpha-preserve") = "true";
        if (static_cast<int32_t>(k) == doc.current) l.append_attribute("selected") = "true";
        pictures.emplace_back(src, png_bytes(scratch, "layer" + std::to_string(k) + ".png", layer.rgba,
                                             doc.width, doc.height, doc.dpi));
    }
    std::ostringstream xml_text;
    xml.save(xml_text, "  ", pugi::format_default, pugi::encoding_utf8);
    const std::string stack_xml = xml_text.str();

    int32_t tw = 0, th = 0;
    const std::vector<uint8_t> thumb = thumbnail(merged, doc.width, doc.height, 256, tw, th);

    const fs::path target(path);
    // A bare file name has an empty parent path; the current folder stands in for it.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // In the target's own folder, because a rename cannot cross file systems. The process id keeps
    // two processes saving the same document apart: "a.ora" in process 42 becomes
    // ".a.ora.velcore-42".
    const std::string temp =
        (folder / ("." + target.filename().string() + ".velcore-" + std::to_string(::getpid()))).string();
    int error = 0;
    // ZIP_TRUNCATE drops whatever an interrupted save left under the same name.
    zip_t* z = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) throw FileError("cannot write '" + path + "': the folder is missing or not writable");
    std::vector<std::vector<uint8_t>> keep;
    // Room for the pictures and the four fixed entries, so the list does not grow while libzip
    // holds pointers into its buffers.
    keep.reserve(pictures.size() + 5);
    try {
        const std::string mime = "image/openraster";
        // Added before the rest because OpenRaster wants the mimetype as the first entry, where
        // the file type can be recognised without unpacking.
        add_entry(z, "mimetype", std::vector<uint8_t>(mime.begin(), mime.end()), true, keep);
        add_entry(z, "stack.xml", std::vector<uint8_t>(stack_xml.begin(), stack_xml.end()), false, keep);
        for (auto& [name, bytes] : pictures) add_entry(z, name, std::move(bytes), true, keep);
        add_entry(z, "mergedimage.png",
                  png_bytes(scratch, "merged.png", merged, doc.width, doc.height, doc.dpi), true, keep);
        add_entry(z, "Thumbnails/thumbnail.png", png_bytes(scratch, "thumb.png", thumb, tw, th, 72), true,
                  keep);
    } catch (...) {
        // Drops the archive without writing it; zip_close would try to complete the half-built
        // document.
        zip_discard(z);
        std::error_code ec;
        fs::remove(temp, ec);
        throw;
    }
    // The actual writing happens here, so a full disk shows up now and not in add_entry. After a
    // failure the handle is still open and has to be discarded.
    if (zip_close(z) != 0) {
        zip_discard(z);
        std::error_code ec;
        fs::remove(temp, ec);
        throw FileError("cannot write '" + path + "': the document could not be completed (disk full?)");
    }
    std::error_code ec;
    // Replaces an older document in one step, and only after the new one is complete.
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw FileError("cannot write '" + path + "': " + ec.message());
    }
}

bool is_ora(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    // Folds ASCII letters by hand, so the result does not depend on the locale: "A.ORA" counts as
    // OpenRaster.
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".ora";
}

}  // namespace

Document document_from_picture(const std::string& path) {
    Picture p = read_picture(path);
    // The same canvas limit as load_ora applies, so both routes yield documents within 10000 x
    // 10000.
    if (p.width > 10000 || p.height > 10000)
        throw FileError("cannot open '" + path + "' as a document: the canvas is at most 10000 x 10000");
    Document doc;
    doc.width = p.width;
    doc.height = p.height;
    doc.dpi = p.dpi;
    doc.bits = p.bits;
    DocLayer l;
    l.name = "Background";
    l.rgba = std::move(p.rgba);
    doc.layers.push_back(std::move(l));
    return doc;
}

Document load_document(const std::string& path) {
    if (!is_ora(path)) return document_from_picture(path);
    // Checked first so that a wrong path is reported as such and not as an unreadable zip file.
    if (!fs::exists(path)) throw FileError("cannot read '" + path + "': no such file");
    return load_ora(path);
}

// Flattening goes through the engine and replaces the image it holds. A caller with a live image
// there can merge it with flatten_engine and call save_flattened_document instead.
void save_document(const std::string& path, const Document& doc, std::vector<std::string>* warnings) {
    save_flattened_document(path, doc, flatten(doc), warnings);
}

void save_flattened_document(const std::string& path, const Document& doc, const std::vector<uint8_t>& merged,
                             std::vector<std::string>* warnings) {
    // An OpenRaster file keeps layers and selection and adds nothing to `warnings`. Other formats
    // receive the merged pixels alone.
    if (is_ora(path)) return save_ora(path, doc, merged);
    Picture p;
    p.width = doc.width;
    p.height = doc.height;
    p.dpi = doc.dpi;
    p.rgba = merged;
    write_picture(path, p, warnings);
}

// Replaces the engine's image. Each layer must be created in its slot before its options and
// pixels are set, and pull_from_engine relies on the same slot_of mapping to find it again.
void load_into_engine(const Document& doc, int32_t max_brush) {
    VEL_CreateImage(nullptr, doc.width, doc.height, max_brush, 0);
    for (std::size_t i = 0; i < doc.layers.size(); ++i) {
        const DocLayer& l = doc.layers[i];
        const int32_t slot = slot_of(i);
        VEL_CreateLayer(slot, doc.width, doc.height);
        VEL_SetLayerOptions(slot, l.visible ? 1 : 0, l.alpha_lock ? 1 : 0, l.opacity, l.mode.c_str());
        VEL_LoadRGBA32Layer(l.rgba.data(), doc.width * 4, slot, 0, 0, doc.width, doc.height, 0);
    }
    if (!doc.selection.empty()) load_selection(doc.selection, doc.width, doc.height);
    // Chosen last, once every slot exists. The clamp brings a stray index back into range and
    // needs at least one layer, as its upper bound would otherwise be below 0.
    VEL_SetLayer(slot_of(static_cast<std::size_t>(
        std::clamp<int32_t>(doc.current, 0, static_cast<int32_t>(doc.layers.size()) - 1))));
}

// Fills `doc` from the engine's image, which must have the same size and layer order, as after
// load_into_engine. Names, modes and opacities are left alone.
void pull_from_engine(Document& doc, bool with_selection) {
    for (std::size_t i = 0; i < doc.layers.size(); ++i) {
        doc.layers[i].rgba.resize(static_cast<std::size_t>(doc.width) * doc.height * 4);
        VEL_GetRGBA32Layer(doc.layers[i].rgba.data(), doc.width * 4, slot_of(i));
    }
    if (!with_selection) return;
    std::vector<uint8_t> grey(static_cast<std::size_t>(doc.width) * doc.height * 3);
    VEL_SaveMask(grey.data(), doc.width * 3);
    bool any = false;
    std::vector<uint8_t> selection(static_cast<std::size_t>(doc.width) * doc.height);
    for (std::size_t i = 0; i < selection.size(); ++i) {
        // Undoes the inversion of load_selection, reading one of the three equal bytes: grey 0
        // becomes 255, fully selected.
        selection[i] = static_cast<uint8_t>(255 - grey[i * 3]);
        any = any || selection[i] != 255;
    }
    // A mask open everywhere is no selection.
    if (any) doc.selection = std::move(selection);
}

// `selection` holds one byte per pixel, width * height in all, with 255 for selected.
void load_selection(const std::vector<uint8_t>& selection, int32_t width, int32_t height) {
    // The engine's mask picture is dark where open.
    std::vector<uint8_t> grey(selection.size() * 3);
    for (std::size_t i = 0; i < selection.size(); ++i)
        grey[i * 3] = grey[i * 3 + 1] = grey[i * 3 + 2] = static_cast<uint8_t>(255 - selection[i]);
    VEL_LoadMask(grey.data(), width * 3, width, height);
    // The mask is switched on here as well, so callers need no further call for it to take effect.
    VEL_EnableMask(1);
}

std::vector<uint8_t> flatten_engine(int32_t width, int32_t height) {
    const std::size_t n = static_cast<std::size_t>(width) * height;
    std::vector<uint16_t> deep(n * 4, 0);
    VEL_Merge(deep.data());
    std::vector<uint8_t> out(n * 4);
    // The engine merges into 16 bits per channel; the high byte is the 8-bit value, so 65535 gives
    // 255 and 32896 gives 128.
    for (std::size_t i = 0; i < n * 4; ++i) out[i] = static_cast<uint8_t>(deep[i] >> 8);
    return out;
}

// Leaves the engine without an image, since the one loaded here is deleted after its pixels are
// copied out.
std::vector<uint8_t> flatten(const Document& doc) {
    load_into_engine(doc, 16);
    std::vector<uint8_t> out = flatten_engine(doc.width, doc.height);
    VEL_DeleteImage();
    return out;
}

Document blank_document(int32_t width, int32_t height) {
    Document doc;
    doc.width = width;
    doc.height = height;
    DocLayer background;
    background.name = "Background";
    // 255 in all four channels makes the background opaque white.
    background.rgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
    doc.layers.push_back(std::move(background));
    return doc;
}

}  // namespace host
