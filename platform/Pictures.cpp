#include "Pictures.h"

#include <QImageReader>

QPixmap loadPicture(const char *path)
{
    QImageReader reader(QString::fromUtf8(path), "xpm");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}
