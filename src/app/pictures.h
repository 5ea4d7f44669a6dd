#pragma once

#include <QObject>
#include <QQuickImageProvider>
#include <QtQml/qqmlregistration.h>

// The pictures the console ships (all PNG, in its resources), handed to Qt
// Quick through an image provider. Read as qrc: files instead, the first
// one makes Qt Quick ask every image plugin for its formats, which loads
// Qt SVG and the SVG, JPEG, GIF and ICO readers (about 0.4 MiB) for nothing.
class PictureProvider : public QQuickImageProvider
{
public:
    static inline const QString kId = QStringLiteral("kelvora");

    PictureProvider() : QQuickImageProvider(QQuickImageProvider::Image) { }
    // `id` is a resource path under /Kelvora without ".png"; the picture is
    // scaled (smoothly, keeping its shape) to the size asked for, as Qt
    // scales the files it reads.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

// QML's `Pictures.url("ui/icons/home")`: the picture's address, with the
// provider added to the asking engine the first time.
class Pictures : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Not default-constructible: Qt 6.4 would make the singleton with that
    // constructor and never call create().
    explicit Pictures(QQmlEngine *engine);
    static Pictures *create(QQmlEngine *engine, QJSEngine *) { return new Pictures(engine); }
    // Not static, so that QML makes the singleton (and adds the provider) first.
    Q_INVOKABLE QString url(const QString &path) const;
};
