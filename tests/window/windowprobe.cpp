// Loaded into the real game by Qt itself: with QT_LOAD_TESTABILITY=1 every
// Qt application loads libqttestability and calls qt_testability_init while
// its application object is set up. Once the main window has been painted
// and every event then waiting has been handled (a platform theme's settings
// among them), the probe saves a picture of the window as the PNG file named
// by ZORVIK_PROBE_WINDOW and, first, a report beside it
// (the same name with ".txt"), one tab-separated line each:
//
//   scale    <device pixels per window pixel>
//   font     <the application's font, as QFont::toString() writes it>
//   palette  <the application's window colour> <its window-text colour>
//   control  <name> <x> <y> <width> <height> <face> <pixel size> <text>
//
// with a control line for every label, button and text field of the window
// (positions within the window). The picture is written beside its name and
// then renamed, so it appears complete or not at all.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class TWindowProbe : public QObject {
public:
    explicit TWindowProbe(QString shot)
        : FShot(std::move(shot))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!FWindow && event->type() == QEvent::Paint && watched->objectName() == QLatin1String("TZorvik")) {
            FWindow = qobject_cast<QWidget*>(watched);
            QTimer::singleShot(0, this, &TWindowProbe::TakeShot);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void TakeShot()
    {
        if (!FWindow) return;
        // Drawn as the window draws itself on the screen, one image pixel
        // per device pixel (Qt's offscreen screen would hand back its
        // picture of the window in window pixels).
        const QImage shot = FWindow->grab().toImage();
        const QString part = FShot + QStringLiteral(".part");
        if (!WriteReport(FShot + QStringLiteral(".txt")) || !shot.save(part, "PNG") || !QFile::rename(part, FShot)) {
            std::fprintf(stderr, "window probe: cannot write %s\n", qPrintable(FShot));
            return;
        }
        std::fprintf(stderr, "window probe: window on screen, saved to %s\n", qPrintable(FShot));
    }

    bool WriteReport(const QString& path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
        QTextStream out(&file);
        const QPalette palette = QApplication::palette();
        out << "scale\t" << FWindow->devicePixelRatioF() << '\n'
            << "font\t" << QApplication::font().toString() << '\n'
            << "palette\t" << palette.color(QPalette::Window).name() << '\t'
            << palette.color(QPalette::WindowText).name() << '\n';
        for (QWidget* control : FWindow->findChildren<QWidget*>()) {
            if (control->window() != FWindow) continue;
            if (!qobject_cast<QLabel*>(control) && !qobject_cast<QAbstractButton*>(control)
                && !qobject_cast<QLineEdit*>(control))
                continue;
            const QRect place(control->mapTo(FWindow, QPoint(0, 0)), control->size());
            const QFontInfo face(control->font());
            out << "control\t" << control->objectName() << '\t' << place.x() << '\t' << place.y() << '\t'
                << place.width() << '\t' << place.height() << '\t' << face.family() << '\t' << face.pixelSize() << '\t'
                << control->property("text").toString() << '\n';
        }
        return file.flush();
    }

    QString FShot;
    QPointer<QWidget> FWindow;
};

} // namespace

extern "C" Q_DECL_EXPORT void qt_testability_init()
{
    const QString shot = qEnvironmentVariable("ZORVIK_PROBE_WINDOW");
    if (shot.isEmpty()) return;
    QCoreApplication* app = QCoreApplication::instance();
    auto* probe = new TWindowProbe(shot);
    probe->setParent(app);
    app->installEventFilter(probe);
}
