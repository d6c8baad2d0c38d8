"""One process at one display scale (the library reads it once per process): opens a box and
the parameter dialog on the X server that ZENDRIK_X11_REUSE_DISPLAY names, checks that the
server shows the library's own pixels, chooses 19200 baud by a click at the radio button's
place and OK, and prints what it saw as "name value ..." lines. Argument: a name for the
pictures."""

import os
import sys
import time

import x11_support as xs  # first: the existing server named in DISPLAY
import server_support as support
from server_support import automation
from test_x11_desktop import OK, BAUD_19200, Shown, layout

name = sys.argv[1]
out = []

with automation.Dispatch("V24Auto.Auto") as obj:
    pump = obj.ControlToWindows
    obj.MsgBoxSetMessage("Waiting for the modem")
    obj.MsgBoxSetCaption("My modem script")
    obj.MsgBoxSetCancel("Stop")
    obj.MsgBoxOpen()
    box = Shown("My modem script", pump)
    out.append("box %d %d" % box.place.size)
    hwnd = support.find_window(pump, "My modem script").hwnd
    library = os.path.join(xs.ARTIFACTS, "x11_scale_%s_box_library.png" % name)
    support.inspect(pump, "png", hwnd, library)
    shown = xs.shot(box.xid, "x11_scale_%s_box" % name)
    same = xs.SERVER.tool("compare", library, shown, str(box.place.frame), str(box.place.top), check=False)
    out.append("same-pixels %d" % (same.returncode == 0))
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
