#!/usr/bin/env python3
"""Fails when a source includes a layer above its own.

The layers, lowest first:
    platform <- engine/core <- engine/language, engine/input, engine/net, engine/media <- engine/runtime <- game
engine/media may read engine/input (the pointer) and engine/language; engine/net may also use
engine/media (its traffic graph) and engine/language (its messages); none of them is read by a layer
it reads. Only platform/ includes the system libraries' headers (windowing, GL, audio, HTTP, fonts,
sockets); the content tools may use Cairo and FreeType for drawing, and the flood lab's forger the
sockets it forges datagrams with.

usage: check_layers.py SOURCE_ROOT      check the tree, print every upward include, exit 1 if any
       check_layers.py --self-test      show that an upward include in a small tree is caught
"""
import os
import re
import sys
import tempfile

# folder prefix -> include prefixes it may use (quoted includes of the project's own headers)
ALLOWED = [
    ('platform/', ['platform/']),
    ('engine/core/', ['platform/', 'engine/core/']),
    ('engine/language/', ['platform/', 'engine/core/', 'engine/language/']),
    ('engine/input/', ['platform/', 'engine/core/', 'engine/input/']),
    ('engine/net/', ['platform/', 'engine/core/', 'engine/input/', 'engine/language/', 'engine/media/', 'engine/net/']),
    ('engine/media/', ['platform/', 'engine/core/', 'engine/input/', 'engine/language/', 'engine/media/']),
    ('engine/runtime/', ['platform/', 'engine/']),
    ('game/', ['platform/', 'engine/', 'game/']),
    # The level tool reads and writes level files with the game's own level classes.
    ('tools/level/', ['platform/', 'engine/', 'game/', 'tools/']),
    ('tools/', ['platform/', 'engine/', 'tools/']),
]

# System headers that belong to the platform layer alone (the content tools draw with Cairo and
# rasterise glyphs with FreeType themselves).
PLATFORM_ONLY = re.compile(r'^(SDL|epoxy/|GL/|AL/|curl/|ft2build\.h|freetype/|fontconfig/|vorbis/|ogg/|'
                           r'sys/socket\.h|netinet/|arpa/|netdb\.h|jpeglib\.h)')
TOOL_LIBRARIES = re.compile(r'^(ft2build\.h|freetype/|fontconfig/|vorbis/|ogg/)')
# The flood lab's forger, a rig of its own that the lab compiles on the machine it measures (never
# part of the build), writes raw IP datagrams with the system's socket headers.
RIGS = ('tools/ci/floodlab/',)

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = ('.h', '.hpp', '.cpp', '.cc', '.c')


def rules_for(rel):
    for prefix, allowed in ALLOWED:
        if rel.startswith(prefix):
            return prefix, allowed
    return None, None


def check(root):
    problems = []
    for top in ('platform', 'engine', 'game', 'tools'):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root).replace(os.sep, '/')
                layer, allowed = rules_for(rel)
                if layer is None:
                    continue
                with open(path, encoding='utf-8', errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        kind, target = m.groups()
                        if kind == '"':
                            own = target.startswith(('platform/', 'engine/', 'game/', 'tools/'))
                            if own and not any(target.startswith(a) for a in allowed):
                                problems.append('%s:%d: %s includes "%s", a layer above it' % (rel, number, layer.rstrip('/'), target))
                        elif layer != 'platform/' and PLATFORM_ONLY.match(target):
                            if layer == 'tools/' and (TOOL_LIBRARIES.match(target) or rel.startswith(RIGS)):
                                continue
                            problems.append('%s:%d: <%s> belongs to the platform layer' % (rel, number, target))
    return problems


def self_test():
    with tempfile.TemporaryDirectory() as root:
        def write(rel, text):
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), 'w') as f:
                f.write(text)
        write('engine/media/Sprite.h', '#pragma once\n')
        write('engine/core/Fine.cpp', '#include "engine/core/Other.h"\n#include "platform/Clock.h"\n')
        write('game/shell/Fine.cpp', '#include "engine/media/Sprite.h"\n')
        if check(root):
            print('self-test: a clean tree was reported:', check(root))
            return 1
        write('engine/core/Upward.cpp', '#include "engine/media/Sprite.h"\n')
        write('engine/input/Window.cpp', '#include <SDL2/SDL.h>\n')
        found = check(root)
        if len(found) != 2 or 'engine/core/Upward.cpp:1' not in found[0] and 'engine/core/Upward.cpp:1' not in found[1]:
            print('self-test: expected the upward include and the SDL include, got:', found)
            return 1
        print('self-test: the check reports', len(found), 'problems in the planted tree:')
        for p in found:
            print('  ' + p)
        return 0


def main(argv):
    if len(argv) == 2 and argv[1] == '--self-test':
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    problems = check(argv[1])
    for p in problems:
        print(p)
    if problems:
        print('%d include(s) break the layers' % len(problems))
        return 1
    print('layers: every include points down')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
