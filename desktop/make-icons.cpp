// Makes the launcher's icons from the program's own icon picture, one PNG per size.
// Usage: make-icons <picture> <output folder> <name> <size>...
// Writes <output folder>/<size>x<size>/apps/<name>.png for each size.
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

namespace
{
// Whole multiples of the picture are blown up pixel for pixel, so the LED cells stay
// crisp. Other sizes are averaged down from the next whole multiple: a pixel dropped
// here and doubled there would break the thin segments and the frame.
QImage scaledIcon(const QImage &source, int size)
{
    const int factor = (size + source.width() - 1) / source.width();
    const QImage big = source.scaled(source.width() * factor, source.height() * factor,
                                     Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (big.width() == size && big.height() == size)
        return big;
    return big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: make-icons <picture> <output folder> <name> <size>...\n");
        return 2;
    }
    const QImage source = QImage(QString::fromLocal8Bit(argv[1]))
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull()) {
        std::fprintf(stderr, "make-icons: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "make-icons: not a size: %s\n", argv[i]);
            return 2;
        }
        const QImage icon = scaledIcon(source, size);
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(folder, name);
        if (!QDir().mkpath(folder) || !icon.save(file, "PNG")) {
            std::fprintf(stderr, "make-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
