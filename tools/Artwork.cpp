#include "Artwork.h"

#include <QBuffer>
#include <QPainter>

namespace Artwork {

QImage TreadPicture(const QString& patternName, const QString& makerName) {
    QImage img(201, 215, QImage::Format_RGB32);
    img.fill(Qt::darkGray);
    QPainter p(&img);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, makerName + QLatin1Char('\n') + patternName);
    return img;
}

QImage Placeholder(QChar letter, const QString& makerName) {
    QImage img(201, 215, QImage::Format_RGB32);
    img.fill(Qt::gray);
    QPainter p(&img);
    p.drawText(img.rect(), Qt::AlignCenter, QString(letter) + QLatin1Char('\n') + makerName);
    return img;
}

QImage MakerPicture(const QString& makerName, int index) {
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(QColor(40 + 20 * index, 60, 80));
    QPainter p(&img);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, makerName);
    return img;
}

QImage GroupIcon(int group) {
    QImage img(64, 64, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, QString::number(group));
    return img;
}

QByteArray Encode(const QImage& image, const QString& fileName) {
    const QString lower = fileName.toLower();
    const char* format = "JPG";
    if (lower.endsWith(QLatin1String(".png")))
        format = "PNG";
    else if (lower.endsWith(QLatin1String(".gif")))
        format = "GIF";
    else if (lower.endsWith(QLatin1String(".bmp")))
        format = "BMP";
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace Artwork
