"""A private X display with several monitors, for tests of windows across screens.

GTK 3 counts monitors by RandR outputs, and Xvfb has only one, so this display is
a real Xorg server with the dummy video driver (outputs DUMMY0, DUMMY1, ...). Its
configuration, log and empty configuration folder live in a temporary folder of
its own, so the machine's xorg.conf.d never applies. Each monitor gets a mode made
for it with xrandr; openbox starts only once the layout is set, so that it reads
the final monitor areas. Xorg needs root here, as CI runs the tests.

The server never takes a virtual terminal or a real device: the dummy driver asks
for no console, -novtswitch and -sharevts keep it off the terminals should that
change, and hot-plugging of input devices and GPUs is off.
"""

import os
import select
import shutil
import subprocess
import tempfile
from dataclasses import dataclass

import till_harness
from till_harness import stop_process, wait_for


@dataclass(frozen=True)
class Monitor:
    width: int
    height: int
    x: int
    y: int


# A wide monitor for the till and a smaller one beside it, as a shop's television might be.
TWO_MONITORS = (Monitor(1920, 1080, 0, 0), Monitor(1280, 1024, 1920, 0))

# Plenty of video memory for the framebuffer of every layout used here (kilobytes).
VIDEO_RAM_KB = 256 * 1024

CONFIG = """\
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoAddGPU" "false"
    Option "AutoBindGPU" "false"
    Option "DontVTSwitch" "true"
    Option "DontZap" "true"
EndSection

Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam {video_ram}
EndSection

Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
EndSection

Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual {width} {height}
    EndSubSection
EndSection
"""


def modeline(width, height, refresh=60):
    """An xrandr mode of the given size with reduced blanking; the dummy driver only checks its rates."""
    h_total, v_total = width + 160, height + 30
    clock = h_total * v_total * refresh / 1e6
    return [f"{clock:.2f}", str(width), str(width + 48), str(width + 80), str(h_total),
            str(height), str(height + 3), str(height + 9), str(v_total), "+hsync", "-vsync"]


class Display(till_harness.Display):
    """Xorg (dummy driver) with openbox, showing one RandR monitor per entry of `monitors`."""

    START_TIMEOUT = 30

    def __init__(self, monitors=TWO_MONITORS):
        self.monitors = tuple(monitors)
        self.folder = tempfile.mkdtemp(prefix="till-xorg-")
        self.xorg = self.wm = None
        try:
            self._start_xorg()
            self._lay_out()
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for(lambda: self.run(["wmctrl", "-m"]).returncode == 0, what="the window manager")
        except BaseException:
            self.stop()
            raise

    def _start_xorg(self):
        width = max(m.x + m.width for m in self.monitors)
        height = max(m.y + m.height for m in self.monitors)
        config = os.path.join(self.folder, "xorg.conf")
        with open(config, "w") as file:
            file.write(CONFIG.format(video_ram=VIDEO_RAM_KB, width=width, height=height))
        config_dir = os.path.join(self.folder, "xorg.conf.d")
        os.mkdir(config_dir)
        self.log = os.path.join(self.folder, "Xorg.log")
        read_fd, write_fd = os.pipe()
        with open(os.path.join(self.folder, "Xorg.out"), "w") as output:
            self.xorg = subprocess.Popen(
                ["Xorg", "-displayfd", str(write_fd), "-config", config, "-configdir", config_dir,
                 "-logfile", self.log, "-noreset", "-nolisten", "tcp", "-novtswitch", "-sharevts"],
                pass_fds=(write_fd,), stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT)
        os.close(write_fd)
        # The pipe closes without a number if the server dies; a hung server must not hang the test.
        with os.fdopen(read_fd) as pipe:
            ready, _, _ = select.select([pipe], [], [], self.START_TIMEOUT)
            number = pipe.readline().strip() if ready else ""
        if not number:
            raise RuntimeError("Xorg did not start:\n" + self._log_tail())
        self.name = f":{number}"

    def _lay_out(self):
        outputs = []
        for index, monitor in enumerate(self.monitors):
            mode = f"{monitor.width}x{monitor.height}_test"
            if mode not in (f"{m.width}x{m.height}_test" for m in self.monitors[:index]):
                self._xrandr("--newmode", mode, *modeline(monitor.width, monitor.height))
            output = f"DUMMY{index}"
            self._xrandr("--addmode", output, mode)
            outputs += ["--output", output, "--mode", mode, "--pos", f"{monitor.x}x{monitor.y}"]
        self._xrandr(*outputs, "--output", "DUMMY0", "--primary")
        wait_for(lambda: self.randr_monitors() == len(self.monitors), what="the RandR monitors")

    def _xrandr(self, *args):
        result = self.run(["xrandr", *args])
        if result.returncode != 0:
            raise RuntimeError(f"xrandr {' '.join(args)} failed: {result.stderr.strip()}")

    def randr_monitors(self):
        """How many active monitors the server reports."""
        listing = self.run(["xrandr", "--listmonitors"]).stdout.splitlines()
        return int(listing[0].split(":")[1]) if listing and listing[0].startswith("Monitors:") else 0

    def placement(self, window_id):
        """Where the window's client area is on the root window: (x, y, width, height)."""
        info = self.run(["xwininfo", "-id", window_id]).stdout
        keys = {"Absolute upper-left X": "x", "Absolute upper-left Y": "y", "Width": "width", "Height": "height"}
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            if key in keys:
                values[keys[key]] = int(value)
        return values["x"], values["y"], values["width"], values["height"]

    def _log_tail(self, lines=40):
        """The end of the server's log and output; a server refused at once writes only the latter."""
        tails = []
        for path in (self.log, os.path.join(self.folder, "Xorg.out")):
            try:
                with open(path) as file:
                    tails.append("".join(file.readlines()[-lines:]))
            except OSError:
                pass
        return "\n".join(tails) or "(no log)"

    def stop(self):
        for process in (self.wm, self.xorg):
            if process is not None:
                stop_process(process, timeout=10)
        shutil.rmtree(self.folder, ignore_errors=True)
