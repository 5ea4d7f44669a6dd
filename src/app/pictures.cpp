#include "app/pictures.h"

#include <QImageReader>
#include <QQmlEngine>

QImage PictureProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    if (id.contains(QLatin1String("..")))
        return {};
    // PNG said outright: guessing makes the reader load every image plugin.
    QImageReader reader(QStringLiteral(":/Kelvora/") + id + QStringLiteral(".png"), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    if (size)
        *size = picture.size();
    if (picture.isNull())
        return picture;
    const int width = requestedSize.width();
    const int height = requestedSize.height();
    if (width > 0 && height > 0)
        return picture.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (width > 0)
        return picture.scaledToWidth(width, Qt::SmoothTransformation);
    if (height > 0)
        return picture.scaledToHeight(height, Qt::SmoothTransformation);
    return picture;
}

Pictures::Pictures(QQmlEngine *engine)
{
    if (engine && !engine->imageProvider(PictureProvider::kId))
        engine->addImageProvider(PictureProvider::kId, new PictureProvider);
}

QString Pictures::url(const QString &path) const
{
    return QStringLiteral("image://") + PictureProvider::kId + QLatin1Char('/') + path;
}
