"""Debian's Jmol on a private Xvfb display, for the Jmol tests."""
import os
import subprocess


def run_jmol(work, script):
    """Runs script (a file in work) headless; Jmol's standard output and error."""
    # Beside other tests' displays, a fresh one is now and then refused at Jmol's first
    # connection: try again on a new display rather than fail on the machine's load.
    for attempt in range(3):
        out = run_jmol_once(work, script)
        if "Can't connect to X11 window server" not in out:
            break
    return out


def run_jmol_once(work, script):
    rfd, wfd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", "800x600x24", "-nolisten", "tcp"],
                            pass_fds=(wfd,), stderr=subprocess.DEVNULL)
    os.close(wfd)
    display = ":" + os.read(rfd, 64).decode().strip()
    os.close(rfd)
    try:
        j = subprocess.run(["jmol", "-n", "-o", "-s", script], cwd=work, env=dict(os.environ, DISPLAY=display),
                           capture_output=True, text=True, timeout=300)
    finally:
        xvfb.terminate()
        xvfb.wait()
    return j.stdout + j.stderr
