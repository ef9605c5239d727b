#!/usr/bin/python3
"""What a screen reader reads of the program's windows, through AT-SPI (pyatspi).

  atspi_walk.py check TITLE   the window TITLE says it is a window (a frame or a dialog), and
                              every showing control of it that takes the focus has an
                              accessible name or a label tied to it and says what kind of
                              control it is, and every showing button a name; prints each
                              fault, and ends with status 1 if there is one
  atspi_walk.py names TITLE ROLE
                              prints the name of each showing control of the window TITLE
                              that takes the focus and has the role ROLE ("link",
                              "push button"), one a line, in the tree's order
  atspi_walk.py focused ROLE NAME
                              waits until the control that has the keyboard focus is the one
                              of role ROLE named NAME; prints the one that has it instead, and
                              ends with status 1, if that does not come
  atspi_walk.py focus         prints the role and name of the control with the focus
  atspi_walk.py text ROLE NAME
                              prints the text of the showing control of role ROLE named NAME
  atspi_walk.py press TITLE NAME
                              presses the button NAME of the window TITLE, as a screen
                              reader's user would
  atspi_walk.py menu KEY...   presses the keys (xdotool's names) and prints the items of the
                              pop-up menu they bring up, one a line, in order: "-" for a
                              separator, the items of a submenu after it, indented by two
                              blanks, " (checked)" after a chosen item and " (dimmed)" after
                              one that cannot be chosen; ends with status 1 if an item has no
                              name, or if no menu comes up; the menu is left open
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


def windows():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for window in app:
            if window is not None:
                yield window


def window_titled(title):
    # The window may take a moment to reach the registry once it shows.
    for _ in range(100):
        for window in windows():
            if window.name == title:
                return window
        time.sleep(0.1)
    seen = ", ".join(repr(w.name) for w in windows())
    sys.exit(f"no window {title!r} in the accessibility tree (there are: {seen})")


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def labelled(node):
    return any(r.getRelationType() == pyatspi.RELATION_LABELLED_BY
               for r in node.getRelationSet())


def path_of(node):
    parts = []
    while node is not None and node.getRole() not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG,
                                                      pyatspi.ROLE_APPLICATION):
        parts.append(node.getRoleName())
        node = node.parent
    return " < ".join(parts)


# What a window is to a screen reader. A top-level window that says it is a filler (or a panel)
# is not announced as a window at all.
WINDOW_ROLES = (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG)

# Roles that tell a screen reader's user nothing of what a control is or does: a control that
# takes the focus and says one of these is read as nothing.
VAGUE_ROLES = (pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL, pyatspi.ROLE_UNKNOWN,
               pyatspi.ROLE_INVALID, pyatspi.ROLE_REDUNDANT_OBJECT)


def check(title):
    window = window_titled(title)
    faults = []
    if window.getRole() not in WINDOW_ROLES:
        faults.append(f"the window is a {window.getRoleName()}, not a frame or a dialog")
    for node in descendants(window):
        states = node.getState()
        # A button that the mouse alone presses (a field's clear button) is still found and
        # pressed by a screen reader's user, who must hear what it does.
        if (states.contains(pyatspi.STATE_SHOWING) and node.getRole() == pyatspi.ROLE_PUSH_BUTTON
                and not states.contains(pyatspi.STATE_FOCUSABLE) and not node.name):
            faults.append(f"a {path_of(node)} has no name")
        if not (states.contains(pyatspi.STATE_SHOWING) and
                states.contains(pyatspi.STATE_FOCUSABLE)):
            continue
        # (a list's cell is named by what it holds, and may hold nothing: a recipe without a
        # date)
        if not (node.name or labelled(node) or node.getRole() in CELL_ROLES):
            faults.append(f"a {path_of(node)} has neither a name nor a label")
        if node.getRole() in VAGUE_ROLES:
            faults.append(f"a {path_of(node)} takes the focus but does not say what it is")
    for fault in faults:
        print(f"{title}: {fault}")
    return 1 if faults else 0


def names(title, role):
    window = window_titled(title)
    for node in descendants(window):
        states = node.getState()
        if (states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_FOCUSABLE)
                and node.getRoleName() == role):
            print(node.name)
    return 0


def program_windows():
    # The program's own windows: every application's on the test's private bus is the program's.
    return list(windows())


CELL_ROLES = (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM)


def has_focus(node, states):
    if not (states.contains(pyatspi.STATE_FOCUSED) and states.contains(pyatspi.STATE_SHOWING)):
        return False
    if node.getRole() in CELL_ROLES:
        # A list's current cell says it has the focus whether or not its list has it.
        parent = node.parent
        while parent is not None and parent.getRole() in CELL_ROLES:
            parent = parent.parent
        return parent is not None and parent.getState().contains(pyatspi.STATE_FOCUSED)
    return states.contains(pyatspi.STATE_FOCUSABLE)


def focused_node():
    # The innermost control that takes the focus and says it has it: a recipe window's frame
    # says so too while one of its fields has it, and so does the inner part of a text field
    # (its viewport, which does not take the focus itself).
    found = None
    for window in program_windows():
        for node in descendants(window):
            if has_focus(node, node.getState()):
                found = node
    return found


def describe(node):
    return "nothing" if node is None else f"{node.getRoleName()}|{node.name}"


def focused(role, name):
    node = None
    for _ in range(50):
        node = focused_node()
        if node is not None and node.getRoleName() == role and node.name == name:
            return 0
        time.sleep(0.1)
    print(f"the focus is on {describe(node)}, not on {role}|{name}")
    return 1


def text(role, name):
    for window in program_windows():
        for node in descendants(window):
            if (node.getRoleName() == role and node.name == name and
                    node.getState().contains(pyatspi.STATE_SHOWING)):
                t = node.queryText()
                print(t.getText(0, t.characterCount))
                return 0
    sys.exit(f"no showing {role} named {name!r}")


def press(title, name):
    window = window_titled(title)
    for node in descendants(window):
        if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == name:
            node.queryAction().doAction(0)
            return 0
    sys.exit(f"no button {name!r} in the window {title!r}")


def menu_lines(menu, indent=""):
    lines, faults = [], []
    for item in menu:
        if item is None:
            continue
        if item.getRole() == pyatspi.ROLE_SEPARATOR:
            lines.append(indent + "-")
            continue
        states = item.getState()
        line = indent + item.name
        if states.contains(pyatspi.STATE_CHECKED):
            line += " (checked)"
        if not states.contains(pyatspi.STATE_ENABLED):
            line += " (dimmed)"
        lines.append(line)
        if not item.name:
            faults.append(f"item {len(lines)} of the menu ({item.getRoleName()}) has no name")
        for submenu in item:
            if submenu is not None and submenu.getRole() in (pyatspi.ROLE_POPUP_MENU,
                                                             pyatspi.ROLE_MENU):
                more, wrong = menu_lines(submenu, indent + "  ")
                lines += more
                faults += wrong
    return lines, faults


# A pop-up menu is a window of its own that the application does not list among its windows
# (Qt leaves pop-ups out of them): a screen reader learns of it as it shows, from the event
# that says so, and reads its items then. So does this.
def menu(keys):
    shown = []

    def showing(event):
        source = event.source
        if (not shown and event.detail1 and source is not None and
                source.getRole() == pyatspi.ROLE_POPUP_MENU):
            shown.append(menu_lines(source))
            pyatspi.Registry.stop()

    def press(escape_first):
        if shown:
            return False
        if escape_first:
            # A menu that came up before the program heard of the listener went unannounced.
            subprocess.run(["xdotool", "key", "Escape"], check=True)
        subprocess.run(["xdotool", "key", "--", *keys], check=True)
        return False

    pyatspi.Registry.registerEventListener(showing, "object:state-changed:showing")
    # The program learns of a new listener through the accessibility bus, a moment after it
    # registers: keys pressed before then bring up a menu that no event tells of, so an
    # unannounced menu is closed and asked for again, a few times.
    tries = 5
    GLib.idle_add(press, False)
    for i in range(1, tries):
        GLib.timeout_add(3000 * i, press, True)
    GLib.timeout_add(3000 * tries, lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()
    if not shown:
        sys.exit(f"no pop-up menu came up on {' '.join(keys)}")
    lines, faults = shown[0]
    for line in lines:
        print(line)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    if sys.argv[1] == "check":
        sys.exit(check(sys.argv[2]))
    if sys.argv[1] == "names":
        sys.exit(names(sys.argv[2], sys.argv[3]))
    if sys.argv[1] == "focus":
        print(describe(focused_node()))
        sys.exit(0)
    if sys.argv[1] == "focused":
        sys.exit(focused(sys.argv[2], sys.argv[3]))
    if sys.argv[1] == "text":
        sys.exit(text(sys.argv[2], sys.argv[3]))
    if sys.argv[1] == "press":
        sys.exit(press(sys.argv[2], sys.argv[3]))
    if sys.argv[1] == "menu":
        sys.exit(menu(sys.argv[2:]))
    sys.exit(__doc__)
