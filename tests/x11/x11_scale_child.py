"""One process at one display scale (the library reads it once per process): opens a box and
the parameter dialog on the X server that ZENDRIK_X11_REUSE_DISPLAY names, checks that the
server shows the library's own pixels, chooses 19200 baud by a click at the radio button's
place and OK, and prints what it saw as "name value ..." lines. Arguments: a name for the
pictures; "headless" to picture the same box on the headless desktop instead."""

import os
import sys
import time

import x11_support as xs  # first: the existing server named in DISPLAY

if len(sys.argv) > 2 and sys.argv[2] == "headless":
    os.environ["ZENDRIK_SERVER_TEST_DESKTOP"] = "headless"
import server_support as support  # noqa: E402 (the desktop is chosen from the line above)
from server_support import automation  # noqa: E402
from test_x11_desktop import OK, BAUD_19200, Shown, layout  # noqa: E402

name = sys.argv[1]
out = []


def open_box(obj):
    obj.MsgBoxSetMessage("Waiting for the modem")
    obj.MsgBoxSetCaption("My modem script")
    obj.MsgBoxSetCancel("Stop")
    obj.MsgBoxOpen()


if len(sys.argv) > 2:
    # The same box on the headless desktop at this process's scale: its whole picture.
    with automation.Dispatch("V24Auto.Auto") as obj:
        open_box(obj)
        for _ in range(50):
            obj.ControlToWindows()
        hwnd = support.find_window(obj.ControlToWindows, "My modem script").hwnd
        path = os.path.join(xs.ARTIFACTS, "x11_scale_%s_box_headless.png" % name)
        code = support.inspect(obj.ControlToWindows, "png", hwnd, path)[0]
        print("picture %s" % path if code == 0 else "picture-failed", flush=True)
        obj.MsgBoxClose()
    sys.exit(0)

with automation.Dispatch("V24Auto.Auto") as obj:
    pump = obj.ControlToWindows
    open_box(obj)
    box = Shown("My modem script", pump)
    out.append("box %d %d" % box.place.size)
    hwnd = support.find_window(pump, "My modem script").hwnd
    library = os.path.join(xs.ARTIFACTS, "x11_scale_%s_box_library.png" % name)
    support.inspect(pump, "png", hwnd, library)
    shown = xs.shot(box.xid, "x11_scale_%s_box" % name)
    same = xs.SERVER.tool("compare", library, shown, str(box.place.frame), str(box.place.top), check=False)
    out.append("same-pixels %d" % (same.returncode == 0))
    out.append("shot %s %d %d" % (shown, box.place.frame, box.place.top))
    if xs.WM == "openbox":
        xs.framed_shot(box.xid, "x11_scale_%s_box_framed" % name)
    extents = xs.SERVER.tool("frame-extents", box.xid, check=False).stdout.split()
    if extents:
        out.append("frame %s" % " ".join(extents))
    obj.MsgBoxClose()

    def user():
        caption = "Data transfer"
        dialog = Shown(caption, lambda: time.sleep(0.01),
                       lambda: layout(support.inspect(lambda: time.sleep(0.01), "list")[1], caption))
        try:
            out.append("dialog %d %d" % dialog.place.size)
            out.append("radio %d %d" % dialog.place.centre_of(dialog.controls[BAUD_19200]))
            xs.shot(dialog.xid, "x11_scale_%s_parameter_dialog" % name)
            dialog.click(BAUD_19200)
            dialog.click(OK)
        except Exception:
            xs.SERVER.tool("close", dialog.xid)
            raise
    support.remove_profile()
    helper = support.Helper(user)
    helper.start()
    result = obj.ParameterDialog()
    helper.join(60)
    if helper.error:
        raise helper.error
    out.append("dialog-result %d" % bool(result))
    out.append("stored %s" % ("Baudrate=19200" in support.read_profile()))

print("\n".join(out), flush=True)
