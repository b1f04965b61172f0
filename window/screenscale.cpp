/*
 * Picks Qt's rounding policy by platform and rewrites the scale factors in the environment to
 * whole numbers. It has to run before the application object is constructed, since Qt takes up
 * both there.
 */
#include "window/screenscale.h"

#include <QGuiApplication>
#include <QList>

#include <algorithm>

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
        // Without a '=' factorAt is 0 and the whole part is read; a part that is no number, or
        // empty, stays as it is.
        bool isNumber = false;
        const double factor = part.mid(factorAt).toDouble(&isNumber);
        if (!isNumber) continue;
        // "eDP-1=1.5" becomes "eDP-1=2"; 0.3 rounds to 0 and is raised to 1.
        part = part.left(factorAt) + QByteArray::number(std::max(1, qRound(factor)));
    }
    return parts.join(';');
}

Qt::HighDpiScaleFactorRoundingPolicy GameRoundingPolicy(const QByteArray& platform, const QByteArray& sessionType)
{
    const bool wayland = platform.isEmpty() ? sessionType == "wayland" : platform.startsWith("wayland");
    return wayland ? Qt::HighDpiScaleFactorRoundingPolicy::PassThrough : Qt::HighDpiScaleFactorRoundingPolicy::Round;
}

void RoundScaleToWholePixels()
{
    // A policy already set in the environment leaves the factors untouched too.
    if (!qEnvironmentVariableIsEmpty(PolicyVariable)) return;
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        GameRoundingPolicy(qgetenv("QT_QPA_PLATFORM"), qgetenv("XDG_SESSION_TYPE")));
    for (const char* variable : ScaleVariables) {
        if (!qEnvironmentVariableIsEmpty(variable)) qputenv(variable, RoundedScaleFactors(qgetenv(variable)));
    }
}

} // namespace zorvik
