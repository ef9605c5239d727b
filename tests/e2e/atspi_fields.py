#!/usr/bin/python3
"""What a screen reader reads of the recipe fields and buttons showing in a window (pyatspi).

  atspi_fields.py text TITLE    prints "LABEL=TEXT" for each showing text field of the window
                                TITLE, in the order of the tree, line breaks as \\n
  atspi_fields.py bar TITLE     prints what the bar over a recipe whose file changed on disk
                                says, then its buttons, one a line; nothing when none shows
  atspi_fields.py status TITLE  prints what the status bar of the window TITLE says
"""
import sys
import time

import pyatspi


def window_titled(title):
    # The window may take a moment to reach the registry once it shows.
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            for window in app or []:
                if window is not None and window.name == title:
                    return window
        time.sleep(0.1)
    sys.exit(f"no window {title!r} in the accessibility tree")


def showing(node):
    for child in node:
        if child is None:
            continue
        if child.getState().contains(pyatspi.STATE_SHOWING):
            yield child
            yield from showing(child)


def label_of(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return relation.getTarget(0).name
    return node.name


def text(title):
    for node in showing(window_titled(title)):
        if node.getState().contains(pyatspi.STATE_EDITABLE):
            value = node.queryText().getText(0, -1)
            print(f"{label_of(node)}={value.replace(chr(13), '').replace(chr(10), chr(92) + 'n')}")


def bar(title):
    for node in showing(window_titled(title)):
        if node.name.startswith("The file was changed by another program"):
            print(node.name)
            for child in showing(node):
                if child.getRole() == pyatspi.ROLE_PUSH_BUTTON:
                    print(child.name)
            return


def status(title):
    for node in showing(window_titled(title)):
        if node.getRole() == pyatspi.ROLE_STATUS_BAR:
            print(node.name)
            return


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "text":
        text(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "bar":
        bar(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "status":
        status(sys.argv[2])
    else:
        sys.exit(__doc__)
