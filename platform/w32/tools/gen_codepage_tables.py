#!/usr/bin/env python3
"""Writes the single-byte code-page tables of w32 from the C library's iconv.

Usage: gen_codepage_tables.py > platform/w32/src/codepage_tables.h

Each table holds the Unicode characters of the bytes 0x80..0xFF; a byte the
code page leaves unassigned (iconv refuses it) is written as 0. The tests
compare the built-in tables with iconv again, byte for byte.
"""
import subprocess
import sys

# (C++ name, Windows code page, iconv name, description)
PAGES = [
    ("kCp1251High", 1251, "CP1251", "Windows Cyrillic"),
    ("kCp866High", 866, "IBM866", "DOS Cyrillic"),
    ("kCp437High", 437, "IBM437", "DOS United States"),
    ("kIso8859_1High", 28591, "ISO-8859-1", "ISO 8859-1, Latin 1"),
    ("kIso8859_2High", 28592, "ISO-8859-2", "ISO 8859-2, Latin 2"),
    ("kIso8859_5High", 28595, "ISO-8859-5", "ISO 8859-5, Cyrillic"),
    ("kKoi8rHigh", 20866, "KOI8-R", "KOI8-R, Russian Cyrillic"),
]


def decode(iconv_name, byte):
    r = subprocess.run(["iconv", "-f", iconv_name, "-t", "UTF-16LE"], input=bytes([byte]),
                       capture_output=True)
    if r.returncode != 0 or len(r.stdout) != 2:
        return 0
    return int.from_bytes(r.stdout, "little")


def main():
    out = sys.stdout
    out.write("// Single-byte code pages beyond 1250, 1252 and 852: the Unicode characters\n")
    out.write("// of the bytes 0x80..0xFF (0 = unassigned). Written by\n")
    out.write("// platform/w32/tools/gen_codepage_tables.py from the C library's iconv.\n")
    out.write("#pragma once\n\n#include <array>\n\nnamespace w32::tables {\n")
    for name, cp, iconv_name, what in PAGES:
        values = [decode(iconv_name, b) for b in range(0x80, 0x100)]
        out.write(f"\n// Code page {cp}, {what}.\n")
        out.write(f"inline constexpr std::array<char16_t, 128> {name} = {{\n")
        for row in range(16):
            cells = ", ".join(f"0x{v:04X}" for v in values[row * 8:row * 8 + 8])
            out.write(f"    {cells},  // {0x80 + row * 8:02X}\n")
        out.write("};\n")
    out.write("\n}  // namespace w32::tables\n")


if __name__ == "__main__":
    main()
