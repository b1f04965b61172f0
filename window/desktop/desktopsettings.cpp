#include "window/desktop/desktopsettings.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QPair>

#include <functional>
#include <utility>

namespace zorvik {

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString SettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString Appearance = QStringLiteral("org.freedesktop.appearance");
const QString WindowManager = QStringLiteral("org.gnome.desktop.wm.preferences");
const QString Interface = QStringLiteral("org.gnome.desktop.interface");
// GNOME Shell's own interface, whose version tells which GNOME's windows
// to look like.
const QString ShellGroup = QStringLiteral("org.gnome.Shell");

// Every setting the look is made of, by namespace: what a portal without
// ReadAll is asked for one by one.
const QList<QPair<QString, QStringList>> SettingsRead = {
    {Appearance, {QStringLiteral("color-scheme")}},
    {WindowManager,
        {QStringLiteral("button-layout"), QStringLiteral("action-double-click-titlebar"),
            QStringLiteral("action-middle-click-titlebar"), QStringLiteral("action-right-click-titlebar"),
            QStringLiteral("titlebar-font")}},
    {Interface, {QStringLiteral("font-name")}},
};

// What GNOME's window manager lets a click on a title bar do
// (org.gnome.desktop.wm.preferences, enum GDesktopTitlebarAction).
const QStringList TitleBarActions = {QStringLiteral("toggle-shade"), QStringLiteral("toggle-maximize"),
    QStringLiteral("toggle-maximize-horizontally"), QStringLiteral("toggle-maximize-vertically"),
    QStringLiteral("minimize"), QStringLiteral("none"), QStringLiteral("lower"), QStringLiteral("menu")};

// The value inside any variants around it: the portal's old Read wraps the
// value in a variant of its own on top of the one D-Bus gives every value.
QVariant Unwrapped(QVariant value)
{
    for (int depth = 0; depth < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

bool TakeString(QString& field, const QVariant& value, const QStringList& allowed = {})
{
    if (value.metaType() != QMetaType::fromType<QString>()) return false;
    const QString text = value.toString();
    if (!allowed.isEmpty() && !allowed.contains(text)) return false;
    field = text;
    return true;
}

} // namespace

void TakeSetting(TDesktopLook& look, const QString& group, const QString& key, const QVariant& wrapped)
{
    const QVariant value = Unwrapped(wrapped);
    if (group == Appearance) {
        // 0 is no preference, 1 dark, 2 light; the portal's documentation
        // has any other number read as no preference.
        if (key == QLatin1String("color-scheme") && value.metaType() == QMetaType::fromType<uint>())
            look.Dark = value.toUInt() == 1;
    } else if (group == WindowManager) {
        if (key == QLatin1String("button-layout"))
            TakeString(look.ButtonLayout, value);
        else if (key == QLatin1String("action-double-click-titlebar"))
            TakeString(look.DoubleClick, value, TitleBarActions);
        else if (key == QLatin1String("action-middle-click-titlebar"))
            TakeString(look.MiddleClick, value, TitleBarActions);
        else if (key == QLatin1String("action-right-click-titlebar"))
            TakeString(look.RightClick, value, TitleBarActions);
        else if (key == QLatin1String("titlebar-font") && !value.toString().isEmpty())
            TakeString(look.TitleFont, value);
    } else if (group == ShellGroup) {
        if (key == QLatin1String("ShellVersion") && value.metaType() == QMetaType::fromType<QString>()) {
            bool number = false;
            const int major = value.toString().section('.', 0, 0).toInt(&number);
            if (number && major > 0) look.ShellMajor = major;
        }
    } else if (group == Interface) {
        if (key == QLatin1String("font-name") && !value.toString().isEmpty()) TakeString(look.InterfaceFont, value);
    }
}

// The portal's side: its answers and its change signal, delivered by Qt's
// D-Bus thread as events to this object. A call that never comes back only
// leaves the look as it is; nothing here waits for one.
class TPortalReader : public QObject {
    Q_OBJECT
public:
    using TSettings = QList<TDesktopSettings::TSetting>;

    TPortalReader(const QDBusConnection& bus, std::function<void(const TSettings&)> take, QObject* parent)
        : QObject(parent)
        , FBus(bus)
        , FTake(std::move(take))
    {
    }

    void Start()
    {
        if (!FBus.isConnected()) return;
        // Listening first: a change made while ReadAll is under way comes
        // after its answer, as the portal sends both in that order. Any
        // sender, so that subscribing needs no question to the bus who owns
        // the portal's name.
        FBus.connect(QString(), PortalPath, SettingsInterface, QStringLiteral("SettingChanged"), this,
            SLOT(SettingChanged(QDBusMessage)));
        QStringList groups;
        for (const auto& [group, keys] : SettingsRead) groups += group;
        Ask(PortalCall(QStringLiteral("ReadAll"), {groups}), [this](const QDBusMessage& answer) { AllRead(answer); });
        // Where no GNOME Shell runs, the bus says so at once.
        QDBusMessage version = QDBusMessage::createMethodCall(ShellGroup, QStringLiteral("/org/gnome/Shell"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        version.setArguments({ShellGroup, QStringLiteral("ShellVersion")});
        Ask(version, [this](const QDBusMessage& answer) {
            if (answer.type() == QDBusMessage::ReplyMessage && answer.signature() == QLatin1String("v"))
                FTake({{ShellGroup, QStringLiteral("ShellVersion"), answer.arguments().value(0)}});
        });
    }

private slots:
    void SettingChanged(const QDBusMessage& signal)
    {
        const QVariantList args = signal.arguments();
        if (signal.signature() == QLatin1String("ssv")) FTake({{args[0].toString(), args[1].toString(), args[2]}});
    }

private:
    static QDBusMessage PortalCall(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, SettingsInterface, method);
        call.setArguments(arguments);
        return call;
    }

    template <typename Answered> void Ask(const QDBusMessage& call, Answered answered)
    {
        auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, answered] {
            watcher->deleteLater();
            answered(watcher->reply());
        });
    }

    void AllRead(const QDBusMessage& answer)
    {
        if (answer.type() == QDBusMessage::ErrorMessage) {
            // A portal from before ReadAll (or one that lacks it) still
            // answers Read for one key at a time.
            const QString error = answer.errorName();
            if (error == QDBusError::errorString(QDBusError::UnknownMethod)
                || error == QDBusError::errorString(QDBusError::UnknownInterface))
                ReadOneByOne();
            return;
        }
        if (answer.signature() != QLatin1String("a{sa{sv}}")) return;
        const QDBusArgument all = qvariant_cast<QDBusArgument>(answer.arguments().value(0));
        TSettings settings;
        all.beginMap();
        while (!all.atEnd()) {
            QString group;
            QVariantMap values;
            all.beginMapEntry();
            all >> group >> values;
            all.endMapEntry();
            for (auto value = values.cbegin(); value != values.cend(); ++value)
                settings += {group, value.key(), value.value()};
        }
        all.endMap();
        FTake(settings);
    }

    void ReadOneByOne()
    {
        for (const auto& [group, keys] : SettingsRead)
            for (const QString& key : keys)
                Ask(PortalCall(QStringLiteral("Read"), {group, key}), [this, group, key](const QDBusMessage& answer) {
                    if (answer.type() == QDBusMessage::ReplyMessage && answer.signature() == QLatin1String("v"))
                        FTake({{group, key, answer.arguments().value(0)}});
                });
    }

    QDBusConnection FBus;
    std::function<void(const TSettings&)> FTake;
};

TDesktopSettings& TDesktopSettings::Instance()
{
    static TDesktopSettings settings;
    return settings;
}

TDesktopSettings::TDesktopSettings(QObject* parent)
    : QObject(parent)
{
}

void TDesktopSettings::Start()
{
    if (m_started) return;
    // Qt's platforms for a desktop connect to the session bus anyway (for
    // accessibility); the connection is shared, so this adds no second one.
    StartOn(QDBusConnection::sessionBus());
}

void TDesktopSettings::StartOn(const QDBusConnection& bus)
{
    if (m_started) return;
    m_started = true;
    auto* reader = new TPortalReader(
        bus, [this](const QList<TSetting>& settings) { Take(settings); }, this);
    // The shared settings outlive the application object, and Qt's D-Bus
    // with it: their hold on the bus goes with the application.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QObject::destroyed, reader, [reader] { delete reader; });
    reader->Start();
}

void TDesktopSettings::Take(const QList<TSetting>& settings)
{
    TDesktopLook look = m_look;
    for (const TSetting& setting : settings) TakeSetting(look, setting.Group, setting.Key, setting.Value);
    if (look == m_look) return;
    m_look = look;
    emit Changed();
}

} // namespace zorvik

#include "desktopsettings.moc"
