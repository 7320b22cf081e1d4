"""Prints the names of the entries of the menu open on the desktop, one a line, as the
accessibility bus (DBUS_SESSION_BUS_ADDRESS) tells them; nothing when no menu shows."""

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MENUS = (Atspi.Role.MENU, Atspi.Role.POPUP_MENU)
# A menu sits in a window of its own near the top of its application's tree; a web
# page's own tree is long and holds none.
PAGES = (Atspi.Role.DOCUMENT_WEB, Atspi.Role.DOCUMENT_FRAME, Atspi.Role.EMBEDDED)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def entries(node, found, depth=0):
    """Appends the names of the entries of every showing menu under `node`."""
    if depth > 4 or node.get_role() in PAGES:
        return
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is None:
            continue
        if child.get_role() in MENUS and showing(child):
            for item in range(child.get_child_count()):
                entry = child.get_child_at_index(item)
                if entry is not None and entry.get_role() != Atspi.Role.SEPARATOR:
                    found.append(entry.get_name())
        else:
            entries(child, found, depth + 1)


def main():
    Atspi.init()
    found = []
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None:
            entries(application, found)
    for name in found:
        print(name)


if __name__ == "__main__":
    main()
