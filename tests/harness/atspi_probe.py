"""A small accessibility client, as a screen reader sees the desktop through AT-SPI.

Run as its own process with DBUS_SESSION_BUS_ADDRESS set to the session bus under
test, so that libatspi finds that session's accessibility bus; each call prints one
JSON document on stdout.

  enable          switch accessibility on the way a screen reader does: set the
                  org.a11y.Status property IsEnabled of the session's org.a11y.Bus
  tree APP        the accessible tree of the application named APP
  press APP NAME  do the press action of the button named NAME in APP
  listen APP      print each object, window and focus event of APP as a line of
                  JSON until stdin closes; "ready" on a line of its own first
  buttons         the same for the mouse buttons' events the registry sends
"""

import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

A11Y_BUS = "org.a11y.Bus"
TIMEOUT = 30.0  # the machine may be loaded: slow answers are not failures


def wait_name(bus, name):
    """Waits until the name has an owner on the bus; returns the owner's pid."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        (owned,) = bus_call(bus, "NameHasOwner", ("s", name), "b")
        if owned:
            return bus_call(bus, "GetConnectionUnixProcessID", ("s", name), "u")[0]
        if time.monotonic() > deadline:
            raise SystemExit("no %s on the bus" % name)
        time.sleep(0.05)


def bus_call(bus, method, arg, reply):
    return bus.call_sync(
        "org.freedesktop.DBus",
        "/org/freedesktop/DBus",
        "org.freedesktop.DBus",
        method,
        GLib.Variant("(%s)" % arg[0], (arg[1],)),
        GLib.VariantType("(%s)" % reply),
        Gio.DBusCallFlags.NONE,
        -1,
        None,
    ).unpack()


def enable():
    """Sets IsEnabled, as a screen reader does at its start; answers what the bus
    says back and the pids of the processes behind the two names."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    launcher = wait_name(session, A11Y_BUS)

    def call(interface, method, args, reply):
        return session.call_sync(
            A11Y_BUS,
            "/org/a11y/bus",
            interface,
            method,
            args,
            GLib.VariantType(reply),
            Gio.DBusCallFlags.NO_AUTO_START,
            int(TIMEOUT * 1000),
            None,
        ).unpack()

    props = "org.freedesktop.DBus.Properties"
    status = "org.a11y.Status"
    call(props, "Set", GLib.Variant("(ssv)", (status, "IsEnabled", GLib.Variant("b", True))), "()")
    (enabled,) = call(props, "Get", GLib.Variant("(ss)", (status, "IsEnabled")), "(v)")
    (address,) = call("org.a11y.Bus", "GetAddress", None, "(s)")
    a11y = Gio.DBusConnection.new_for_address_sync(
        address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None,
        None,
    )
    # The registry starts on the first call for it; start it now, to know its pid.
    a11y.call_sync(
        "org.freedesktop.DBus",
        "/org/freedesktop/DBus",
        "org.freedesktop.DBus",
        "StartServiceByName",
        GLib.Variant("(su)", ("org.a11y.atspi.Registry", 0)),
        GLib.VariantType("(u)"),
        Gio.DBusCallFlags.NONE,
        int(TIMEOUT * 1000),
        None,
    )
    registry = wait_name(a11y, "org.a11y.atspi.Registry")
    return {"IsEnabled": enabled, "launcher": launcher, "registry": registry}


def find_app(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == name:
            return app
    return None


def role_of(node):
    """The role by its enum's nick ("push-button", "frame"). AT-SPI 2.56 renamed the push
    button (PUSH_BUTTON is now an alias of BUTTON, nick "button"): it keeps its old nick
    here, so that the tests read the same on both releases."""
    role = node.get_role()
    if int(role) == int(Atspi.Role.PUSH_BUTTON):
        return "push-button"
    return Atspi.Role(role).value_nick


def describe(node):
    info = {"role": role_of(node), "name": node.get_name(),
            "description": node.get_description(), "children": []}
    text = node.get_text_iface()
    if text is not None:
        # Through the Text interface by name: newer bindings hand back the accessible
        # itself, whose own get_text() takes no range.
        info["text"] = Atspi.Text.get_text(text, 0, Atspi.Text.get_character_count(text))
    action = node.get_action_iface()
    if action is not None:
        info["actions"] = [action.get_action_name(i) for i in range(action.get_n_actions())]
    info["states"] = sorted(
        Atspi.StateType(s).value_nick for s in node.get_state_set().get_states()
    )
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            info["children"].append(describe(child))
    return info


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def tree(app_name):
    app = find_app(app_name)
    return describe(app) if app is not None else None


def press(app_name, button):
    app = find_app(app_name)
    if app is None:
        return {"pressed": False, "why": "no application %r" % app_name}
    for node in walk(app):
        if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == button:
            action = node.get_action_iface()
            names = [action.get_action_name(i) for i in range(action.get_n_actions())]
            for i, name in enumerate(names):
                if name.lower() == "press":
                    try:
                        return {"pressed": bool(action.do_action(i)), "actions": names}
                    except GLib.Error as e:
                        # A press that ends the program may take the answer with it.
                        return {"pressed": None, "error": e.message, "actions": names}
            return {"pressed": False, "why": "no press action", "actions": names}
    return {"pressed": False, "why": "no button %r" % button}


def listen(app_name):
    app = find_app(app_name)
    if app is None:
        return {"listening": False, "why": "no application %r" % app_name}

    def on_event(event):
        source = event.source
        try:
            if source is None or source.get_application() != app:
                return
            seen = {"type": event.type, "role": role_of(source), "name": source.get_name()}
        except GLib.Error:
            return  # an object that went away meanwhile
        print(json.dumps(seen), flush=True)

    return listen_for(on_event, ("object:", "window:", "focus:"))


def buttons():
    def on_event(event):
        print(json.dumps({"type": event.type, "x": event.detail1, "y": event.detail2}),
              flush=True)

    return listen_for(on_event, ("mouse:button",))


def listen_for(on_event, kinds):
    """Prints what on_event makes of each event of `kinds` until stdin closes."""
    listener = Atspi.EventListener.new(on_event)
    for kind in kinds:
        listener.register(kind)

    def stdin_closed(*_):
        Atspi.event_quit()
        return False

    GLib.io_add_watch(
        GLib.IOChannel.unix_new(0), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, stdin_closed
    )
    print("ready", flush=True)
    Atspi.event_main()
    return {"listening": True}


def main(argv):
    Atspi.set_timeout(int(TIMEOUT * 1000), int(TIMEOUT * 1000))
    command, args = argv[1], argv[2:]
    if command == "enable":
        result = enable()
    else:
        Atspi.init()
        result = {"tree": tree, "press": press, "listen": listen, "buttons": buttons}[command](
            *args
        )
    print(json.dumps(result), flush=True)


if __name__ == "__main__":
    main(sys.argv)
