"""A fresh process for one case of test_python_client: the trace is read when the libraries
load and a dropped privilege cannot be taken back, so each case runs here.

    python_client_child.py open PROGID      create, OpenPort, print the outcome as JSON
    python_client_child.py create PROGID    create only
    python_client_child.py hold PROGID      OpenPort, print "held", keep the port until stdin ends
    python_client_child.py send PROGID TEXT OpenPort, SendStrCrLf(TEXT), ClosePort
    python_client_child.py vanish PROGID    OpenPort, print "open", and once a line came on stdin
                                            (the device is gone by then) poll three times
"""

import json
import sys

import automation

what, progid = sys.argv[1], sys.argv[2]
outcome = {}
try:
    port = automation.Dispatch(progid)
except automation.AutomationError as error:
    outcome.update(exception=[kind.__name__ for kind in type(error).__mro__], message=str(error),
                   detail=error.detail)
    port = None
if port is not None and what != "create":
    opened = port.OpenPort()
    outcome.update(result=opened)
    if what == "hold":
        print("held" if opened else "not held", flush=True)
        sys.stdin.read()
    elif what == "send" and opened:
        port.SendStrCrLf(sys.argv[3])
        port.ClosePort()
    elif what == "vanish" and opened:
        print("open", flush=True)
        sys.stdin.readline()
        polls = []
        for _ in range(3):
            results = [port.IsStringAvailable(), port.IsCharAvailable(), port.ReadChar(), port.SendStr("x")]
            polls.append(results + list(automation.last_error()))
        outcome.update(polls=polls)
        port.ClosePort()
outcome.update(zip(("code", "text", "detail_now"), automation.last_error()))
print(json.dumps(outcome), flush=True)
