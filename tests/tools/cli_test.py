#!/usr/bin/env python3
"""The command-line host on real files: every command once, and a table of
bad inputs, each of which must give one clear line on standard error, the
documented exit code and no partial output file.

usage: cli_test.py VELCORE_BINARY
"""
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

VELCORE = None
# The distribution's ImageMagick, not whatever else answers to "convert".
MAGICK = next((p for p in ("/usr/bin/convert-im6.q16", "/usr/bin/magick", "/usr/bin/convert")
               if os.access(p, os.X_OK)), None)


def run(*args, cwd=None, env=None):
    p = subprocess.run([VELCORE, *map(str, args)], capture_output=True, text=True, cwd=cwd, env=env, timeout=120)
    return p.returncode, p.stdout, p.stderr


def png_dpi(path):
    """Dots per inch from a PNG's pHYs chunk (0 when it has none)."""
    data = open(path, "rb").read()
    at = 8
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"pHYs":
            x, _, unit = struct.unpack(">IIB", data[at + 8:at + 17])
            return round(x * 0.0254) if unit == 1 else 0
        at += 12 + length
    return 0


def rgba_of(path):
    """The pixels as an independent reader decodes them."""
    return subprocess.run([MAGICK, path, "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout


class Commands(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="velcore-cli-")
        self.addCleanup(shutil.rmtree, self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def picture(self, name, options="-size 48x32 gradient:red-blue"):
        self.assertIsNotNone(MAGICK, "ImageMagick is needed")
        args = options if isinstance(options, list) else options.split()
        subprocess.run([MAGICK, *args, self.path(name)], check=True)
        return self.path(name)

    def test_help_and_version(self):
        for args in (["--help"], ["convert", "--help"], ["demo", "--help"], ["paint", "--help"]):
            code, out, _ = run(*args)
            self.assertEqual(code, 0, args)
            self.assertIn("Usage", out)
        code, out, _ = run("--version")
        self.assertEqual(code, 0)
        self.assertTrue(out.startswith("velcore "))

    def test_convert_keeps_the_files_own_resolution(self):
        src = self.picture("in.jpg", "-size 40x30 gradient:red-blue -units PixelsPerInch -density 240")
        for out in ("out.png", "out.tiff", "out.jpeg"):
            code, _, err = run("convert", src, self.path(out))
            self.assertEqual(code, 0, err)
        self.assertEqual(png_dpi(self.path("out.png")), 240)
        identify = MAGICK.replace("convert", "identify")
        for out in ("out.tiff", "out.jpeg"):
            dpi = subprocess.run([identify, "-units", "PixelsPerInch", "-format", "%x", self.path(out)],
                                 capture_output=True, text=True).stdout
            self.assertAlmostEqual(float(dpi.split()[0]), 240, delta=0.5, msg=out)

    def test_conversion_warns_when_it_loses_transparency(self):
        src = self.picture("alpha.png", ["-size", "8x8", "xc:none", "-fill", "#ff000080", "-draw", "rectangle 0,0 3,3"])
        code, _, err = run("convert", src, self.path("flat.bmp"))
        self.assertEqual(code, 0)
        self.assertIn("transparency", err)

    def test_history_mask_and_quiet_replay(self):
        code, out, err = run("history", "--new", "60x40", "--stroke", "5,5 50,30", "--stroke", "5,30 50,5",
                             "--moves", "uur", "-o", self.path("h.png"))
        self.assertEqual(code, 0, err)
        self.assertEqual([l.split()[0] for l in out.splitlines()], ["stroke", "stroke", "undo", "undo", "redo"])
        self.assertIn("undo steps 2, redo steps 1", out.splitlines()[-1])
        code, out, err = run("mask", "--new", "100x80", "--rect", "10,10,50,40", "-o", self.path("m.ora"))
        self.assertEqual(code, 0, err)
        self.assertIn("selection", run("info", self.path("m.ora"))[1])
        code, out, _ = run("mask", "--doc", self.path("m.ora"), "--clear", "-o", self.path("n.ora"))
        self.assertNotIn("selection", run("info", self.path("n.ora"))[1])

    def test_new_gif_follows_the_umask(self):
        src = self.picture("in.png")
        old = os.umask(0o022)
        try:
            code, _, err = run("convert", src, self.path("out.gif"))
        finally:
            os.umask(old)
        self.assertEqual(code, 0, err)
        self.assertEqual(os.stat(self.path("out.gif")).st_mode & 0o777, 0o644)

    def test_demo_makes_its_folder_and_writes_real_files(self):
        folder = self.path("new/demo")
        code, out, err = run("demo", folder)
        self.assertEqual(code, 0, err)
        for name in ("page.png", "view.png"):
            self.assertTrue(os.path.getsize(os.path.join(folder, name)) > 0, name)

    def test_paint_layers_and_openraster_round_trip(self):
        doc = self.path("a.ora")
        code, _, err = run("paint", "--new", "120x80", "--points", "M 10 40 C 40 0 80 80 110 40", "--tool", "round",
                           "--color", "200,40,30", "-o", doc)
        self.assertEqual(code, 0, err)
        code, _, err = run("layers", "add", doc, "-o", doc, "--name", "Glaze", "--mode", "Soft Light",
                           "--opacity", "60")
        self.assertEqual(code, 0, err)
        code, out, _ = run("layers", "list", doc)
        self.assertEqual(code, 0)
        lines = out.splitlines()
        self.assertEqual(lines[0].split("\t")[1:4], ["Glaze", "Soft Light", "60"])
        self.assertEqual(len(lines), 3)
        # Other readers: the zip's first entry is the stored mimetype, and the
        # merged picture and layers are plain PNGs.
        with zipfile.ZipFile(doc) as z:
            first = z.infolist()[0]
            self.assertEqual((first.filename, first.compress_type), ("mimetype", zipfile.ZIP_STORED))
            self.assertEqual(z.read("mimetype"), b"image/openraster")
            z.extractall(self.path("unzipped"))
        merged = self.path("unzipped/mergedimage.png")
        flat = self.path("flat.png")
        self.assertEqual(run("layers", "move", doc, "3", "3", "-o", self.path("same.ora"))[0], 0)
        code, _, err = run("convert", doc, flat)
        self.assertEqual(code, 0, err)
        self.assertEqual(rgba_of(merged), rgba_of(flat))
        code, out, _ = run("info", doc)
        self.assertIn("3 layers", out)

    def test_a_recorded_paint_script_replays_like_the_same_stroke(self):
        script = self.path("record.lua")
        points = [(10 + i * 5, 40 + (i % 7) * 3) for i in range(20)]
        with open(script, "w") as f:
            f.write("paint_open(3)\npaint_brush_color(0.8, 0.2, 0.1)\npaint_brush_size(12)\n")
            f.write("paint_stroke_start(1, 100)\n")
            for x, y in points:
                f.write("paint_stroke_pos(%d, %d, 1)\n" % (x, y))
            f.write("paint_stroke_stop()\npaint_close()\n")
        src = self.picture("white.png", "-size 120x80 xc:white")
        os.makedirs(self.path("start/scripts"))
        code, _, err = run("lua", script, src, self.path("ignored.png"), "--start-dir", self.path("start") + "/")
        self.assertEqual(code, 0, err)
        srp = self.path("start/scripts/luapaint.srp")
        self.assertTrue(open(srp, "rb").read().startswith(b"1554\r\n"))
        code, _, err = run("replay", srp, "--doc", src, "-o", self.path("replayed.png"))
        self.assertEqual(code, 0, err)
        code, _, err = run("paint", "--doc", src, "--layer", "1", "--tool", "round", "--size", "12",
                           "--color", "204,51,25", "--points", " ".join("%d,%d" % p for p in points),
                           "-o", self.path("painted.png"))
        self.assertEqual(code, 0, err)
        self.assertEqual(rgba_of(self.path("replayed.png")), rgba_of(self.path("painted.png")))

    def test_pdf_has_a_page_per_picture_and_leaves_the_pictures(self):
        pictures = [self.picture("a.png"), self.picture("b.jpg", "-size 20x10 xc:blue")]
        for args, transitions in (([], 0), (["--slideshow"], 2)):
            doc = self.path("doc.pdf")
            code, out, err = run("pdf", *pictures, "-o", doc, *args)
            self.assertEqual(code, 0, err)
            self.assertIn("2 pages", out)
            info = subprocess.run(["pdfinfo", "-f", "1", "-l", "2", doc], capture_output=True, text=True,
                                  check=True).stdout
            self.assertRegex(info, r"Pages:\s+2\n")
            # 96 pixels per inch, with a 20-pixel border: (48 + 40) x (32 + 40) pixels.
            self.assertRegex(info, r"Page\s+1 size:\s+66 x 54 pts")
            self.assertRegex(info, r"Page\s+2 size:\s+45 x 37.5 pts")
            with open(doc, "rb") as f:
                self.assertEqual(f.read().count(b"/Box"), transitions)
            self.assertTrue(all(os.path.exists(p) for p in pictures))

    def test_video_frames_read_back_with_their_rate(self):
        frames = [self.picture("f%d.png" % i, "-size 16x8 xc:rgb(%d,40,90)" % (i * 100)) for i in range(3)]
        avi = self.path("out.avi")
        code, out, err = run("video", *frames, "-o", avi, "--ms", "1000")
        self.assertEqual(code, 0, err)
        self.assertIn("3 frames", out)
        probe = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                "stream=width,height,r_frame_rate,nb_read_frames", "-of", "default=nw=1", avi],
                               capture_output=True, text=True, check=True).stdout
        self.assertEqual(probe, "width=16\nheight=8\nr_frame_rate=1/1\nnb_read_frames=3\n")
        last = subprocess.run(["ffmpeg", "-v", "error", "-i", avi, "-vf", "select=eq(n\\,2)", "-vframes", "1",
                               "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
        self.assertEqual(last, bytes([200, 40, 90]) * (16 * 8))

    def test_bad_input_table(self):
        good = self.picture("good.png")
        open(self.path("empty.png"), "wb").close()
        with open(self.path("text.png"), "w") as f:
            f.write("not a picture\n")
        with open(good, "rb") as f:
            data = f.read()
        with open(self.path("short.png"), "wb") as f:
            f.write(data[:len(data) // 2])
        os.mkdir(self.path("folder.png"))
        os.mkdir(self.path("locked"))
        os.chmod(self.path("locked"), 0o500)
        out = self.path("out.png")
        avi = self.path("out.avi")
        small = self.picture("small.png", "-size 8x8 xc:white")
        cases = [
            # arguments, exit code, words the message must hold, output that must not appear
            (["convert", self.path("missing.png"), out], 1, "no such file", out),
            (["convert", self.path("folder.png"), out], 1, "folder", out),
            (["convert", self.path("empty.png"), out], 1, "empty", out),
            (["convert", self.path("text.png"), out], 1, "not a picture", out),
            (["convert", self.path("short.png"), out], 1, "truncated", out),
            (["convert", good, self.path("out.xyz")], 1, "unknown extension", self.path("out.xyz")),
            (["convert", good, self.path("nofolder/out.png")], 1, "does not exist", None),
            (["convert", good, self.path("folder.png")], 1, "folder", None),
            (["convert", good], 2, "OUT", None),
            (["convert", "--dpi", "0", good, out], 2, "dpi", out),
            (["render", out, good, "--zoom", "3/2"], 2, "zoom", out),
            (["render", out, good, "--mode", "multiply"], 2, "Multiply", out),
            (["render", out, good, "--mode", "NoSuchMode"], 2, "merge mode", out),
            (["render", out, good, "--opacity", "abc"], 2, "opacity", out),
            (["render", out, good, "--opacity", "500"], 2, "opacity", out),
            (["paint", "--new", "20x20", "--points", "1,1", "--color", "999,-5,3x", "-o", out], 2, "color", out),
            (["paint", "--new", "20x20", "--points", "1,x", "-o", out], 2, "point", out),
            (["paint", "--new", "0x20", "--points", "1,1", "-o", out], 2, "new", out),
            (["paint", "--new", "20x20", "--points", "1,1", "--tool", "Round", "-o", out], 2, "round", out),
            (["layers", "delete", good, "5", "-o", out], 2, "layers 1 to 1", out),
            (["pdf", self.path("missing.png"), "-o", self.path("out.pdf")], 1, "cannot add", self.path("out.pdf")),
            (["pdf", good, self.path("text.png"), "-o", self.path("out.pdf")], 1, "text.png", self.path("out.pdf")),
            (["pdf", good, "-o", self.path("nofolder/out.pdf")], 1, "cannot write", None),
            (["pdf", good], 2, "usage", None),
            (["info", self.path("missing.ora")], 1, "no such file", None),
            (["info", self.path("text.png")], 1, "not a picture", None),
            (["nosuchcommand"], 2, "", None),
            (["filter", "grayscale", good, out], 2, "Grayscale", out),
            (["filter", "nosuchfilter", good, out], 2, "unknown effect", out),
            (["filter", "Grayscale", good, out, "--rgb", "999,-5,3x"], 2, "usage", out),
            (["video", good, "-o", avi, "--ms", "0"], 2, "usage", avi),
            (["video", good, self.path("missing.png"), "-o", avi, "--ms", "40"], 1, "missing.png", avi),
            (["video", good, small, "-o", avi, "--ms", "40"], 1, "the first frame 48x32", avi),
            (["video", good, "-o", self.path("nofolder/out.avi"), "--ms", "40"], 1, "cannot create", None),
        ]
        if os.geteuid() != 0:  # root writes anywhere
            cases.append((["convert", good, self.path("locked/out.png")], 1, "not writable", None))
        for args, code, words, absent in cases:
            with self.subTest(args=args):
                got, _, err = run(*args)
                self.assertEqual(got, code, err)
                lines = [l for l in err.splitlines() if l.strip()]
                self.assertTrue(1 <= len(lines) <= 2, err)  # the message, and CLI11's pointer to --help
                self.assertIn(words.lower(), err.lower())
                if absent:
                    self.assertFalse(os.path.exists(absent), absent)
                leftovers = [n for n in os.listdir(self.dir) if ".velcore-" in n]
                self.assertEqual(leftovers, [])
        os.chmod(self.path("locked"), 0o700)


class Devices(unittest.TestCase):
    """The screen of a private X server, and SANE's test scanner enabled in a
    private configuration folder (the only one SANE then reads)."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="velcore-devices-")
        self.addCleanup(shutil.rmtree, self.dir)
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "SANE_CONFIG_DIR")}

    def path(self, name):
        return os.path.join(self.dir, name)

    def virtual_display(self, *options):
        """Xvfb on a display number it picks itself, stopped after the test."""
        read_end, write_end = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", *options],
                                  pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.addCleanup(lambda: (server.terminate(), server.wait(timeout=30)))
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip() if select.select([numbers], [], [], 30)[0] else ""
        self.assertTrue(number, "Xvfb did not start")
        return ":" + number

    def test_capture_writes_what_is_on_the_screen(self):
        # -noreset: the root keeps its picture when the painting client leaves.
        display = self.virtual_display("-screen", "0", "96x64x24", "-noreset")
        pic = self.path("root.png")
        subprocess.run([MAGICK, "-size", "96x64", "gradient:red-blue", "-fill", "yellow", "-draw",
                        "rectangle 10,10 30,20", "-depth", "8", pic], check=True)
        # display leaves once the root shows the picture; its status says nothing of that.
        subprocess.run(["display", "-display", display, "-window", "root", pic], env=self.env, timeout=60,
                       capture_output=True)
        out = self.path("screen.png")
        code, text, err = run("capture", out, env=dict(self.env, DISPLAY=display))
        self.assertEqual(code, 0, err)
        self.assertIn("96 x 64", text)
        self.assertEqual(rgba_of(out), rgba_of(pic))
        # No display: one line, status 1, no file.
        code, _, err = run("capture", self.path("none.png"), env=self.env)
        self.assertEqual((code, err.strip()), (1, "velcore capture: there is no screen to capture"))
        self.assertFalse(os.path.exists(self.path("none.png")))

    def test_scan_writes_what_scanimage_scans(self):
        config = self.path("sane")
        os.mkdir(config)
        with open(os.path.join(config, "dll.conf"), "w") as f:
            f.write("test\n")
        with open(os.path.join(config, "test.conf"), "w") as f:
            f.write("mode Color\npicture Color pattern\n")
        # SANE's test backend keeps a block from a thread of its own past its
        # unloading: the leak checker would blame an unknown module.
        env = dict(self.env, SANE_CONFIG_DIR=config,
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        ref = self.path("ref.pnm")
        with open(ref, "wb") as f:
            subprocess.run(["scanimage", "-d", "test", "--format=pnm"], stdout=f, stderr=subprocess.DEVNULL, env=env,
                           check=True, timeout=120)
        out = self.path("scan.png")
        code, text, err = run("scan", out, env=env)
        self.assertEqual(code, 0, err)
        self.assertTrue(text.startswith("scanner -> "), text)
        self.assertEqual(rgba_of(out), rgba_of(ref))
        # No scanner in the folder: one line, status 1, no file.
        with open(os.path.join(config, "dll.conf"), "w") as f:
            f.write("")
        code, _, err = run("scan", self.path("none.png"), env=env)
        self.assertEqual((code, err.strip()), (1, "velcore scan: no scanner"))
        self.assertFalse(os.path.exists(self.path("none.png")))


if __name__ == "__main__":
    VELCORE = sys.argv.pop(1)
    unittest.main(verbosity=2)
