#!/usr/bin/env python3
"""From a save to the new content drawn, in the window's live preview: screens-app --watch on
the built-in content's size (what `screens content` writes, 1011 screens), under Xvfb. Each
round saves the file as an editor does (a new file renamed over it) with one label changed, and
times until the window has drawn the new content (its first --layout line after the reload).

usage: save_to_drawn.py SCREENS SCREENS_APP [ROUNDS]   (run under xvfb-run -a)
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def main():
    screens, app = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    work = tempfile.mkdtemp()
    content = os.path.join(work, "content.json")
    text = subprocess.run([screens, "content"], check=True, capture_output=True, text=True).stdout
    with open(content, "w") as out:
        out.write(text)
    log = open(os.path.join(work, "stderr"), "w+")
    window = subprocess.Popen([app, "--content", content, "--watch", "--layout"], stderr=log)
    try:
        wait_for(log, 0, "layout main_menu ")
        times = []
        for n in range(rounds):
            at = log.seek(0, os.SEEK_END)
            # A label of its own each round: the file really changes.
            changed = text.replace('"name": "back"', f'"name": "back", "label": "Back {n}"', 1)
            with open(content + ".new", "w") as out:
                out.write(changed)
            start = time.perf_counter()
            os.replace(content + ".new", content)
            wait_for(log, at, "reloaded", then="layout main_menu ")
            times.append((time.perf_counter() - start) * 1000)
            time.sleep(0.3)
        print(f"{len(text)} bytes, {text.count(chr(10))} lines; {rounds} saves")
        print(f"save to drawn: median {statistics.median(times):.1f} ms, "
              f"min {min(times):.1f} ms, max {max(times):.1f} ms "
              f"(of which {40} ms is the wait for the writes of a save to settle)")
        print(f"load average {os.getloadavg()[0]:.1f}")
    finally:
        window.terminate()
        window.wait()


def wait_for(log, at, first, then=None):
    """Waits until the log has, after offset `at`, a line starting with `first` (and after it one
    starting with `then`)."""
    deadline = time.perf_counter() + 10
    while time.perf_counter() < deadline:
        log.seek(at)
        lines = log.read().splitlines()
        for i, line in enumerate(lines):
            if first in line and (then is None or any(l.startswith(then) for l in lines[i + 1:])):
                return
        time.sleep(0.002)
    sys.exit(f"waited 10 s for {first!r}")


if __name__ == "__main__":
    main()
