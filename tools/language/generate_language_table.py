#!/usr/bin/env python3
"""Builds the C++ text table from engine/language/texts.tsv.

Writes LanguageStringId.h (one STR_<KEY> constant per text id) and LanguageTexts.cpp (the key
of every id and language 0's English text of every id). The data file is checked first; any
fault stops the build with "file:line: message", so a broken row never reaches the game.
"""
import argparse
import re
import sys

TEXT_COUNT = 1228
KEY_PATTERN = re.compile(r'^[A-Z][A-Z0-9_]*$')
# Icon glyphs of the bitmap fonts (codes 1-16) and the colour-markup separator (30); every other
# character must exist in code page 1252, the only code page the fonts of this build carry.
ICON_CODES = set(range(1, 17)) | {0x1E}
MARKUP = re.compile(r'\x1e\{[0-9a-fA-F]{6}\}')
# The rows whose text is empty; all others must say something.
EMPTY_KEYS = re.compile(r'^(NULL|PLACEHOLDER[0-3]|DIK_NONE|NETPLACEHOLDER[0-9A-I]|RESERVED[0-9]+)$')
# Words that betray an unwritten text.
UNFINISHED = re.compile(r'TODO|FIXME|XXX|TBD|PLACEHOLDER')
# A key may equal its text only where the word is the text.
KEY_IS_TEXT = {'OK'}


class DataError(Exception):
    pass


def unescape(field):
    out = []
    i = 0
    while i < len(field):
        ch = field[i]
        if ch != '\\':
            out.append(ch)
            i += 1
        elif field.startswith('\\\\', i):
            out.append('\\')
            i += 2
        elif re.match(r'\\u[0-9a-fA-F]{4}', field[i:i + 6]):
            out.append(chr(int(field[i + 2:i + 6], 16)))
            i += 6
        else:
            raise DataError('unknown escape %r' % field[i:i + 6])
    return ''.join(out)


def check_characters(text):
    for ch in text:
        code = ord(ch)
        if code in ICON_CODES:
            continue
        if code < 0x20 or code == 0x7F:
            raise DataError('character U+%04X is not drawable' % code)
        try:
            ch.encode('cp1252')
        except UnicodeEncodeError:
            raise DataError('character U+%04X is outside code page 1252' % code)
    # Every colour separator must be followed by a complete "{rrggbb}": the text layout stops
    # the program on a malformed one.
    if text.count('\x1e') != len(MARKUP.findall(text)):
        raise DataError('colour markup must be U+001E followed by "{rrggbb}"')


def check_row(key, text):
    if not KEY_PATTERN.match(key):
        raise DataError('key %r is not an upper-case identifier' % key)
    if EMPTY_KEYS.match(key):
        if text != '':
            raise DataError('text of %s must be empty' % key)
        return
    if text == '':
        raise DataError('text of %s is empty' % key)
    check_characters(text)
    if text != text.strip(' ') and not key.startswith('DIK_'):
        raise DataError('text of %s has leading or trailing blanks' % key)
    if text == key and key not in KEY_IS_TEXT:
        raise DataError('text of %s repeats its key' % key)
    if UNFINISHED.search(text):
        raise DataError('text of %s is unfinished' % key)
    if key.endswith('DOTS') and not text.endswith('...'):
        raise DataError('text of %s must end in "..."' % key)


def read_table(path):
    rows = []
    keys = set()
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if line.startswith('#') or line == '':
                continue
            try:
                fields = line.split('\t')
                if len(fields) != 3:
                    raise DataError('expected 3 tab-separated columns, found %d' % len(fields))
                id_text, key, raw = fields
                if not id_text.isdigit() or int(id_text) != len(rows):
                    raise DataError('expected id %d, found %r' % (len(rows), id_text))
                if key in keys:
                    raise DataError('key %s occurs twice' % key)
                text = unescape(raw)
                check_row(key, text)
            except DataError as e:
                raise DataError('%s:%d: %s' % (path, number, e))
            keys.add(key)
            rows.append((key, text))
    if len(rows) != TEXT_COUNT:
        raise DataError('%s: %d rows, expected %d' % (path, len(rows), TEXT_COUNT))
    return rows


def cxx_literal(text):
    """A u"" literal holding exactly the UTF-16 units of text."""
    data = text.encode('utf-16-le')
    out = ['u"']
    for i in range(0, len(data), 2):
        code = data[i] | (data[i + 1] << 8)
        if code in (0x22, 0x5C):
            out.append('\\' + chr(code))
        elif 0x20 <= code < 0x7F:
            out.append(chr(code))
        else:
            out.append('\\u%04x' % code)
    out.append('"')
    return ''.join(out)


def write(path, content):
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write(content)


def generate(rows, header_path, source_path):
    banner = '// Generated from engine/language/texts.tsv by tools/language/generate_language_table.py.\n'
    header = [banner,
              '// The text ids: STR_<key> is the id of the text with that key.\n',
              '#pragma once\n\n#include <cstdint>\n\n',
              'enum LanguageStringId : int32_t {\n']
    for index, (key, _) in enumerate(rows):
        header.append('    STR_%s = %d,\n' % (key, index))
    header.append('};\n\n')
    header.append('constexpr int32_t LANGUAGE_STRING_COUNT = %d;\n\n' % len(rows))
    header.append('// The key of each text id, and the built-in English text of each id.\n')
    header.append('extern const char16_t* const LANGUAGE_KEYS[LANGUAGE_STRING_COUNT];\n')
    header.append('extern const char16_t* const LANGUAGE_ENGLISH_TEXTS[LANGUAGE_STRING_COUNT];\n')

    # Equal texts share one constant (all empty texts are the same string, for example).
    constants = {}
    source = [banner, '#include "engine/language/LanguageStringId.h"\n\nnamespace {\n']
    for _, text in rows:
        if text not in constants:
            constants[text] = 'TEXT%d' % len(constants)
            source.append('const char16_t %s[] = %s;\n' % (constants[text], cxx_literal(text)))
    source.append('} // namespace\n\nconst char16_t* const LANGUAGE_KEYS[LANGUAGE_STRING_COUNT] = {\n')
    for key, _ in rows:
        source.append('    %s,\n' % cxx_literal(key))
    source.append('};\n\nconst char16_t* const LANGUAGE_ENGLISH_TEXTS[LANGUAGE_STRING_COUNT] = {\n')
    for key, text in rows:
        source.append('    %s, // %s\n' % (constants[text], key))
    source.append('};\n')

    write(header_path, ''.join(header))
    write(source_path, ''.join(source))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('table', help='the texts.tsv data file')
    parser.add_argument('header', nargs='?', help='LanguageStringId.h to write')
    parser.add_argument('source', nargs='?', help='LanguageTexts.cpp to write')
    args = parser.parse_args()
    try:
        rows = read_table(args.table)
    except (DataError, UnicodeDecodeError) as e:
        print('error: %s' % e, file=sys.stderr)
        return 1
    if args.header and args.source:
        generate(rows, args.header, args.source)
    return 0


if __name__ == '__main__':
    sys.exit(main())
