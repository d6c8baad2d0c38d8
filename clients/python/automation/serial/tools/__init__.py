"""Tools of the serial API: list_ports."""
