// What the test extension does: loaded as a module of its own by
// extension.js on GNOME Shell 43 and 44, appended to extension.mjs on 45 and
// later. It is only ever copied into the private session that
// tests/desktop/undergnome.sh starts.
//
// - Unsafe mode: org.gnome.Shell.Eval and org.gnome.Shell.Screenshot answer
//   any caller on the (private) session bus.
// - A virtual pointer, keyboard and touchscreen, made at once, so that the seat offers
//   both to the clients from the start; tests drive them through Eval
//   (globalThis.zorvikTest, which Eval reaches on every version, where the
//   shell's own modules are out of its reach from 45 on).
// - The overview that GNOME Shell shows at start is left, so windows open on
//   the desktop as after a log-in and a first click; the pointer starts in
//   the middle of the screen, away from the top left corner, where a
//   shell with its hot corner on would open the overview again.
var TestSession = class TestSession {
    constructor(Main, Clutter, GLib) {
        this._main = Main;
        this._clutter = Clutter;
        this._glib = GLib;
        this._startupId = 0;
        this._started = false;
    }

    enable() {
        // Without banners: GNOME Shell says that it was put in unsafe mode,
        // and the banner would cover windows in the screenshots.
        this._main.messageTray.bannerBlocked = true;
        global.context.unsafe_mode = true;
        const seat = this._clutter.get_default_backend().get_default_seat();
        globalThis.zorvikTest = {
            pointer: seat.create_virtual_device(this._clutter.InputDeviceType.POINTER_DEVICE),
            keyboard: seat.create_virtual_device(this._clutter.InputDeviceType.KEYBOARD_DEVICE),
            touchscreen: seat.create_virtual_device(this._clutter.InputDeviceType.TOUCHSCREEN_DEVICE),
            // Started up, and the overview left. A shell busy with its start
            // can show the overview again after the first leave, or ignore a
            // leave asked for while it is still opening the overview: each
            // question asks once more.
            ready: () => {
                if (!this._started)
                    return false;
                if (this._main.overview.visible)
                    this._main.overview.hide();
                return !this._main.overview.visible;
            },
        };
        const layout = this._main.layoutManager;
        if (layout._startingUp)
            this._startupId = layout.connect('startup-complete', () => this._leaveOverview());
        else
            this._leaveOverview();
    }

    disable() {
        if (this._startupId)
            this._main.layoutManager.disconnect(this._startupId);
        this._startupId = 0;
        delete globalThis.zorvikTest;
        global.context.unsafe_mode = false;
        this._main.messageTray.bannerBlocked = false;
    }

    _leaveOverview() {
        const pointer = globalThis.zorvikTest.pointer;
        pointer.notify_absolute_motion(this._glib.get_monotonic_time(), global.stage.width / 2,
            global.stage.height / 2);
        this._main.overview.hide();
        this._started = true;
    }
};
