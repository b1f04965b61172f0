#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

// A session bus of the test's own (dbus-daemon), that starts no service of
// the machine's when asked for one; it goes with the object.
class TPrivateBus {
public:
    TPrivateBus();
    ~TPrivateBus();
    TPrivateBus(const TPrivateBus&) = delete;
    TPrivateBus& operator=(const TPrivateBus&) = delete;

    // The bus's address, or empty when no dbus-daemon came up.
    const QString& Address() const { return FAddress; }
    // A connection of its own to the bus, under `name` in this process.
    QDBusConnection Connect(const QString& name);

private:
    QTemporaryDir FDir;
    QProcess FDaemon;
    QString FAddress;
    QStringList FNames;
};

// The desktop portal's settings (org.freedesktop.portal.Settings) as a test
// has them, on a connection of the test's. How it answers: at once; never
// (the calls are held until Release); with an answer of the wrong shape; or
// as a portal from before ReadAll, which only knows Read.
class TFakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    enum class TAnswer { AtOnce, Held, Malformed, ReadOnly };

    // Owns the portal's name on `bus` with its settings there; false from
    // Registered() when the bus would not have it.
    TFakePortal(const QDBusConnection& bus, TAnswer answer);
    ~TFakePortal() override;

    bool Registered() const { return FRegistered; }
    // A setting as the portal has it from now on, told to every listener.
    void Change(const QString& group, const QString& key, const QVariant& value);
    // A setting as the portal has it, told to nobody.
    void Set(const QString& group, const QString& key, const QVariant& value);
    // Answers the held calls, with the settings as they are now.
    void Release();
    // The calls of ReadAll and Read that have come in so far.
    int Calls() const { return FCalls; }

public slots:
    void ReadAll(const QStringList& groups, const QDBusMessage& call);
    void Read(const QString& group, const QString& key, const QDBusMessage& call);

private:
    // Counts the call and answers it, or holds it where the portal is silent.
    void Respond(const QDBusMessage& call);
    QDBusMessage Answer(const QDBusMessage& call) const;

    QDBusConnection FBus;
    TAnswer FAnswer;
    bool FRegistered = false;
    int FCalls = 0;
    QMap<QString, QVariantMap> FSettings;
    QList<QDBusMessage> FHeld;
};
