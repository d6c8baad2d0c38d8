"""A real Modbus RTU slave for the tests: Debian's pymodbus serial server on one pseudo-terminal,
joined by a null-modem relay to a second pseudo-terminal whose device side the test opens.
A pty's controller side has no path a serial server could open, so two pairs make the cable.

    modbus_slave.py UNIT REGISTERS...

Prints the device path for the client once the server has opened its line; holding registers
from address 0 hold REGISTERS (decimal). Stops on SIGTERM or when standard input closes.
"""

import asyncio
import logging
import os
import select
import sys
import threading
import tty

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartAsyncSerialServer
from pymodbus.transaction import ModbusRtuFramer


def pair():
    controller, device = os.openpty()
    tty.setraw(controller)
    tty.setraw(device)
    return controller, device


def relay(a, b):
    """Copies both ways between the two controller sides until one of them hangs up."""
    while True:
        ready = select.select([a, b], [], [])[0]
        for source in ready:
            try:
                data = os.read(source, 4096)
            except OSError:  # the far device side went away
                return
            target = b if source == a else a
            view = memoryview(data)
            while view:
                view = view[os.write(target, view):]


async def serve(unit, registers, server_path, client_path):
    store = ModbusSlaveContext(hr=ModbusSequentialDataBlock(0, registers), zero_mode=True)
    context = ModbusServerContext(slaves={unit: store}, single=False)
    server = await StartAsyncSerialServer(context=context, framer=ModbusRtuFramer, port=server_path,
                                          baudrate=19200, defer_start=True)
    await server.start()
    if server.transport is None:
        sys.exit("pymodbus did not open %s" % server_path)
    print(client_path, flush=True)
    # Ends with the test: its end of standard input closes when it stops or dies.
    await asyncio.get_running_loop().run_in_executor(None, sys.stdin.read)
    await server.shutdown()


def main():
    logging.disable(logging.ERROR)  # the exception answers the tests ask for are no news
    unit, registers = int(sys.argv[1]), [int(value) for value in sys.argv[2:]]
    server_controller, server_device = pair()
    client_controller, client_device = pair()
    threading.Thread(target=relay, args=(server_controller, client_controller), daemon=True).start()
    # Both device sides stay open here too, so a client closing its port leaves the cable whole.
    asyncio.run(serve(unit, registers, os.ttyname(server_device), os.ttyname(client_device)))


if __name__ == "__main__":
    main()
