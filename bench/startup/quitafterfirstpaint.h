#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>

// Ends a start-up program once the widget it watches has been painted: the
// quit is queued, so the paint completes and reaches the screen first. All
// the programs that measure.sh times stop the same way.
class TQuitAfterFirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) QTimer::singleShot(0, qApp, &QApplication::quit);
        return QObject::eventFilter(watched, event);
    }
};
