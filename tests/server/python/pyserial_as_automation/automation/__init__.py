"""Stands in for the automation package so that a script's `from automation import serial`
gets Debian's pyserial: the same script, unchanged, on the peer."""

import serial  # noqa: F401
