// Asks the GNOME Shell of a test session (tests/desktop/undergnome.sh) what
// it sees, and drives its virtual pointer and keyboard. Run with gjs, on the
// session bus of that session:
//
//   gjs shellctl.js eval CODE        runs CODE in GNOME Shell, prints its
//                                    result as JSON
//   gjs shellctl.js ready            exits 0 once the shell has started up
//                                    and left its overview, 1 before
//   gjs shellctl.js windows          prints a JSON array of the managed
//                                    windows, bottom to top (see below)
//   gjs shellctl.js screenshot FILE  saves the whole screen as a PNG
//   gjs shellctl.js click X Y        moves the pointer to the screen point
//                                    (X, Y) and clicks the left button there
//   gjs shellctl.js move X Y         moves the pointer there, no button (a
//                                    hover)
//   gjs shellctl.js touch X Y        a tap of the virtual touchscreen at
//                                    (X, Y): one finger down and up
//   gjs shellctl.js activate TITLE   activates the window of that title as
//                                    the shell does on a click or from its
//                                    overview (Meta.Window.activate)
//   gjs shellctl.js has-name NAME    exits 0 when NAME has an owner on the
//                                    session bus, 1 when not
//   gjs shellctl.js portal-setting NAMESPACE KEY
//                                    prints what the desktop portal's
//                                    Settings say (ReadOne, or Read before
//                                    its version 2) as JSON
//   gjs shellctl.js key NAME...      presses and releases each key, named as
//                                    Clutter names its key symbols (Tab,
//                                    space, Return, a, ...)
//   gjs shellctl.js monitor          prints the monitor as JSON: connector,
//                                    mode, width, height (device pixels),
//                                    scale, preferredScale, supportedScales
//   gjs shellctl.js scale S          shows the monitor at scale S, one its
//                                    mode offers, until the shell ends;
//                                    prints the monitor as then
//
// Each window is {title, x, y, width, height (its frame rectangle: what a
// person sees as the window, without shadows), transientFor (the title of
// its parent, or null), focus (has_focus), canMaximize, canMinimize,
// canClose, minimized, hidden, mapped (on the stage, placed and drawn),
// maximized, modal (Mutter takes it as a modal
// dialog), x11 (an X client, through Xwayland), clientDecorated (the client
// draws its own title bar, whose buttons Mutter neither knows nor
// draws), wmClass, buffer ([x, y, width, height] of all the window's
// surface shows, shadows included)}.
//
// Exits 1 with a message on stderr when the shell does not answer or the
// code fails.
imports.gi.versions.Gio = '2.0';
const {Gio, GLib} = imports.gi;

function shellCall(objectPath, iface, method, params, type) {
    const reply = Gio.DBus.session.call_sync('org.gnome.Shell', objectPath, iface, method,
        params, type ? new GLib.VariantType(type) : null, Gio.DBusCallFlags.NONE, 120000, null);
    return reply.deepUnpack();
}

function evaluate(code) {
    const [ok, result] = shellCall('/org/gnome/Shell', 'org.gnome.Shell', 'Eval',
        new GLib.Variant('(s)', [code]), '(bs)');
    if (!ok)
        throw new Error(`GNOME Shell refused or failed the code: ${result || '(no unsafe mode)'}\n${code}`);
    return result;
}

const WindowsCode = `(() => {
    const Meta = imports.gi.Meta;
    const windows = global.display.sort_windows_by_stacking(global.display.list_all_windows());
    return windows.filter(w => !w.is_override_redirect()).map(w => {
        const r = w.get_frame_rect();
        const parent = w.get_transient_for();
        const actor = w.get_compositor_private();
        return {
            title: w.get_title(), x: r.x, y: r.y, width: r.width, height: r.height,
            transientFor: parent ? parent.get_title() : null,
            focus: w.has_focus(), canMaximize: w.can_maximize(), canMinimize: w.can_minimize(),
            canClose: w.can_close(), minimized: w.minimized, hidden: w.is_hidden(),
            mapped: actor ? actor.mapped : false,
            maximized: typeof w.get_maximized === 'function' ? w.get_maximized() !== 0 : w.is_maximized(),
            modal: w.get_window_type() === Meta.WindowType.MODAL_DIALOG,
            x11: w.get_client_type() === Meta.WindowClientType.X11,
            // Mutter draws title bars only for X clients that want one (48
            // no longer says so in a call of its own).
            clientDecorated: typeof w.is_client_decorated === 'function' ? w.is_client_decorated()
                : w.get_client_type() === Meta.WindowClientType.WAYLAND || !w.decorated,
            wmClass: w.get_wm_class(),
            // What an X client asked its frame to be (_GTK_THEME_VARIANT).
            themeVariant: typeof w.get_gtk_theme_variant === 'function' ? w.get_gtk_theme_variant() : null,
            // What the window's surface covers, shadows of a title bar the
            // client draws included.
            buffer: (b => [b.x, b.y, b.width, b.height])(w.get_buffer_rect()),
        };
    });
})()`;

