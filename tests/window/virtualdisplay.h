#pragma once

#include <QProcess>
#include <QString>

// A virtual X display of the test's own (Xvfb), for what needs a real one;
// it goes with the object.
class TVirtualDisplay {
public:
    TVirtualDisplay();
    ~TVirtualDisplay();
    TVirtualDisplay(const TVirtualDisplay&) = delete;
    TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;

    // ":N", or empty when there is none.
    const QString& Name() const { return FName; }

private:
    QProcess FServer;
    QString FName;
};
