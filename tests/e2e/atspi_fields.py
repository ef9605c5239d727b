#!/usr/bin/python3
"""What a screen reader reads of the recipe fields and buttons showing in a window (pyatspi).

  atspi_fields.py text TITLE    prints "LABEL=TEXT" for each showing text field of the window
                                TITLE, in the order of the tree, line breaks as \\n
  atspi_fields.py marks TITLE   prints "LABEL=TEXT" for each showing text field as text for
                                "text" does, each run of text with attributes written
                                "[RUN|ATTRIBUTES]"
  atspi_fields.py bar TITLE     prints what the bar over a recipe whose file changed on disk
                                says, then its buttons, one a line; nothing when none shows
  atspi_fields.py rows TITLE LIST N
                                prints the first N rows of the list named LIST in the window
                                TITLE (fewer if it has fewer), one a line, cells joined by " | "
  atspi_fields.py row TITLE LIST R
                                prints row R (from 0) of that list the same way
  atspi_fields.py status TITLE  prints what the status bar of the window TITLE says
  atspi_fields.py loaded TITLE LIST R TEXT
                                waits until a window TITLE shows, row R of its list LIST reads
                                TEXT and no progress bar shows in it; prints "ready" once it
                                looks, then the time it saw that, in milliseconds since the
                                epoch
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


def marks(title):
    for node in showing(window_titled(title)):
        if node.getState().contains(pyatspi.STATE_EDITABLE):
            text = node.queryText()
            out, offset = "", 0
            while offset < text.characterCount:
                attributes, _, end = text.getAttributes(offset)
                end = max(end, offset + 1)
                run = text.getText(offset, end).replace(chr(13), '').replace(chr(10), chr(92) + 'n')
                out += f"[{run}|{attributes}]" if attributes else run
                offset = end
            print(f"{label_of(node)}={out}")


def bar(title):
    for node in showing(window_titled(title)):
        if node.name.startswith("The file was changed by another program"):
            print(node.name)
            for child in showing(node):
                if child.getRole() == pyatspi.ROLE_PUSH_BUTTON:
                    print(child.name)
            return


def showing_lists(node):
    """The showing lists within node; their rows are not walked (a list may hold a million)."""
    for child in showing_children(node):
        if "Table" in pyatspi.listInterfaces(child):
            yield child
        else:
            yield from showing_lists(child)


def showing_children(node):
    for child in node:
        if child is not None and child.getState().contains(pyatspi.STATE_SHOWING):
            yield child


def rows(title, name, first, count):
    for node in showing_lists(window_titled(title)):
        if node.name == name:
            table = node.queryTable()
            for row in range(first, min(first + count, table.nRows)):
                cells = (table.getAccessibleAt(row, column) for column in range(table.nColumns))
                print(" | ".join(cell.name if cell else "" for cell in cells))
            return
    sys.exit(f"no list {name!r} showing in {title!r}")


def showing_outside_lists(node):
    """The showing nodes within node, lists included but not their rows."""
    for child in showing_children(node):
        yield child
        if "Table" not in pyatspi.listInterfaces(child):
            yield from showing_outside_lists(child)


def row_text(node, row):
    table = node.queryTable()
    if row >= table.nRows:
        return None
    cells = (table.getAccessibleAt(row, column) for column in range(table.nColumns))
    return " | ".join(cell.name if cell else "" for cell in cells)


def showing_windows(title):
    for app in pyatspi.Registry.getDesktop(0):
        for window in app or []:
            if (window is not None and window.name == title and
                    window.getState().contains(pyatspi.STATE_SHOWING)):
                yield window


def loaded(title, name, row, expected):
    print("ready", flush=True)
    deadline = time.monotonic() + 300
    while time.monotonic() < deadline:
        try:
            for window in showing_windows(title):
                nodes = list(showing_outside_lists(window))
                busy = any(n.getRole() == pyatspi.ROLE_PROGRESS_BAR for n in nodes)
                lists = [n for n in nodes if n.name == name and
                         "Table" in pyatspi.listInterfaces(n)]
                if not busy and lists and row_text(lists[0], row) == expected:
                    print(time.time_ns() // 1000000)
                    return
        except Exception:
            pass  # the window is being made, or went meanwhile
        time.sleep(0.02)
    sys.exit(f"row {row} of {name!r} in {title!r} never read {expected!r} with nothing loading")


def status(title):
    for node in showing(window_titled(title)):
        if node.getRole() == pyatspi.ROLE_STATUS_BAR:
            print(node.name)
            return


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "text":
        text(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "marks":
        marks(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "bar":
        bar(sys.argv[2])
    elif len(sys.argv) == 5 and sys.argv[1] == "rows":
        rows(sys.argv[2], sys.argv[3], 0, int(sys.argv[4]))
    elif len(sys.argv) == 5 and sys.argv[1] == "row":
        rows(sys.argv[2], sys.argv[3], int(sys.argv[4]), 1)
    elif len(sys.argv) == 6 and sys.argv[1] == "loaded":
        loaded(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5])
    elif len(sys.argv) == 3 and sys.argv[1] == "status":
        status(sys.argv[2])
    else:
        sys.exit(__doc__)