// The virtual devices are the extension's; Clutter takes times in
// microseconds of the monotonic clock.
function clickCode(x, y) {
    return `(() => {
        const Clutter = imports.gi.Clutter;
        const now = () => imports.gi.GLib.get_monotonic_time();
        const pointer = globalThis.zorvikTest.pointer;
        pointer.notify_absolute_motion(now(), ${x}, ${y});
        pointer.notify_button(now(), Clutter.BUTTON_PRIMARY, Clutter.ButtonState.PRESSED);
        pointer.notify_button(now(), Clutter.BUTTON_PRIMARY, Clutter.ButtonState.RELEASED);
        return true;
    })()`;
}

function moveCode(x, y) {
    return `(() => {
        globalThis.zorvikTest.pointer.notify_absolute_motion(imports.gi.GLib.get_monotonic_time(), ${x}, ${y});
        return true;
    })()`;
}

// One finger, slot 0, down and up at once: what a tap is to a window.
function touchCode(x, y) {
    return `(() => {
        const now = () => imports.gi.GLib.get_monotonic_time();
        const touch = globalThis.zorvikTest.touchscreen;
        touch.notify_touch_down(now(), 0, ${x}, ${y});
        touch.notify_touch_up(now(), 0);
        return true;
    })()`;
}

function activateCode(title) {
    return `(() => {
        const w = global.display.list_all_windows().find(w => w.get_title() === ${JSON.stringify(title)});
        if (!w)
            throw new Error('no window ' + ${JSON.stringify(title)});
        w.activate(global.get_current_time());
        return true;
    })()`;
}

function hasName(name) {
    const [owned] = Gio.DBus.session.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus',
        'org.freedesktop.DBus', 'NameHasOwner', new GLib.Variant('(s)', [name]), new GLib.VariantType('(b)'),
        Gio.DBusCallFlags.NONE, 120000, null).deepUnpack();
    return owned;
}

// The portal's Settings, as a program reads them; a value that comes
// boxed twice in Read (version 1) unboxed as ReadOne gives it.
function portalSetting(namespace, key) {
    const call = (method, type) => Gio.DBus.session.call_sync('org.freedesktop.portal.Desktop',
        '/org/freedesktop/portal/desktop', 'org.freedesktop.portal.Settings', method,
        new GLib.Variant('(ss)', [namespace, key]), new GLib.VariantType(type), Gio.DBusCallFlags.NONE, 120000,
        null);
    let value;
    try {
        value = call('ReadOne', '(v)').get_child_value(0).get_variant();
    } catch (e) {
        if (!String(e.message).includes('UnknownMethod'))
            throw e;
        value = call('Read', '(v)').get_child_value(0).get_variant();
        while (value.get_type_string() === 'v')
            value = value.get_variant();
    }
    return value.deepUnpack();
}

function keyCode(names) {
    return `(() => {
        const Clutter = imports.gi.Clutter;
        const now = () => imports.gi.GLib.get_monotonic_time();
        const keyboard = globalThis.zorvikTest.keyboard;
        for (const name of ${JSON.stringify(names)}) {
            const keyval = Clutter['KEY_' + name];
            if (keyval === undefined)
                throw new Error('no key ' + name);
            keyboard.notify_keyval(now(), keyval, Clutter.KeyState.PRESSED);
            keyboard.notify_keyval(now(), keyval, Clutter.KeyState.RELEASED);
        }
        return true;
    })()`;
}

// Mutter's own view of its one monitor (org.gnome.Mutter.DisplayConfig):
// the connector, the current mode's id and size, the scale the monitor is
// shown at and the scales that mode offers.
function displayConfig(method, params, type) {
    const reply = Gio.DBus.session.call_sync('org.gnome.Mutter.DisplayConfig', '/org/gnome/Mutter/DisplayConfig',
        'org.gnome.Mutter.DisplayConfig', method, params, type ? new GLib.VariantType(type) : null,
        Gio.DBusCallFlags.NONE, 120000, null);
    return reply.deepUnpack();
}

