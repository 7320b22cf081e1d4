"""A drag source of the tests' own: a small GTK window whose label, dragged with the
first button, offers one address as a dragged file, link or text would be offered.

    python3 drag_source.py file|link|text ADDRESS X Y

It opens at X, Y and prints "ready" once shown, "begin" when a drag starts and
"end asked" or "end unasked" when it ends, as a target asked for the data or none did.
"""

import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

TARGETS = {
    "file": ["text/uri-list"],
    "link": ["text/uri-list", "_NETSCAPE_URL", "text/plain"],
    "text": ["text/plain"],
}


def say(text):
    print(text, flush=True)


def main():
    kind, address, x, y = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    window = Gtk.Window(title=f"drag source {kind}")
    window.set_default_size(200, 120)
    window.move(x, y)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label=address))
    window.add(box)
    targets = [Gtk.TargetEntry.new(name, 0, number) for number, name in enumerate(TARGETS[kind])]
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, targets,
                        Gdk.DragAction.COPY | Gdk.DragAction.LINK | Gdk.DragAction.MOVE)
    taken = []

    def hand_over(_widget, _context, selection, number, _time):
        taken.append(TARGETS[kind][number])
        if TARGETS[kind][number] == "text/uri-list":
            selection.set_uris([address])
        elif TARGETS[kind][number] == "text/plain":
            selection.set_text(address, -1)
        else:
            selection.set(selection.get_target(), 8, f"{address}\n{address}".encode())

    def ended(_widget, _context):
        say("end " + ("asked" if taken else "unasked"))

    box.connect("drag-data-get", hand_over)
    box.connect("drag-begin", lambda *_: say("begin"))
    box.connect("drag-end", ended)
    window.connect("destroy", Gtk.main_quit)
    window.connect("map-event", lambda *_: GLib.idle_add(lambda: say("ready")))
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
