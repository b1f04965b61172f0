#include <QTest>

#include <future>
#include <memory>

#include "fakecompositor.h"
#include "window/desktop/monitorquery.h"

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(TCompositorConduct)
Q_DECLARE_METATYPE(TFakeMonitor)

namespace {

// How long a row waits for the question to return at all, bounding a hang;
// the question's own bound is longer where the compositor answers or hangs
// up, so that only a question that waits on nothing reaches it.
constexpr auto ReturnBound = 30s;
constexpr int NeverReached = 120000; // milliseconds
// A silent compositor never answers, however long it is given.
constexpr int Short = 100;

QStringList Described(const std::vector<zorvik::TMonitorSize>& monitors)
{
    QStringList described;
    for (const zorvik::TMonitorSize& monitor : monitors)
        described << QStringLiteral("%1x%2 as %3x%4")
                         .arg(monitor.Mode.width())
                         .arg(monitor.Mode.height())
                         .arg(monitor.Logical.width())
                         .arg(monitor.Logical.height());
    return described;
}

} // namespace

// The game's question to the compositor, before Qt starts, how its monitors
// are scaled, put to compositors of the test's own: monitors at whole and
// fractional scales, one plugged in while the question runs, and
// compositors that never answer, hang up or take no more connections.
// Built with AddressSanitizer, a proxy the question leaves behind fails the
// run as a leak.
class TestMonitorQuery : public QObject {
    Q_OBJECT

private slots:
    void compositorAsked_data();
    void compositorAsked();
};

void TestMonitorQuery::compositorAsked_data()
{
    QTest::addColumn<TCompositorConduct>("conduct");
    QTest::addColumn<QList<TFakeMonitor>>("monitors");
    QTest::addColumn<TFakeMonitor>("pluggedIn"); // none where its mode is empty
    QTest::addColumn<int>("bound");              // milliseconds
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<bool>("fractional");

    using C = TCompositorConduct;
    const TFakeMonitor at125{{2560, 1600}, {2048, 1280}}, at2{{3840, 2160}, {1920, 1080}};
    const TFakeMonitor mutters150{{2560, 1600}, {1704, 1065}}, whole{{1920, 1080}, {1920, 1080}};
    const TFakeMonitor at150{{3840, 2160}, {2560, 1440}}, none;
    const QStringList nothing;
    QTest::newRow("one monitor at 1.25") << C::Answers << QList{at125} << none << NeverReached
                                         << QStringList{"2560x1600 as 2048x1280"} << true;
    QTest::newRow("whole scale") << C::Answers << QList{at2} << none << NeverReached
                                 << QStringList{"3840x2160 as 1920x1080"} << false;
    QTest::newRow("Mutter's inexact 1.502347")
        << C::Answers << QList{mutters150} << none << NeverReached << QStringList{"2560x1600 as 1704x1065"} << false;
    QTest::newRow("two monitors, the second at 1.5")
        << C::Answers << QList{whole, at150} << none << NeverReached
        << QStringList{"1920x1080 as 1920x1080", "3840x2160 as 2560x1440"} << true;
    QTest::newRow("a monitor plugged in mid-question")
        << C::Answers << QList{at125} << whole << NeverReached
        << QStringList{"2560x1600 as 2048x1280", "1920x1080 as 1920x1080"} << true;
    QTest::newRow("takes the connection, never answers")
        << C::Silent << QList{at125} << none << Short << nothing << false;
    QTest::newRow("hangs up at once") << C::HangsUp << QList{at125} << none << NeverReached << nothing << false;
    QTest::newRow("takes no more connections") << C::Full << QList{at125} << none << NeverReached << nothing << false;
}

void TestMonitorQuery::compositorAsked()
{
    QFETCH(TCompositorConduct, conduct);
    QFETCH(QList<TFakeMonitor>, monitors);
    QFETCH(TFakeMonitor, pluggedIn);
    QFETCH(int, bound);
    QFETCH(QStringList, seen);
    QFETCH(bool, fractional);

    auto compositor = std::make_unique<TFakeCompositor>(
        conduct, monitors, pluggedIn.Mode.isEmpty() ? std::nullopt : std::optional(pluggedIn));
    QVERIFY(compositor->IsServing());
    const QByteArray path = compositor->SocketPath();
    auto asked = std::async(
        std::launch::async, [path, bound] { return zorvik::AskMonitors(path, std::chrono::milliseconds(bound)); });
    const bool returned = asked.wait_for(ReturnBound) == std::future_status::ready;
    // A question still waiting ends when the compositor goes.
    if (!returned) compositor.reset();
    QVERIFY2(returned, "the question did not return");

    const std::vector<zorvik::TMonitorSize> answer = asked.get();
    QCOMPARE(Described(answer), seen);
    QCOMPARE(zorvik::SomeMonitorIsFractional(answer), fractional);
}

QTEST_APPLESS_MAIN(TestMonitorQuery)
#include "tst_monitorquery.moc"
