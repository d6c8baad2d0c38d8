"""Packs a staged tree into a wheel with the standard library alone: the distribution's
metadata, a RECORD of every file with its hash, entries in a fixed order and time, so the
same tree gives the same bytes. pip installs it offline (pip install --no-index file.whl).

    make_wheel.py STAGE OUTPUT_FOLDER NAME VERSION TAG
"""

import base64
import hashlib
import os
import sys
import zipfile

_EPOCH = (1980, 1, 1, 0, 0, 0)


def _entry(archive, name, data, mode):
    info = zipfile.ZipInfo(name, _EPOCH)
    info.external_attr = (0o100000 | mode) << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    archive.writestr(info, data)
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d" % (name, digest, len(data))


def make(stage, output, name, version, tag):
    info = "%s-%s.dist-info" % (name, version)
    metadata = {
        info + "/METADATA": "Metadata-Version: 2.1\nName: %s\nVersion: %s\nSummary: Late-bound automation client "
                            "and in-process server for serial ports\nRequires-Python: >=3.11\n" % (name, version),
        info + "/WHEEL": "Wheel-Version: 1.0\nGenerator: zendrik make_wheel.py\nRoot-Is-Purelib: false\nTag: %s\n"
                         % tag,
        info + "/top_level.txt": "automation\n",
    }
    files = []
    for folder, folders, names in os.walk(stage):
        folders[:] = sorted(f for f in folders if f != "__pycache__")
        for file_name in sorted(names):
            path = os.path.join(folder, file_name)
            files.append((os.path.relpath(path, stage).replace(os.sep, "/"), path))
    os.makedirs(output, exist_ok=True)
    wheel = os.path.join(output, "%s-%s-%s.whl" % (name, version, tag))
    partial = wheel + ".part"
    with zipfile.ZipFile(partial, "w") as archive:
        record = []
        for entry_name, path in sorted(files):
            with open(path, "rb") as file:
                data = file.read()
            mode = 0o755 if os.stat(path).st_mode & 0o111 else 0o644
            record.append(_entry(archive, entry_name, data, mode))
        for entry_name, text in metadata.items():
            record.append(_entry(archive, entry_name, text.encode(), 0o644))
        record.append(info + "/RECORD,,")
        _entry(archive, info + "/RECORD", ("\n".join(record) + "\n").encode(), 0o644)
    os.replace(partial, wheel)
    return wheel


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    print(make(*sys.argv[1:]))