function monitor() {
    const [serial, monitors, logicalMonitors] = displayConfig('GetCurrentState', null,
        '(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})');
    if (monitors.length !== 1)
        throw new Error(`${monitors.length} monitors, not one`);
    const [[connector], modes] = monitors[0];
    const current = modes.find(m => m[6]['is-current']?.deepUnpack()) ?? modes[0];
    const [id, width, height, , preferredScale, supportedScales] = current;
    const logical = logicalMonitors.find(l => l[5].some(m => m[0] === connector));
    return {serial, connector, mode: id, width, height, scale: logical ? logical[2] : null, preferredScale,
        supportedScales};
}

// Shows the monitor at that scale, one of those its mode offers (within
// 0.001, so that 1.333 and 1.667 name GNOME's thirds), for as long as the
// shell runs (Mutter's temporary configuration: no confirmation asked).
function setScale(wanted) {
    const m = monitor();
    const scale = m.supportedScales.find(s => Math.abs(s - wanted) < 0.001);
    if (scale === undefined) {
        throw new Error(`${m.width}x${m.height} offers no scale ${wanted}; it offers ${
            m.supportedScales.map(s => s.toFixed(6)).join(' ')}`);
    }
    const logicalMonitor = [0, 0, scale, 0, true, [[m.connector, m.mode, {}]]];
    displayConfig('ApplyMonitorsConfig', new GLib.Variant('(uua(iiduba(ssa{sv}))a{sv})',
        [m.serial, 1, [logicalMonitor], {}]), null);
    return monitor();
}

function main(args) {
    const [command, ...rest] = args;
    switch (command) {
    case 'eval':
        print(evaluate(rest.join(' ')));
        return 0;
    case 'ready':
        return evaluate('globalThis.zorvikTest?.ready() === true') === 'true'
            ? 0 : 1;
    case 'windows':
        print(evaluate(WindowsCode));
        return 0;
    case 'screenshot': {
        const file = Gio.File.new_for_path(rest[0]).get_path();
        const [ok] = shellCall('/org/gnome/Shell/Screenshot', 'org.gnome.Shell.Screenshot', 'Screenshot',
            new GLib.Variant('(bbs)', [false, false, file]), '(bs)');
        if (!ok)
            throw new Error(`no screenshot written to ${file}`);
        return 0;
    }
    case 'monitor':
        print(JSON.stringify(monitor()));
        return 0;
    case 'scale':
        if (rest.length !== 1 || !/^\d+(\.\d+)?$/.test(rest[0]))
            throw new Error('usage: scale S');
        print(JSON.stringify(setScale(Number(rest[0]))));
        return 0;
    case 'click':
        if (rest.length !== 2 || rest.some(v => !/^-?\d+(\.\d+)?$/.test(v)))
            throw new Error('usage: click X Y');
        evaluate(clickCode(Number(rest[0]), Number(rest[1])));
        return 0;
    case 'key':
        evaluate(keyCode(rest));
        return 0;
    case 'move':
    case 'touch':
        if (rest.length !== 2 || rest.some(v => !/^-?\d+(\.\d+)?$/.test(v)))
            throw new Error(`usage: ${command} X Y`);
        evaluate((command === 'move' ? moveCode : touchCode)(Number(rest[0]), Number(rest[1])));
        return 0;
    case 'activate':
        evaluate(activateCode(rest.join(' ')));
        return 0;
    case 'has-name':
        return hasName(rest[0]) ? 0 : 1;
    case 'portal-setting':
        if (rest.length !== 2)
            throw new Error('usage: portal-setting NAMESPACE KEY');
        print(JSON.stringify(portalSetting(rest[0], rest[1])));
        return 0;
    default:
        printerr('usage: gjs shellctl.js eval CODE | ready | windows | screenshot FILE | monitor | scale S | click X Y | ' +
            'move X Y | touch X Y | activate TITLE | key NAME... | has-name NAME | portal-setting NAMESPACE KEY');
        return 2;
    }
}

let status;
try {
    status = main(ARGV);
} catch (e) {
    printerr(`shellctl: ${e.message}`);
    status = 1;
}
imports.system.exit(status);
