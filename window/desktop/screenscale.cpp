/*
 * Settles how Qt will scale the game before the application object exists. RoundScaleToWholePixels
 * sets a rounding policy chosen by platform, then rewrites the scale variables in the process
 * environment through RoundedScaleFactors. A policy already named in the environment stops it
 * before either step.
 */
#include "window/desktop/screenscale.h"

#include <QGuiApplication>
#include <QList>

#include <algorithm>

#include "window/desktop/desktopplatform.h"

namespace zorvik {

namespace {

constexpr const char* PolicyVariable = "QT_SCALE_FACTOR_ROUNDING_POLICY";
constexpr const char* ScaleVariables[] = {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"};

} // namespace

QByteArray RoundedScaleFactors(const QByteArray& setting)
{
    QList<QByteArray> parts = setting.split(';');
    for (QByteArray& part : parts) {
        // A screen named before its factor: "eDP-1=1.5".
        const qsizetype factorAt = part.lastIndexOf('=') + 1;
        bool isNumber = false;
        const double factor = part.mid(factorAt).toDouble(&isNumber);
        // An empty part fails to parse too and stays, so the factors after it keep their places:
        // "1.5;;1.25" becomes "2;;1".
        if (!isNumber) continue;
        // Without a '=' factorAt is 0 and nothing is kept in front; for "eDP-1=1.5" it is 6, which
        // gives "eDP-1=2".
        part = part.left(factorAt) + QByteArray::number(std::max(1, qRound(factor)));
    }
    return parts.join(';');
}

Qt::HighDpiScaleFactorRoundingPolicy GameRoundingPolicy(const QByteArray& platform)
{
    return platform.startsWith("wayland") ? Qt::HighDpiScaleFactorRoundingPolicy::PassThrough
                                          : Qt::HighDpiScaleFactorRoundingPolicy::Round;
}

void RoundScaleToWholePixels(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsEmpty(PolicyVariable)) return;
    // Before the application object exists Qt names its default platform.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(GameRoundingPolicy(
        PlatformQtStarts(TDesktopSession::Current(argc, argv), QGuiApplication::platformName().toUtf8())));
    for (const char* variable : ScaleVariables) {
        if (!qEnvironmentVariableIsEmpty(variable)) qputenv(variable, RoundedScaleFactors(qgetenv(variable)));
    }
}

} // namespace zorvik
