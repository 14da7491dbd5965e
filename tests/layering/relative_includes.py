#!/usr/bin/env python3
"""Lists the includes that climb out of their target's folder ("../" leaving it) and fails if
there are any. A target sees other targets' headers only through its link list; a path that
climbs reaches them behind the build's back.

relative_includes.py ROOT --target DIR... --scan DIR...
    ROOT     the folder the other paths are relative to
    --target the folders of the targets
    --scan   the folders whose sources are checked
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]*)[">]')
SOURCES = ('.h', '.hpp', '.cpp', '.cc', '.c', '.inl')


def inside(path, folder):
    return os.path.commonpath([path, folder]) == folder


def offence(source, target, quote, included):
    """Why this include leaves its target, or None when it does not."""
    if '..' not in re.split(r'[\\/]', included):
        return None
    if target is None:
        return 'climbs from a file outside every target'
    if quote == '<':
        return 'climbs through the include path'
    resolved = os.path.normpath(os.path.join(os.path.dirname(source), included))
    if not os.path.isfile(resolved):
        return 'climbs through the include path'
    if not inside(resolved, target):
        return 'leaves ' + target
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('root')
    parser.add_argument('--target', nargs='+', default=[])
    parser.add_argument('--scan', nargs='+', required=True)
    args = parser.parse_args()
    os.chdir(args.root)
    targets = sorted({os.path.normpath(t) for t in args.target}, key=len, reverse=True)

    found = []
    for scan in args.scan:
        for folder, dirs, files in os.walk(os.path.normpath(scan)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                source = os.path.join(folder, name)
                target = next((t for t in targets if inside(source, t)), None)
                with open(source, encoding='utf-8', errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        why = offence(source, target, match.group(1), match.group(2))
                        if why:
                            found.append(f'{source}:{number}: {line.strip()}  ({why})')
    for line in found:
        print(line)
    if found:
        print(f'{len(found)} include(s) climb out of their target; include by the path under '
              'src/ and link the target that owns the header', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
