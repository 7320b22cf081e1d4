"""A private Wayland desktop with two screens of one model, for tests of windows across
screens under Wayland, Debian 12's default session.

Debian's weston 10 gives its headless backend one output only, so a second weston runs
as a client of a headless one, with the Wayland backend and one output per screen: every
output of that backend reports the model "none", as two televisions of one make report
theirs. Both compositors live in a runtime folder of their own, with their sockets and
logs, and clients reach the inner one by its socket's path.
"""

import os
import shutil
import subprocess
import tempfile

from till_harness import stop_process, wait_for


class WaylandDisplay:
    """Weston (headless) holding a nested weston with `outputs` screens side by side."""

    def __init__(self, outputs=2, width=1024, height=768):
        self.outputs, self.width, self.height = outputs, width, height
        self.folder = tempfile.mkdtemp(prefix="till-weston-")
        os.chmod(self.folder, 0o700)
        self.processes = []
        try:
            self._compositor("outer", ["--backend=headless-backend.so", f"--width={outputs * width}",
                                       f"--height={height}"], {})
            self._compositor("inner", ["--backend=wayland-backend.so", f"--output-count={outputs}",
                                       f"--width={width}", f"--height={height}", "--use-pixman"],
                             {"WAYLAND_DISPLAY": "outer"})
            wait_for(lambda: self._log("inner").count(" enabled with head(s) ") >= outputs, timeout=30,
                     what="the nested compositor's outputs")
        except BaseException:
            self.stop()
            raise
        self.name = os.path.join(self.folder, "inner")

    def _compositor(self, socket, args, env):
        environment = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        environment.update({"XDG_RUNTIME_DIR": self.folder, **env})
        self.processes.append(subprocess.Popen(
            ["weston", f"--socket={socket}", "--no-config", "--idle-time=0",
             f"--log={os.path.join(self.folder, socket + '.log')}", *args],
            env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for(lambda: os.path.exists(os.path.join(self.folder, socket)), timeout=30,
                 what=f"the {socket} compositor's socket")

    def _log(self, socket):
        try:
            with open(os.path.join(self.folder, socket + ".log"), errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def env(self):
        """The environment of a Wayland client of the nested compositor, with no X display to fall back on."""
        environment = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
        environment.update({"WAYLAND_DISPLAY": self.name, "GDK_BACKEND": "wayland"})
        return environment

    def stop(self):
        for process in reversed(self.processes):
            stop_process(process, timeout=10)
        shutil.rmtree(self.folder, ignore_errors=True)
