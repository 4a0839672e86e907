"""Copies of the program in one local network game: what lan-soak.py and lan-memory.py share.

Each copy runs headless with a data folder of its own; the game sends its broadcasts to the local
network, so the scripts run in a network namespace of their own whose loopback takes them.
"""

import glob
import os
import subprocess
import sys
import time


def environment(folder, extra):
    """The caller's environment without its KZ5_ switches, with the copy's folders and `extra`."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("KZ5_")}
    env.update({"HOME": folder, "XDG_DATA_HOME": os.path.join(folder, "data"), "KZ5_HEADLESS": "1"})
    env.update(extra)
    return env


def log_lines(folder):
    """The lines of the log of the copy whose folder it is, or none before it has one."""
    path = find_one(folder, "KZ5.log")
    if not path:
        return []
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "replace").splitlines()


def find_one(folder, name):
    found = glob.glob(os.path.join(folder, "**", name), recursive=True)
    return found[0] if found else None


class Copy:
    """One running copy; its output goes to copy<number>.out in its folder."""

    def __init__(self, number, program, folder, extra):
        self.number = number
        self.folder = folder
        os.makedirs(os.path.join(folder, "data"), exist_ok=True)
        self.out = open(os.path.join(folder, f"copy{number}.out"), "wb")
        self.process = subprocess.Popen([program], env=environment(folder, extra), stdout=self.out,
                                        stderr=subprocess.STDOUT, cwd=os.path.dirname(program))
        self.started = time.monotonic()

    def lines(self):
        return log_lines(self.folder)

    def has(self, text):
        return any(text in line for line in self.lines())

    def wait_for(self, text, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.has(text):
                return True
            if self.process.poll() is not None:
                return self.has(text)
            time.sleep(0.2)
        return False


def run_in_own_network(script, inside):
    """Starts `script` again with --inside in a network namespace of its own, unless `inside`."""
    if inside:
        return
    setup = "ip link set lo up && ip addr add 192.0.2.2/24 dev lo && ip route add default dev lo"
    command = [sys.executable, os.path.abspath(script), "--inside"] + sys.argv[1:]
    os.execvp("unshare", ["unshare", "-n", "sh", "-c", setup + ' && exec "$@"', "sh"] + command)
