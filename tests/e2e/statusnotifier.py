"""A minimal StatusNotifierWatcher with a registered host, and a one-shot bus
client, for the end-to-end tests of the note's bus item.

Run with a Python that has PyGObject (python3-gi):
  statusnotifier.py watcher          owns org.kde.StatusNotifierWatcher on the
                                     session bus, registers itself as a host,
                                     prints "ready" and serves until killed
  statusnotifier.py watcher --like-appindicator
                                     the same, taking items the way GNOME's
                                     AppIndicator extension does (see
                                     _AppIndicatorReads); an item it drops is
                                     never listed, and "dropped ITEM: why" is
                                     printed
  statusnotifier.py call SPEC        one method call; SPEC is JSON
                                     {"dest", "path", "interface", "method",
                                     "signature", "args", "timeout"}, an
                                     argument {"variant": [signature, value]}
                                     standing for a v; prints the
                                     reply as JSON (bytes as base64), or
                                     {"error": text}

The tests import the helpers below (they need no PyGObject themselves)."""

import base64
import json
import os
import subprocess
import sys

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPERTIES = "org.freedesktop.DBus.Properties"

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>
"""


def gi_python():
    """A Python interpreter that can import PyGObject, or None."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        if candidate and os.access(candidate, os.X_OK):
            done = subprocess.run([candidate, "-c", "import gi; gi.require_version('Gio', '2.0')"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if done.returncode == 0:
                return candidate
    return None


def call(python, address, dest, path, interface, method, signature=None, args=(), timeout=10):
    """One method call on the bus at address; the reply's values as a list, or
    {"error": text}. A call that does not return within timeout seconds is an
    error too."""
    request = dict(dest=dest, path=path, interface=interface, method=method, signature=signature, args=list(args),
                timeout=timeout)
    env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
    done = subprocess.run([python, os.path.abspath(__file__), "call", json.dumps(request)], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout + 20)
    if done.returncode != 0:
        raise RuntimeError("the bus client failed: %s" % done.stderr.decode(errors="replace"))
    return json.loads(done.stdout)


def get_property(python, address, dest, path, interface, name):
    reply = call(python, address, dest, path, PROPERTIES, "Get", "(ss)", [interface, name])
    if isinstance(reply, dict):
        raise AssertionError("reading %s.%s failed: %s" % (interface, name, reply["error"]))
    return reply[0]


def item_address(entry):
    """(bus name, object path) of an entry of RegisteredStatusNotifierItems:
    a bus name alone, or a bus name followed by the item's path."""
    if "/" in entry:
        name, path = entry.split("/", 1)
        return name, "/" + path
    return entry, "/StatusNotifierItem"


def pixmap_bytes(value):
    return base64.b64decode(value["bytes"])


# --- run as a program ------------------------------------------------------


def _jsonable(value):
    if isinstance(value, (bytes, bytearray)):
        return {"bytes": base64.b64encode(bytes(value)).decode()}
    if isinstance(value, (list, tuple)):
        return [_jsonable(v) for v in value]
    if isinstance(value, dict):
        return {str(k): _jsonable(v) for k, v in value.items()}
    return value


def _unpack(variant):
    """Like Variant.unpack, with byte arrays kept as bytes."""
    from gi.repository import GLib
    kind = variant.get_type_string()
    if kind == "ay":
        return bytes(variant.get_data_as_bytes().get_data())
    if kind == "v":
        return _unpack(variant.get_variant())
    if kind.startswith("a{"):
        return {_unpack(variant.get_child_value(i).get_child_value(0)): _unpack(variant.get_child_value(i).get_child_value(1))
                for i in range(variant.n_children())}
    if kind.startswith("a") or kind.startswith("("):
        return [_unpack(variant.get_child_value(i)) for i in range(variant.n_children())]
    return variant.unpack()


def _call_main(request):
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    # {"variant": [signature, value]} stands for a value of type v.
    args = tuple(GLib.Variant(*a["variant"]) if isinstance(a, dict) and "variant" in a else a for a in request["args"])
    params = GLib.Variant(request["signature"], args) if request.get("signature") else None
    try:
        reply = bus.call_sync(request["dest"], request["path"], request["interface"], request["method"], params, None,
                              Gio.DBusCallFlags.NO_AUTO_START, int(request["timeout"] * 1000), None)
    except GLib.Error as e:
        print(json.dumps({"error": e.message}))
        return
    print(json.dumps(_jsonable(_unpack(reply))))


class _AppIndicatorReads:
    """The reads GNOME's AppIndicator extension makes of an item that has just
    registered, in the order that drops an item every time where the real
    extension drops it now and then.

    It reads every property of the item at once (Id and Menu must answer, Menu
    not "/NO_DBUSMENU"). An item registered by a well-known bus name is also
    watched by that name; the watch's first answer clears the cached Id and
    Menu, which are then read again and compared with the cleared values, a
    comparison that fails. The extension's watch answers before or after its
    first reads by chance; here it always answers after them."""

    def __init__(self, bus):
        self.bus = bus

    def _call(self, dest, path, interface, method, params, reply_type):
        from gi.repository import Gio, GLib
        return self.bus.call_sync(dest, path, interface, method, params, GLib.VariantType(reply_type),
                                  Gio.DBusCallFlags.NO_AUTO_START, 5000, None).unpack()

    def check(self, service, sender):
        """None when the item is taken, else why it is dropped."""
        from gi.repository import GLib
        watched = None
        if service.startswith("/"):
            name, path = sender, service
        else:
            name = self._call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "GetNameOwner", GLib.Variant("(s)", (service,)), "(s)")[0]
            path, watched = "/StatusNotifierItem", service
        try:
            cache = self._call(name, path, PROPERTIES, "GetAll", GLib.Variant("(s)", (ITEM,)), "(a{sv})")[0]
        except GLib.Error as e:
            return "reading its properties failed: %s" % e.message
        if not cache.get("Id") or cache.get("Menu") in (None, "", "/NO_DBUSMENU"):
            return "Id or Menu missing: %r" % ({k: cache.get(k) for k in ("Id", "Menu")},)
        if watched:
            for key in ("Id", "Menu"):
                cache[key] = None
            for key in ("Id", "Menu"):
                if cache[key] is None:
                    return "Argument two may not be null (re-reading %s after the watch of %s answered)" % (
                        key, watched)
        return None


def _watcher_main(like_appindicator=False):
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
    items, hosts = [], []

    def emit(name, params=None):
        bus.emit_signal(None, WATCHER_PATH, WATCHER, name, params)

    def on_call(connection, sender, path, interface, method, params, invocation):
        service = params.unpack()[0]
        invocation.return_value(None)
        if method == "RegisterStatusNotifierItem":
            # A path names an object of the caller; anything else a bus name.
            name = sender + service if service.startswith("/") else service
            if like_appindicator:
                why = _AppIndicatorReads(bus).check(service, sender)
                if why:
                    print("dropped %s: %s" % (name, why), flush=True)
                    return
            if name not in items:
                items.append(name)
                emit("StatusNotifierItemRegistered", GLib.Variant("(s)", (name,)))
        else:
            hosts.append(service)
            emit("StatusNotifierHostRegistered")

    def on_get(connection, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", items)
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", bool(hosts))
        return GLib.Variant("i", 0)

    def on_name_owner_changed(connection, sender, path, interface, signal, params):
        name, old, new = params.unpack()
        if not new:
            for item in [i for i in items if i == name or i.startswith(name + "/")]:
                items.remove(item)
                emit("StatusNotifierItemUnregistered", GLib.Variant("(s)", (item,)))

    bus.register_object(WATCHER_PATH, node.interfaces[0], on_call, on_get, None)
    bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                         "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE, on_name_owner_changed)

    def on_acquired(connection, name):
        # The host registers itself, as a panel's tray does.
        host = "org.kde.StatusNotifierHost-%d" % os.getpid()
        Gio.bus_own_name_on_connection(connection, host, Gio.BusNameOwnerFlags.NONE, None, None)
        hosts.append(host)
        emit("StatusNotifierHostRegistered")
        print("ready", flush=True)

    Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.NONE, on_acquired, lambda *a: loop.quit())
    loop.run()


if __name__ == "__main__":
    if sys.argv[1:2] == ["watcher"]:
        _watcher_main(like_appindicator="--like-appindicator" in sys.argv[2:])
    elif sys.argv[1:2] == ["call"]:
        _call_main(json.loads(sys.argv[2]))
    else:
        sys.exit(__doc__)
