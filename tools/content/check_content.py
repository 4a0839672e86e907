#!/usr/bin/env python3
"""Checks that every file of the content manifest lies where the game looks for it.

    check_content.py MANIFEST PROGRAM_FOLDER [--stamp FILE]

Textures, sounds and data files must be entries of their archive beside the program
(KZ5.dat.hq2x, KZ5.dat.language.hq2x, KZ5.dat.levels.hq2x, KZ5.dat.<code page>.hq2x), every
texture with its compiled sheet (".ini.preload"); music files and documents must lie in the
program folder;
every sound group needs its first member. The archives are read here with a reader of their own,
not the engine's, so that the check also proves the format. Exit status 1 names every missing
file; 0 writes the stamp.
"""
import os
import struct
import sys
import zlib

NAME_BYTES = 80
RECORD_BYTES = 92
NAME_MASK = 0xA7


def archive_path(folder, archive):
    return os.path.join(folder, "KZ5.dat.hq2x" if archive == "data" else "KZ5.dat.%s.hq2x" % archive)


def read_archive(path):
    """The archive's entries: name -> (offset, size, stored size)."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 8:
        raise ValueError("%s: shorter than its header" % path)
    version, count = struct.unpack_from("<ii", data, 0)
    if version != 2 or count < 0 or 8 + count * RECORD_BYTES > len(data):
        raise ValueError("%s: not an archive of version 2 with %d records" % (path, count))
    entries = {}
    for i in range(count):
        record = data[8 + i * RECORD_BYTES: 8 + (i + 1) * RECORD_BYTES]
        raw = record[:NAME_BYTES]
        if raw[0] >= 0x80:
            raw = bytes(b ^ NAME_MASK for b in raw)
        if 0 not in raw:
            raise ValueError("%s: record %d has no name end" % (path, i))
        name = raw[: raw.index(0)].decode("utf-8")
        offset, size, stored = struct.unpack_from("<iii", record, NAME_BYTES)
        if offset < 0 or stored < 0 or size < 0 or offset + stored > len(data):
            raise ValueError("%s: %s lies outside the archive" % (path, name))
        entries.setdefault(name, (offset, size, stored))
    return entries, data


def entry_bytes(archive, name):
    entries, data = archive
    offset, size, stored = entries[name]
    block = data[offset: offset + stored]
    return zlib.decompress(block) if stored != size else block


def read_manifest(path):
    lines = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            keys = dict(w.split("=", 1) for w in words[3:] if "=" in w)
            lines.append((number, words[0], words[1], words[2], keys))
    return lines


def main(argv):
    if len(argv) not in (3, 5) or (len(argv) == 5 and argv[3] != "--stamp"):
        sys.stderr.write(__doc__)
        return 2
    manifest, folder = argv[1], argv[2]
    archives = {}
    missing = []
    sounds = set()
    lines = read_manifest(manifest)
    for number, kind, name, file, keys in lines:
        if kind in ("music", "document"):
            if not os.path.isfile(os.path.join(folder, file)):
                missing.append("%s (%s): not in the program folder" % (file, name))
            continue
        if kind == "group":
            continue
        archive = keys.get("archive", "data")
        if archive not in archives:
            try:
                archives[archive] = read_archive(archive_path(folder, archive))
            except (OSError, ValueError) as e:
                archives[archive] = ({}, b"")
                missing.append(str(e))
        entries = archives[archive][0]
        wanted = [file] + ([file + ".ini.preload"] if kind == "texture" else [])
        for w in wanted:
            if w not in entries:
                missing.append("%s (%s): not in %s" % (w, name, os.path.basename(archive_path(folder, archive))))
        if kind == "sound":
            sounds.add(name)
    for number, kind, name, file, keys in lines:
        if kind == "group" and file + "1" not in sounds:
            missing.append("sound group %s: no sound %s1" % (name, file))
    archives.setdefault("levels", None)
    if archives["levels"] is None:
        try:
            read_archive(archive_path(folder, "levels"))
        except (OSError, ValueError) as e:
            missing.append(str(e))
    for m in missing:
        sys.stderr.write("check_content: missing %s\n" % m)
    if missing:
        return 1
    if len(argv) == 5:
        with open(argv[4], "w") as f:
            f.write("%d resources\n" % len(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
