"""The programs' windows as a screen reader sees them, through the accessibility bus.

Run inside a session bus of its own (dbus-run-session): starts the accessibility bus,
an X server (Xvfb) and the programs, then reads their accessibility trees:
  - tamsel's "Conduit Name" field is found by that name, and its label names it;
  - LumoView FILE shows FILE's programs in the list named "Programs:".
Exits 77 (skipped) only when the accessibility bus cannot be started.

Usage: accessibility_bus_test.py TAMSEL LUMOVIEW
"""

import os
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
WAIT_SECONDS = 15


def start_accessibility_bus():
    """The accessibility bus on the session bus, or None when it does not come up."""
    if not os.path.exists(BUS_LAUNCHER) or "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        return None
    launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    from gi.repository import Gio, GLib
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        try:
            bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
            bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                          None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 1000, None)
            return launcher
        except GLib.Error:
            if launcher.poll() is not None:
                return None
            time.sleep(0.1)
    launcher.kill()
    return None


def x_server_answers(server, number):
    """True once the X server of that display number takes connections."""
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline and server.poll() is None:
        with socket.socket(socket.AF_UNIX) as probe:
            try:
                probe.connect("/tmp/.X11-unix/X" + number)
                return True
            except OSError:
                time.sleep(0.05)
    return False


def start_x_server():
    """An Xvfb on a free display; returns the process and the display name. Servers that
    start side by side may reach for the same display, so a loser tries again."""
    for _ in range(5):
        read_end, write_end = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                                   "-screen", "0", "1024x768x24"],
                                  pass_fds=[write_end], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if number and x_server_answers(server, number):
            return server, ":" + number
        stop(server)
    raise SystemExit("Xvfb did not start")


def make_database(path, programs):
    """A LumoPad database whose records hold programs (texts with LF line ends)."""
    header_size, entry_size = 78, 8
    offset = header_size + entry_size * len(programs) + 2
    entries, bodies = b"", b""
    for index, text in enumerate(programs):
        body = text.encode("latin-1") + b"\0"
        entries += struct.pack(">IB3s", offset + len(bodies), 0, (index + 1).to_bytes(3, "big"))
        bodies += body
    header = struct.pack(">32sHHIIIIII4s4sIIH", b"LumoVwDB", 0, 0, 0, 0, 0, 0, 0, 0,
                         b"LBAS", b"LumV", 0, 0, len(programs))
    assert len(header) == header_size
    with open(path, "wb") as f:
        f.write(header + entries + b"\0\0" + bodies)


def find_application(pyatspi, name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def wait_for(what, find, proc):
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            raise SystemExit("the program ended (%d) before showing %s" % (proc.returncode, what))
        try:
            found = find()
        except Exception:  # the tree changes while it is read
            found = None
        if found is not None:
            return found
        time.sleep(0.2)
    raise SystemExit("not found through the accessibility bus: " + what)


def descendant(pyatspi, root, roles, name):
    return pyatspi.findDescendant(root, lambda a: a.getRole() in roles and a.name == name)


def check_tamsel(pyatspi, program, env):
    proc = subprocess.Popen([program], env=env)
    try:
        field = wait_for("tamsel's Conduit Name field", lambda: descendant(
            pyatspi, find_application(pyatspi, "tamsel"),
            (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY), "Conduit Name"), proc)
        labels = [target.name
                  for relation in field.getRelationSet()
                  if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
        if "Conduit Name" not in labels:
            raise SystemExit("Conduit Name field labelled by %r" % labels)
    finally:
        stop(proc)


def check_lumoview(pyatspi, program, env, work):
    database = os.path.join(work, "given.pdb")
    make_database(database, ["10 PRINT 1", "20 PRINT 2\n30 END"])
    proc = subprocess.Popen([program, database], env=env)
    try:
        def programs():
            listed = descendant(pyatspi, find_application(pyatspi, "LumoView"),
                                (pyatspi.ROLE_LIST,), "Programs:")
            if listed is None or listed.childCount != 2:
                return None
            return [listed.getChildAtIndex(i).name for i in range(listed.childCount)]
        shown = wait_for("LumoView's list of the given database", programs, proc)
        if shown[0] != "10 PRINT 1" or not shown[1].startswith("20 PRINT 2"):
            raise SystemExit("LumoView lists %r" % shown)
    finally:
        stop(proc)


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    tamsel, lumoview = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        # The accessibility bus keeps its socket below the runtime directory and tells the
        # display where it is: both of this run's own, so that runs side by side never meet.
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        os.environ["XDG_RUNTIME_DIR"] = runtime
        os.environ.pop("WAYLAND_DISPLAY", None)
        server, os.environ["DISPLAY"] = start_x_server()
        launcher = None
        try:
            launcher = start_accessibility_bus()
            if launcher is None:
                print("skipped: the accessibility bus cannot be started")
                return SKIPPED
            import pyatspi
            env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       BRINDLE_HIVE=os.path.join(work, "hive.sqlite"),
                       XDG_CONFIG_HOME=work, XDG_DATA_HOME=work,
                       ASAN_OPTIONS="detect_leaks=0")
            check_tamsel(pyatspi, tamsel, env)
            check_lumoview(pyatspi, lumoview, env, work)
        finally:
            for proc in (launcher, server):
                if proc is not None:
                    stop(proc)
    print("tamsel and LumoView read through the accessibility bus")
    return 0


if __name__ == "__main__":
    sys.exit(main())
