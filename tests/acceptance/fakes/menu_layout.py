#!/usr/bin/env python3
"""Prints the dbusmenu layout that `gdbus call ... GetLayout` wrote to stdin
as one line per item, "ID|LABEL|FLAGS", in menu order (submenu rows follow
their submenu). Flags: sep, off (disabled), check, on, sub, icon."""
import re
import sys

text = sys.stdin.read()
label_re = re.compile(r"'label': <(?:'((?:[^'\\]|\\.)*)'|\"((?:[^\"\\]|\\.)*)\")>")
for m in re.finditer(r"\((\d+), \{([^{}]*)\}", text):
    ident, props = m.group(1), m.group(2)
    if ident == "0":
        continue
    lab = label_re.search(props)
    label = ""
    if lab:
        label = lab.group(1) if lab.group(1) is not None else lab.group(2)
        label = re.sub(r"\\(.)", r"\1", label)
    flags = []
    checks = [("sep", "'type': <'separator'>"), ("off", "'enabled': <false>"),
              ("check", "'toggle-type': <'checkmark'>"), ("on", "'toggle-state': <1>"),
              ("sub", "'children-display': <'submenu'>"), ("icon", "'icon-data'")]
    for flag, needle in checks:
        if needle in props:
            flags.append(flag)
    print(f"{ident}|{label}|{','.join(flags)}")
