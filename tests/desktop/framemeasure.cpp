// A window's frame in a screenshot, measured as the GNOME frame test does
// (framefigures.h), for a look by hand and for the figures of a GNOME
// program's own windows:
//
//   framemeasure SHOT.png X Y W H [#DESKTOP]
//
// X Y W H are the window's frame in device pixels (the shell's frame
// rectangle times the scale); the desktop's flat colour is read at the
// shot's bottom left corner unless given. Prints the figures in one line,
// and with ZORVIK_FRAME_DUMP=1 the corners' pixels too.
#include <QColor>
#include <QImage>
#include <QString>

#include <cstdio>

#include "framefigures.h"

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: framemeasure SHOT.png X Y W H [#DESKTOP]\n");
        return 2;
    }
    const QImage shot = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (shot.isNull()) {
        std::fprintf(stderr, "framemeasure: cannot read %s\n", argv[1]);
        return 1;
    }
    const QRect frame(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
    const QRgb desktop = argc > 6 ? QColor(QString::fromLatin1(argv[6])).rgb() : shot.pixel(0, shot.height() - 1);
    const gnometesting::TFrameFigures f = gnometesting::MeasureFrame(shot, frame, desktop);
    std::printf("%s\n", qPrintable(f.Summary()));
    if (qEnvironmentVariableIntValue("ZORVIK_FRAME_DUMP")) {
        for (const int x0 : {frame.left() - 3, frame.right() - 12}) {
            for (int y = frame.top() - 2; y < frame.top() + 14; ++y) {
                for (int x = x0; x < x0 + 16; ++x)
                    std::printf("%s ", qPrintable(gnometesting::ColourName(shot.pixel(x, y)).mid(1)));
                std::printf("\n");
            }
            std::printf("\n");
        }
    }
    return 0;
}
