#include "app/pictures.h"

#include <QFile>
#include <QImageReader>
#include <QQmlEngine>

namespace {

// A picture may also be drawn smaller, in a folder of that size beside it
// ("ui/icons/64/home" for "ui/icons/home"): reading it when it is big enough
// for the size asked for costs a fraction of the pixels.
constexpr int kSmallDrawing = 64;

QString fileFor(const QString &id, const QSize &requested)
{
    const QString root = QStringLiteral(":/Kelvora/");
    const QString png = QStringLiteral(".png");
    if (requested.width() > 0 && requested.height() > 0 && requested.width() <= kSmallDrawing
        && requested.height() <= kSmallDrawing) {
        const qsizetype slash = id.lastIndexOf(QLatin1Char('/')) + 1;
        const QString small = root + id.left(slash) + QString::number(kSmallDrawing) + QLatin1Char('/')
                              + id.mid(slash) + png;
        if (QFile::exists(small))
            return small;
    }
    return root + id + png;
}

} // namespace

QImage PictureProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    if (id.contains(QLatin1String("..")))
        return {};
    // PNG said outright: guessing makes the reader load every image plugin.
    QImageReader reader(fileFor(id, requestedSize), "png");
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
