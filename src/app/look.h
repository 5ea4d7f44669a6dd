#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The width-based scale factor every screen sizes its text and spacing by.
// The root window feeds its width in; screens bind to `scale`.
class Look : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal windowWidth MEMBER m_windowWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(qreal scale READ scale NOTIFY windowWidthChanged)

public:
    using QObject::QObject;

    // width / base limited to [lo, hi]; the few layouts with their own rule use it directly.
    Q_INVOKABLE static qreal clampedScale(qreal width, qreal base, qreal lo, qreal hi);
    // The common rule: width / 390 limited to 0.85..1.2.
    Q_INVOKABLE static qreal screenScale(qreal width) { return clampedScale(width, 390, 0.85, 1.2); }

    qreal scale() const { return screenScale(m_windowWidth); }

signals:
    void windowWidthChanged();

private:
    qreal m_windowWidth = 390;
};

// Colours with one meaning across screens, and the two accent functions.
class AppColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor failure MEMBER failure CONSTANT)
    Q_PROPERTY(QColor fieldError MEMBER fieldError CONSTANT)
    Q_PROPERTY(QColor success MEMBER success CONSTANT)
    Q_PROPERTY(QColor cyan MEMBER cyan CONSTANT)
    Q_PROPERTY(QColor cyan2 MEMBER cyan2 CONSTANT)
    Q_PROPERTY(QColor seed MEMBER seed CONSTANT)
    Q_PROPERTY(QColor themePrimary MEMBER themePrimary CONSTANT)

public:
    using QObject::QObject;

    static constexpr QRgb kBackground = 0xFF050A12; // window background under every page
    static constexpr QRgb kFailure = 0xFFFF5C5C;    // failure, refusal or absence
    static constexpr QRgb kFieldError = 0xFFFF7B7B; // error line under a field or form
    static constexpr QRgb kSuccess = 0xFF4DFFB5;    // saved, ready, online, fast
    static constexpr QRgb kCyan = 0xFF21D4FF;
    static constexpr QRgb kCyan2 = 0xFF7EF6FF;
    static constexpr QRgb kSeed = 0xFF7C4DFF;

    Q_INVOKABLE static QColor cyanOpacity(qreal opacity);
    Q_INVOKABLE static QColor cyan2Opacity(qreal opacity);

    // The dark scheme's primary: the seed's hue at a light tone, as a tonal
    // palette generator gives dark themes.
    static QColor darkPrimaryFromSeed(QColor seed);

    const QColor background{kBackground};
    const QColor failure{kFailure};
    const QColor fieldError{kFieldError};
    const QColor success{kSuccess};
    const QColor cyan{kCyan};
    const QColor cyan2{kCyan2};
    const QColor seed{kSeed};
    const QColor themePrimary{darkPrimaryFromSeed(QColor(kSeed))};
};
