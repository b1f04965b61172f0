// Renders the application icon at one of the sizes a desktop icon theme asks
// for. Pixel art must stay crisp: every picture pixel becomes a whole block of
// pixels, and only sizes that are not a multiple of the picture (16, 48 from a
// 32-pixel icon) are averaged down from such a blown-up copy, block by block,
// so no edge is smeared wider than one output pixel.
#include <QImage>
#include <QString>

#include <cstdio>
#include <numeric>

namespace {

QImage BoxShrink(const QImage& big, int factor)
{
    const QImage src = big.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(src.width() / factor, src.height() / factor, QImage::Format_ARGB32_Premultiplied);
    const int area = factor * factor;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            int a = 0, r = 0, g = 0, b = 0;
            for (int dy = 0; dy < factor; ++dy) {
                const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(y * factor + dy));
                for (int dx = 0; dx < factor; ++dx) {
                    const QRgb p = line[x * factor + dx];
                    a += qAlpha(p);
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                }
            }
            // Rounded, so a block of one colour keeps that colour exactly.
            const auto avg = [area](int sum) { return (sum + area / 2) / area; };
            out.setPixel(x, y, qRgba(avg(r), avg(g), avg(b), avg(a)));
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PICTURE SIZE OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[3]);
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[2]).toInt(&ok);
    if (!ok || size <= 0) {
        std::fprintf(stderr, "%s: not a size: %s\n", argv[0], argv[2]);
        return 2;
    }

    const QImage picture(input);
    if (picture.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    if (picture.width() != picture.height()) {
        std::fprintf(stderr, "%s: %s is not square\n", argv[0], argv[1]);
        return 1;
    }

    // The smallest size that both the picture and the target divide: the
    // picture is blown up to it by whole pixels, then shrunk by whole blocks.
    const int common = std::lcm(picture.width(), size);
    const QImage blownUp = picture.convertToFormat(QImage::Format_ARGB32)
                               .scaled(common, common, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage icon = common == size ? blownUp : BoxShrink(blownUp, common / size);

    if (!icon.save(output, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
