// GNOME Shell 45 and later load extensions as modules: undergnome.sh makes
// the extension's extension.js of this file followed by session.js.
import Clutter from 'gi://Clutter';
import GLib from 'gi://GLib';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

export default class ZorvikTestExtension extends Extension {
    enable() {
        this._session = new TestSession(Main, Clutter, GLib);
        this._session.enable();
    }

    disable() {
        this._session?.disable();
        this._session = null;
    }
}
