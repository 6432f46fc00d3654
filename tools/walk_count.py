# gdb script for tools/walk_count.sh: the walk of one FramebufferUpdate (from
# the socket read that brings it to the host's present call that shows it) or
# of one key press (from the host's key event to the socket send), as the
# union of the backtraces at the points where the data changes hands or form.
# Counts the program's distinct functions on them, their files, and the layer
# crossings (calls from a function in one folder of src/ into another).
#
# WALK_MODE update|key, WALK_OUT the report file, WALK_SKIP updates to let
# pass before the one measured (the first ones fill the window).
import os

import gdb

MODE = os.environ.get("WALK_MODE", "update")
OUT = os.environ["WALK_OUT"]
SKIP = int(os.environ.get("WALK_SKIP", "2"))

state = {"armed": False, "finishing": False, "done": False, "last_read": None, "updates": 0, "mapped": False}
backtraces = []


def program_frames():
    """The backtrace, innermost first, as (function, path under src/) of the program's frames."""
    frames = []
    frame = gdb.newest_frame()
    while frame is not None:
        sal = frame.find_sal()
        path = sal.symtab.fullname() if sal is not None and sal.symtab is not None else ""
        name = frame.name() or "??"
        # A lambda's function and its call operator are one function.
        if "{lambda" in name:
            name = name[: name.index("}", name.index("{lambda")) + 1]
        marker = "/src/"
        if marker in path and "/tests/" not in path:
            frames.append((name, path[path.rindex(marker) + len(marker):]))
        else:
            frames.append((name, None))
        frame = frame.older()
    return frames


def record():
    backtraces.append(program_frames())
    if os.environ.get("WALK_DEBUG"):
        print("at", [f[0] for f in backtraces[-1][:8]])


def folder(path):
    return path.split("/")[0]


def write_report():
    state["done"] = True
    # The walk starts at the deepest frame every backtrace shares: above it
    # lies what every call of the program has in common (main, the session loop).
    outer = [list(reversed(bt)) for bt in backtraces]
    common = 0
    while all(len(bt) > common and bt[common] == outer[0][common] for bt in outer):
        common += 1
    functions, edges = {}, set()
    for bt in outer:
        walk = bt[max(common - 1, 0):]
        caller = None
        for name, path in walk:
            if path is None:
                caller = None  # a library in between: the call is its, not ours
                continue
            functions[name] = path
            if caller is not None and caller != (name, path):
                edges.add((caller, (name, path)))
            caller = (name, path)
    crossings = sorted((a, b) for a, b in edges if folder(a[1]) != folder(b[1]))
    files = sorted(set(functions.values()))
    with open(OUT + ".part", "w") as out:
        out.write("walk: %s\n" % MODE)
        out.write("from: %s\n" % (outer[0][common - 1][0] if common > 0 else "?"))
        out.write("functions: %d\nfiles: %d\nlayer crossings: %d\n" % (len(functions), len(files), len(crossings)))
        out.write("\n# functions (file)\n")
        for name, path in sorted(functions.items(), key=lambda item: (item[1], item[0])):
            out.write("%s  (%s)\n" % (name, path))
        out.write("\n# layer crossings\n")
        for (a, pa), (b, pb) in crossings:
            out.write("%s (%s) -> %s (%s)\n" % (a, folder(pa), b, folder(pb)))
    os.rename(OUT + ".part", OUT)
    gdb.post_event(lambda: gdb.execute("kill"))


class Point(gdb.Breakpoint):
    def __init__(self, spec, handler):
        super().__init__(spec, internal=True)
        self.handler = handler

    def stop(self):
        if not state["done"]:
            self.handler()
        return False


def inside(*names):
    return any(name in (frame[0] or "") for frame in program_frames() for name in names)


# --- one FramebufferUpdate ----------------------------------------------------
def on_update():
    header = gdb.parse_and_eval("header")
    rectangles = (int(header[2]) << 8) | int(header[3])
    state["updates"] += 1
    if os.environ.get("WALK_DEBUG"):
        print("update", state["updates"], "rectangles", rectangles)
    # 0xFFFF: as many as come before LastRect.
    if state["armed"] or state["updates"] <= SKIP or rectangles not in (1, 0xFFFF):
        return
    state["armed"] = True
    if state["last_read"] is not None:
        backtraces.append(state["last_read"])
    record()


def on_read():
    if state["armed"] and not state["finishing"]:
        record()
    elif not state["armed"]:
        state["last_read"] = program_frames()


def on_step():
    if state["armed"] and not state["finishing"]:
        record()


def on_raw():
    if state["armed"]:
        state["raw"] = state.get("raw", 0) + 1


def on_finish():
    if not state["armed"]:
        return
    if state.get("raw", 0) != 1:
        # Not one Raw rectangle (a cursor shape, say, or more): the next one.
        state["armed"] = False
        state["raw"] = 0
        del backtraces[:]
        return
    record()
    state["finishing"] = True


def on_damage_taken():
    if state["armed"] and state["finishing"]:
        record()


def on_present():
    if state["armed"] and state["finishing"]:
        record()
        write_report()


# --- one key press ------------------------------------------------------------
def on_host_event():
    if state["armed"]:
        return
    event = gdb.parse_and_eval("event")
    if "key" not in str(event["kind"]) or not bool(event["down"]):
        return
    state["armed"] = True
    record()


def on_key_step():
    if state["armed"]:
        record()


def on_key_mapped():
    if state["armed"]:
        state["mapped"] = True
        record()


def on_send():
    if state["armed"] and state["mapped"]:
        record()
        write_report()


gdb.execute("set breakpoint pending on")
gdb.execute("set pagination off")
if MODE == "update":
    Point("decodeFramebufferUpdate", on_update)
    Point("recv", on_read)
    for step in ("convertRun", "putRect", "notePending", "WritePixelArray", "WriteLUTPixelArray",
                 "WriteChunkyPixels", "markDamage"):
        Point(step, on_step)
    Point("decodeRaw", on_raw)
    Point("finishDisplayUpdate", on_finish)
    for step in ("WritePixelArray", "WriteLUTPixelArray", "WriteChunkyPixels", "markDamage"):
        Point(step, on_damage_taken)
    for taken in ("takeBitMapDamage", "takeBitMapDamageBoxes"):
        Point(taken, on_damage_taken)
    for present in ("XPutImage", "XShmPutImage", "SDL_UpdateWindowSurfaceRects"):
        Point(present, on_present)
else:
    Point("hostEvent", on_host_event)
    for step in ("PutMsg", "GetMsg"):
        Point(step, on_key_step)
    for step in ("MapRawKey", "MapRawKeyUCS4"):
        Point(step, on_key_mapped)
    Point("send", on_send)
gdb.execute("run")
