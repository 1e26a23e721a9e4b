#!/usr/bin/env python3
"""The painting window under a virtual X server: a stroke drawn with synthetic
pointer events, undone, a second stroke, saved with Ctrl+S; the saved picture
must equal the same stroke painted by the command-line host from the points
the window received, and the window's screenshot must show it, at 1:1 and
after zooming in at the pointer as the engine's own 2:1 view. Skips (exit
77) when Xvfb, xdotool or ImageMagick is missing. Every wait is bounded.

usage: paint_window_test.py VELCORE_PAINT VELCORE
"""
import os
import select
import shutil
import subprocess
import sys
import time

SKIP = 77
W, H = 320, 240
FIRST = [(40, 40), (60, 48), (80, 60), (100, 70), (120, 76)]
SECOND = [(50, 180), (70, 170), (95, 150), (130, 135), (170, 128), (210, 130), (250, 140), (280, 160)]


def tool(name):
    path = shutil.which(name)
    if not path:
        print(f"skipped: {name} is not installed")
        sys.exit(SKIP)
    return path


class Lines:
    """Lines of a child's standard output, read with a deadline."""

    def __init__(self, stream):
        self.stream, self.buffer = stream, b""

    def wait_for(self, prefix, seconds, seen):
        deadline = time.monotonic() + seconds
        while True:
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                text = line.decode()
                seen.append(text)
                if text.startswith(prefix):
                    return text
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"no '{prefix}' line within {seconds} s; got {seen}")
            ready, _, _ = select.select([self.stream], [], [], left)
            if ready:
                chunk = os.read(self.stream.fileno(), 65536)
                if not chunk:
                    raise AssertionError(f"the window ended before '{prefix}'; got {seen}")
                self.buffer += chunk


