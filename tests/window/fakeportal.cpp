/*
 * Gives a test a D-Bus session bus and a settings portal to put on it. TPrivateBus writes a
 * configuration into its temporary folder, starts the daemon with it and takes from the daemon's
 * output the address that Connect needs. TFakePortal exports its slots on a connection: ReadAll
 * and Read both go to Respond, which holds the call or sends what Answer builds from the settings
 * at that moment.
 */
#include "fakeportal.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusVariant>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
// Goes into the signal, and has to equal the class's "D-Bus Interface" info, under which the slots
// are exported.
const QString SettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// A session bus that anyone may use and that knows no services to start.
const char* const BusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
)";

} // namespace

TPrivateBus::TPrivateBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty() || !FDir.isValid()) return;
    QFile config(FDir.filePath(QStringLiteral("bus.conf")));
    const QByteArray text = QString::fromLatin1(BusConfig).arg(FDir.filePath(QStringLiteral("bus"))).toUtf8();
    if (!config.open(QIODevice::WriteOnly) || config.write(text) != text.size()) return;
    // Closing writes out what QFile has buffered, so that the daemon finds the whole file.
    config.close();
    // With --nofork the daemon stays the process started here, the one the destructor terminates.
    FDaemon.start(daemon,
        {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
            QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    QByteArray said;
    // A deadline for a daemon that never comes up, not a speed target.
    const bool up = QTest::qWaitFor(
        [&] {
            // The address can come in pieces, so the output is gathered until its newline.
            said += FDaemon.readAllStandardOutput();
            return said.contains('\n') || FDaemon.state() == QProcess::NotRunning;
        },
        120000);
    if (up && said.contains('\n')) FAddress = QString::fromLatin1(said.left(said.indexOf('\n')));
}

TPrivateBus::~TPrivateBus()
{
    for (const QString& name : FNames) QDBusConnection::disconnectFromBus(name);
    FDaemon.terminate();
    FDaemon.waitForFinished();
}

QDBusConnection TPrivateBus::Connect(const QString& name)
{
    // Qt keeps a connection by its name: one of this bus's own.
    FNames += name + u'@' + FAddress;
    return QDBusConnection::connectToBus(FAddress, FNames.last());
}

TFakePortal::TFakePortal(const QDBusConnection& bus, TAnswer answer)
    : FBus(bus)
    , FAnswer(answer)
{
    // The object comes before the name: a client that waits for the name then finds the settings
    // already there.
    FRegistered =
        FBus.registerObject(PortalPath, this, QDBusConnection::ExportAllSlots) && FBus.registerService(PortalService);
}

TFakePortal::~TFakePortal()
{
    FBus.unregisterObject(PortalPath);
    FBus.unregisterService(PortalService);
}

void TFakePortal::Set(const QString& group, const QString& key, const QVariant& value)
{
    FSettings[group][key] = value;
}

void TFakePortal::Change(const QString& group, const QString& key, const QVariant& value)
{
    // Stored before the signal goes out, so that a listener who reads back at once gets the new
    // value.
    Set(group, key, value);
    QDBusMessage signal = QDBusMessage::createSignal(PortalPath, SettingsInterface, QStringLiteral("SettingChanged"));
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    FBus.send(signal);
}

void TFakePortal::Release()
{
    // The list is emptied first, so no call is answered twice; calls that come later are held
    // again, as FAnswer stays Held.
    const QList<QDBusMessage> held = std::exchange(FHeld, {});
    for (const QDBusMessage& call : held) FBus.send(Answer(call));
}

// QtDBus matches the call by the parameter types, the message itself not counted; Answer takes the
// arguments from the message.
void TFakePortal::ReadAll(const QStringList&, const QDBusMessage& call)
{
    Respond(call);
}

void TFakePortal::Read(const QString&, const QString&, const QDBusMessage& call)
{
    Respond(call);
}

void TFakePortal::Respond(const QDBusMessage& call)
{
    ++FCalls;
    // Without this QtDBus would send an empty reply of its own when the slot returns.
    call.setDelayedReply(true);
    if (FAnswer == TAnswer::Held)
        FHeld += call;
    else
        FBus.send(Answer(call));
}

QDBusMessage TFakePortal::Answer(const QDBusMessage& call) const
{
    const QVariantList arguments = call.arguments();
    if (FAnswer == TAnswer::Malformed) return call.createReply(QVariantList{QStringLiteral("dark"), 1u});
    if (call.member() == QLatin1String("Read")) {
        // An unknown group gives an empty map below, so it ends in the same NotFound as an unknown
        // key.
        const QString group = arguments.value(0).toString(), key = arguments.value(1).toString();
        if (!FSettings.value(group).contains(key))
            return call.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), key);
        // The portal's Read wraps the value in a variant of its own.
        return call.createReply(
            QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(FSettings[group][key])))));
    }
    // Read has been answered above, so here a ReadOnly portal refuses ReadAll.
    if (FAnswer == TAnswer::ReadOnly) return call.createErrorReply(QDBusError::UnknownMethod, call.member());
    const QStringList groups = arguments.value(0).toStringList();
    QDBusArgument all;
    // The types are given up front, so that with no group matched the reply is still a map, of
    // type a{sa{sv}}, with no entries.
    all.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QVariantMap>());
    for (auto group = FSettings.cbegin(); group != FSettings.cend(); ++group) {
        if (!groups.contains(group.key())) continue;
        all.beginMapEntry();
        all << group.key() << group.value();
        all.endMapEntry();
    }
    all.endMap();
    return call.createReply(QVariant::fromValue(all));
}
