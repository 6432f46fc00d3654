#!/usr/bin/env python3
"""Fails when a folder of src/ includes a folder at its own layer or above.

The layer list comes from the design document (the fenced block under
"### Layers"), so that the check follows the design as it changes; a copy
below stands in when the document is not beside the checkout. Folders on one
line of the list (input, clipboard) share a layer and may not include each
other. A subfolder counts as the folder it lives in (platform/host is
platform). Prints each upward include as file:line and exits 1 when there is
one.
"""

import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SOURCE = os.path.join(ROOT, "src")
DESIGN = os.environ.get("FARSIGHT_DESIGN", os.path.join(ROOT, "..", "shared", "design.md"))

FALLBACK_LAYERS = """
platform
base
config
rfb
decode
render
display
input, clipboard
gui
shell
"""

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")


def layer_block(text):
    """The fenced block that follows the "### Layers" heading, or None."""
    heading = re.search(r"^###\s+Layers\s*$", text, re.MULTILINE)
    if heading is None:
        return None
    fence = re.search(r"^```[^\n]*\n(.*?)^```", text[heading.end():], re.MULTILINE | re.DOTALL)
    return fence.group(1) if fence else None


def parse_layers(block):
    """Maps each folder to its level, bottom is 0. Indented lines continue the
    description of the line above and name no folder."""
    levels = {}
    level = 0
    for line in block.splitlines():
        if not line.strip() or line[0].isspace():
            continue
        # The names are the words before the first run of two spaces (or the
        # whole line when it has no description).
        names = re.split(r"\s{2,}", line.strip(), maxsplit=1)[0]
        folders = [name.strip() for name in names.split(",") if name.strip()]
        if not folders or not all(re.fullmatch(r"[a-z_][a-z0-9_]*", name) for name in folders):
            continue
        for name in folders:
            levels[name] = level
        level += 1
    return levels


def load_layers():
    try:
        with open(DESIGN, encoding="utf-8") as handle:
            block = layer_block(handle.read())
        if block is not None:
            levels = parse_layers(block)
            if levels:
                return levels, DESIGN
        print(f"check-layers: no layer list in {DESIGN}; using the script's copy", file=sys.stderr)
    except OSError:
        pass
    return parse_layers(FALLBACK_LAYERS), "the script's copy"


def folder_of(path):
    """The top folder under src/ of a path, or None outside src/."""
    relative = os.path.relpath(path, SOURCE)
    if relative.startswith(".."):
        return None
    parts = relative.split(os.sep)
    return parts[0] if len(parts) > 1 else None


def included_folder(including_file, name, levels):
    """The folder an include names: relative to the including file when that
    file exists, else from the src/ root."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including_file), name))
    if os.path.exists(beside):
        return folder_of(beside)
    first = name.split("/", 1)[0]
    if "/" in name and first in levels:
        return first
    return None


def main():
    levels, origin = load_layers()
    violations = []
    unknown = set()
    for directory, folders, files in os.walk(SOURCE):
        folders.sort()
        for file_name in sorted(files):
            if not file_name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(directory, file_name)
            own = folder_of(path)
            if own is None:
                continue
            if own not in levels:
                unknown.add(own)
                continue
            with open(path, encoding="utf-8", errors="replace") as handle:
                for number, line in enumerate(handle, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = included_folder(path, match.group(1), levels)
                    if target is None or target == own:
                        continue
                    if target not in levels or levels[target] >= levels[own]:
                        relative = os.path.relpath(path, ROOT)
                        violations.append((relative, number, match.group(1), own, target))

    for folder in sorted(unknown):
        print(f"check-layers: src/{folder} is in no layer of the list", file=sys.stderr)

    for relative, number, header, own, target in violations:
        print(f"{relative}:{number}: {own} includes {header} ({target} is not below {own})")

    shown = os.path.relpath(origin, ROOT) if os.path.isabs(origin) else origin
    print(f"check-layers: layers from {shown}; {len(violations)} upward includes")
    return 1 if violations or unknown else 0


if __name__ == "__main__":
    sys.exit(main())