def start_xvfb(xvfb, xdotool, log):
    """A virtual screen on a display number the server picks itself, once it
    takes clients; a server that does not is replaced, a few times at most."""
    for attempt in range(3):
        read_end, write_end = os.pipe()
        server = subprocess.Popen([xvfb, "-displayfd", str(write_end), "-screen", "0", "640x480x24", "-nolisten",
                                   "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log)
        os.close(write_end)
        # The server writes the number and its newline apart, and ends if the
        # pipe is closed in between: read up to the newline.
        number, deadline = b"", time.monotonic() + 20
        while not number.endswith(b"\n") and select.select([read_end], [], [], max(0, deadline - time.monotonic()))[0]:
            chunk = os.read(read_end, 64)
            if not chunk:
                break
            number += chunk
        number = number.decode().strip() if number.endswith(b"\n") else ""
        os.close(read_end)
        display = ":" + number
        deadline = time.monotonic() + 10
        while number and server.poll() is None and time.monotonic() < deadline:
            probe = subprocess.run([xdotool, "getmouselocation"], env=dict(os.environ, DISPLAY=display),
                                   capture_output=True, timeout=20)
            if probe.returncode == 0:
                return server, display
            time.sleep(0.1)
        print(f"Xvfb attempt {attempt + 1}: display '{display}' took no client", file=sys.stderr)
        stop(server)
    raise AssertionError("no virtual display took clients after 3 attempts; see xvfb.log")


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(timeout=10)


def raw_rgb(magick, path, crop=None):
    args = [magick, path] + (["-crop", crop, "+repage"] if crop else []) + ["-alpha", "off", "-depth", "8", "rgb:-"]
    return subprocess.run(args, capture_output=True, check=True, timeout=60).stdout


def drag(xdotool, env, points):
    x, y = points[0]
    subprocess.run([xdotool, "mousemove", str(x), str(y), "mousedown", "1"], env=env, check=True, timeout=20)
    for x, y in points[1:]:
        subprocess.run([xdotool, "mousemove", str(x), str(y)], env=env, check=True, timeout=20)
    subprocess.run([xdotool, "mouseup", "1"], env=env, check=True, timeout=20)


def screen_once_it_shows(magick, display, shot, wanted):
    """The window's corner of the screen, taken again until it equals `wanted`
    or 20 s have passed: the window presents after the events it has taken."""
    deadline = time.monotonic() + 20
    while True:
        subprocess.run(["import", "-display", display, "-window", "root", shot], check=True, timeout=60)
        screen = raw_rgb(magick, shot, f"{W}x{H}+0+0")
        if screen == wanted or time.monotonic() > deadline:
            return screen
        time.sleep(0.2)


def parse_stroke(line):
    return [tuple(float(v) for v in p.split(",")) for p in line[len("stroke: "):].split()]


def check_usage(paint_bin):
    """Bad command lines end before any window opens, with the documented status."""
    cases = [
        ([], 2), (["--new", "0x10", "-o", "x.png"], 2), (["--new", "64x64"], 2),
        (["--new", "64x64", "--doc", "a.png", "-o", "x.png"], 2), (["--new", "64x64", "-o", "x.png", "--threads", "0"], 2),
        (["--frobnicate"], 2), (["--doc", "/nonexistent/none.png", "-o", "x.png"], 1),
    ]
    for args, status in cases:
        p = subprocess.run([paint_bin, *args], capture_output=True, text=True, timeout=60,
                           env=dict(os.environ, DISPLAY=""))
        assert p.returncode == status, (args, p.returncode, p.stderr)
        assert p.stderr.startswith("velcore-paint: "), (args, p.stderr)
    p = subprocess.run([paint_bin, "--help"], capture_output=True, text=True, timeout=60)
    assert p.returncode == 0 and "Ctrl+Z" in p.stdout and "Shift+left drag" in p.stdout, p.stdout


def main():
    paint_bin, cli_bin = sys.argv[1], sys.argv[2]
    check_usage(paint_bin)
    xvfb, xdotool = tool("Xvfb"), tool("xdotool")
    magick = tool("convert")
    tool("import")
    work = os.path.abspath("paint_window_out")
    os.makedirs(work, exist_ok=True)
    out, ref, shot, zoom_ref, zoom_shot = (
        os.path.join(work, n)
        for n in ("window.png", "reference.png", "screenshot.png", "zoom_reference.png", "zoom_screenshot.png"))
    for f in (out, ref, shot, zoom_ref, zoom_shot):
        if os.path.exists(f):
            os.remove(f)

    log = open(os.path.join(work, "xvfb.log"), "w")
    server, display = start_xvfb(xvfb, xdotool, log)
    window = None
    try:
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11")
        # The display libraries keep a few blocks to the end; the window's own
        # leaks are the engine's and the host library's, covered elsewhere.
        window_env = dict(env, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        window = subprocess.Popen([paint_bin, "--new", f"{W}x{H}", "-o", out, "--print-strokes"], env=window_env,
                                  stdout=subprocess.PIPE)
        lines, seen = Lines(window.stdout), []
        lines.wait_for("ready:", 30, seen)
        deadline = time.monotonic() + 20
        while not subprocess.run([xdotool, "search", "--onlyvisible", "--name", "^velcore-paint"], env=env,
                                 capture_output=True, timeout=20).stdout.strip():
            if time.monotonic() > deadline:
                raise AssertionError("the window did not appear within 20 s")
            time.sleep(0.1)

        # Now and then, on a heavily loaded machine, the very first drag over
        # a new window brings nothing back, not even part of a stroke; a drag
        # that left no stroke painted nothing, so it is sent again, a few
        # times at most (and said so).
        for attempt in range(3):
            drag(xdotool, env, FIRST)
            try:
                first = parse_stroke(lines.wait_for("stroke:", 10 if attempt < 2 else 30, seen))
                break
            except AssertionError:
                if attempt == 2:
                    raise
                print(f"first drag {attempt + 1} brought no stroke; sending it again", file=sys.stderr)
        subprocess.run([xdotool, "key", "ctrl+z"], env=env, check=True, timeout=20)
        drag(xdotool, env, SECOND)
        second = parse_stroke(lines.wait_for("stroke:", 30, seen))
        subprocess.run([xdotool, "key", "ctrl+s"], env=env, check=True, timeout=20)
        lines.wait_for("saved:", 60, seen)
        # The screen shows the saved picture once the window has presented.
        saved = raw_rgb(magick, out)
        screen = screen_once_it_shows(magick, display, shot, saved)
        # Zoom in at the pointer (the stroke's last point): that canvas point
        # stays under it, and the view shows the canvas at 2:1.
        subprocess.run([xdotool, "key", "equal"], env=env, check=True, timeout=20)
        subprocess.run([cli_bin, "render", zoom_ref, "--zoom", "2", out], check=True, capture_output=True,
                       timeout=120)
        ex, ey = SECOND[-1]
        zoomed = raw_rgb(magick, zoom_ref, f"{W}x{H}+{ex}+{ey}")
        zoom_screen = screen_once_it_shows(magick, display, zoom_shot, zoomed)
        subprocess.run([xdotool, "key", "ctrl+q"], env=env, check=True, timeout=20)
        status = window.wait(timeout=30)
        assert status == 0, f"the window exited with {status}"
    finally:
        if window:
            stop(window)
        stop(server)
        log.close()

    # The window received exactly the positions the pointer went through, at
    # pressure 1 (the mouse).
    for sent, got in ((FIRST, first), (SECOND, second)):
        assert [(x, y) for x, y, _ in got] == [(float(x), float(y)) for x, y in sent], (sent, got)
        assert all(p == 1.0 for _, _, p in got), got

    points = " ".join(f"{x:g},{y:g},{p:g}" for x, y, p in second)
    subprocess.run([cli_bin, "paint", "--new", f"{W}x{H}", "--layer", "1", "--points", points, "-o", ref],
                   check=True, capture_output=True, timeout=120)
    wanted = raw_rgb(magick, ref)
    assert len(saved) == W * H * 3 and saved == wanted, "the saved picture differs from the command-line stroke"
    blank = bytes([255]) * (W * H * 3)
    assert saved != blank, "nothing was painted"
    # The view at 1:1 shows the document's pixels exactly.
    assert screen == wanted, "the window's view differs from the saved picture"
    assert zoom_screen == zoomed, "the window's view at 2:1 differs from the engine's view of the saved picture"
    print(f"ok: saved {out}, reference {ref}, screenshot {shot}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
