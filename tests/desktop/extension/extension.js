// GNOME Shell 43 and 44: the legacy entry point (see session.js).
const Main = imports.ui.main;
const {Clutter, GLib} = imports.gi;
const Me = imports.misc.extensionUtils.getCurrentExtension();

function init() {
    return new Me.imports.session.TestSession(Main, Clutter, GLib);
}
