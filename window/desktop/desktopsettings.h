#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class QDBusConnection;

namespace zorvik {

// What the desktop says about title bars and its style, as GNOME's own
// programs follow it: the desktop portal's settings
// (org.freedesktop.portal.Settings), read without waiting and followed
// live. Until the portal answers, or where there is none, a GNOME session's
// defaults hold, so the first painted board never waits for it.
struct TDesktopLook {
    // org.freedesktop.appearance color-scheme: 1, "prefer-dark".
    bool Dark = false;
    // org.gnome.desktop.wm.preferences button-layout: the buttons left of
    // the colon go left, the others right ("appmenu:close").
    QString ButtonLayout = QStringLiteral("appmenu:close");
    // org.gnome.desktop.wm.preferences action-double-click-titlebar,
    // action-middle-click-titlebar and action-right-click-titlebar.
    QString DoubleClick = QStringLiteral("toggle-maximize");
    QString MiddleClick = QStringLiteral("none");
    QString RightClick = QStringLiteral("menu");
    // org.gnome.desktop.wm.preferences titlebar-font, a Pango description
    // ("Adwaita Sans Bold 11"); empty until the desktop names one.
    QString TitleFont;
    // org.gnome.desktop.interface font-name, the font of GNOME's programs,
    // whose family the title takes where the title-bar font's is missing
    // ("Cantarell 11"); empty until the desktop names one.
    QString InterfaceFont;
    // The major version of the GNOME Shell the desktop runs
    // (org.gnome.Shell ShellVersion: 48 for "48.7"), whose programs'
    // windows the game's frame looks like; 0 until the shell says.
    int ShellMajor = 0;

    friend bool operator==(const TDesktopLook&, const TDesktopLook&) = default;
};

// Takes one setting, as the portal reports it (namespace, key, value), into
// the look; anything unknown or of the wrong type leaves it as it was. The
// value may come in variants of its own (QDBusVariant), as the portal's old
// Read gives it. A colour scheme other than 1 (dark) is light, as the portal
// has any number it does not know read; a title bar action GNOME does not
// know leaves the action as it was.
void TakeSetting(TDesktopLook& look, const QString& group, const QString& key, const QVariant& value);

// The look of the desktop this process runs on, shared by all its windows.
class TDesktopSettings : public QObject {
    Q_OBJECT
public:
    static TDesktopSettings& Instance();
    // A look of its own, apart from the application's: for tests.
    explicit TDesktopSettings(QObject* parent = nullptr);

    const TDesktopLook& Look() const { return m_look; }

    // Asks the portal, once; its answer and every later change come with
    // Changed. Needs the application object.
    void Start();
    // The same on another bus than the session's; the first Start or
    // StartOn is the one that counts.
    void StartOn(const QDBusConnection& bus);

    // One setting as the portal tells it: namespace, key, value.
    struct TSetting {
        QString Group;
        QString Key;
        QVariant Value;
    };

signals:
    void Changed();

private:
    // Settings that came in one answer or signal: one Changed for them all,
    // and none when they leave the look as it was.
    void Take(const QList<TSetting>& settings);

    TDesktopLook m_look;
    bool m_started = false;
};

} // namespace zorvik
