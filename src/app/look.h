#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QVariantList>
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
    Q_PROPERTY(qreal maxContentWidth READ maxContentWidth CONSTANT)

public:
    using QObject::QObject;

    // width / base limited to [lo, hi]; the few layouts with their own rule use it directly.
    Q_INVOKABLE static qreal clampedScale(qreal width, qreal base, qreal lo, qreal hi);
    // The common rule: width / 390 limited to 0.85..1.2.
    Q_INVOKABLE static qreal screenScale(qreal width) { return clampedScale(width, 390, 0.85, 1.2); }

    // Items side by side on whole pixels, as Qt's layouts place them: the
    // `start` of each along the line and the `length` of its cell. `lengths`
    // are the items' own (whole pixels); a negative one takes an equal share
    // of what the others leave, none below 0. A line too short for the rest
    // runs on past `line`. An item no longer than its cell sits at its start
    // (or centred, where the caller centres it).
    Q_INVOKABLE static QVariantList wholePixelCells(const QList<qreal> &lengths, qreal spacing, qreal line);

    qreal scale() const { return screenScale(m_windowWidth); }
    // The widest the content of a console section grows, before scaling: a
    // wide window centres it rather than stretching lines across the screen.
    static qreal maxContentWidth() { return 720; }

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
    Q_PROPERTY(QColor readFailed MEMBER readFailed CONSTANT)
    Q_PROPERTY(QColor loadFailed MEMBER loadFailed CONSTANT)
    Q_PROPERTY(QColor success MEMBER success CONSTANT)
    Q_PROPERTY(QColor warning MEMBER warning CONSTANT)
    Q_PROPERTY(QColor caution MEMBER caution CONSTANT)
    Q_PROPERTY(QColor cyan MEMBER cyan CONSTANT)
    Q_PROPERTY(QColor cyan2 MEMBER cyan2 CONSTANT)
    Q_PROPERTY(QColor seed MEMBER seed CONSTANT)
    Q_PROPERTY(QColor themePrimary MEMBER themePrimary CONSTANT)
    Q_PROPERTY(QColor white MEMBER white CONSTANT)
    Q_PROPERTY(QColor black MEMBER black CONSTANT)
    Q_PROPERTY(QColor ink MEMBER ink CONSTANT)
    Q_PROPERTY(QColor textSoft MEMBER textSoft CONSTANT)
    Q_PROPERTY(QColor textDim MEMBER textDim CONSTANT)
    Q_PROPERTY(QColor textFaint MEMBER textFaint CONSTANT)
    Q_PROPERTY(QColor hint MEMBER hint CONSTANT)
    Q_PROPERTY(QColor glass MEMBER glass CONSTANT)
    Q_PROPERTY(QColor rim MEMBER rim CONSTANT)
    Q_PROPERTY(QColor inkForm MEMBER inkForm CONSTANT)
    Q_PROPERTY(QColor inkPanel MEMBER inkPanel CONSTANT)
    Q_PROPERTY(QColor veilTop MEMBER veilTop CONSTANT)
    Q_PROPERTY(QColor veilMiddle MEMBER veilMiddle CONSTANT)
    Q_PROPERTY(QColor veilBottom MEMBER veilBottom CONSTANT)

public:
    using QObject::QObject;

    static constexpr QRgb kBackground = 0xFF050A12; // window background under every page
    static constexpr QRgb kFailure = 0xFFFF5C5C;    // failure, refusal or absence
    static constexpr QRgb kFieldError = 0xFFFF7B7B; // error line under a field or form
    static constexpr QRgb kReadFailed = 0xFFFF9B9B; // a source of figures could not be read
    static constexpr QRgb kLoadFailed = 0xFFFF8A8A; // a list could not be loaded
    static constexpr QRgb kSuccess = 0xFF4DFFB5;    // saved, ready, online, fast
    static constexpr QRgb kWarning = 0xFFFFB24A;    // slower than it should be, needs an eye
    static constexpr QRgb kCaution = 0xFFFFC46B;    // not done yet; the user can try again
    static constexpr QRgb kCyan = 0xFF21D4FF;
    static constexpr QRgb kCyan2 = 0xFF7EF6FF;
    static constexpr QRgb kSeed = 0xFF7C4DFF;

    Q_INVOKABLE static QColor cyanOpacity(qreal opacity);
    // `color` with its alpha set to `opacity`; screens write no rgba literal.
    Q_INVOKABLE static QColor alpha(const QColor &color, qreal opacity);
    Q_INVOKABLE static QColor cyan2Opacity(qreal opacity);
    // The colour of an energy series ("export_w", "pv_w", ...) in every chart.
    Q_INVOKABLE static QColor seriesTone(const QString &key);

    // The dark scheme's primary: the seed's hue at a light tone, as a tonal
    // palette generator gives dark themes.
    static QColor darkPrimaryFromSeed(QColor seed);

    const QColor background{kBackground};
    const QColor failure{kFailure};
    const QColor fieldError{kFieldError};
    const QColor readFailed{kReadFailed};
    const QColor loadFailed{kLoadFailed};
    const QColor success{kSuccess};
    const QColor warning{kWarning};
    const QColor caution{kCaution};
    const QColor cyan{kCyan};
    const QColor cyan2{kCyan2};
    const QColor seed{kSeed};
    const QColor themePrimary{darkPrimaryFromSeed(QColor(kSeed))};

    // Text and glass tones over the dark canvas.
    const QColor white{Qt::white};
    const QColor black{Qt::black};
    const QColor ink{QColor::fromRgbF(0.03f, 0.07f, 0.12f)}; // deep blue of panels and dialogs
    const QColor textSoft{alpha(Qt::white, 0.78)};           // labels, secondary copy
    const QColor textDim{alpha(Qt::white, 0.6)};             // subtitles, captions
    const QColor textFaint{alpha(Qt::white, 0.45)};          // footers, fine print
    const QColor hint{alpha(Qt::white, 0.35)};               // placeholder text
    const QColor glass{alpha(Qt::white, 0.06)};              // card fill
    const QColor rim{alpha(Qt::white, 0.12)};                // card border
    const QColor inkForm{QColor::fromRgbF(0.03f, 0.06f, 0.1f)};   // form cards over the photo
    const QColor inkPanel{QColor::fromRgbF(0.02f, 0.05f, 0.09f)}; // the shell's page panel
    // The veil darkening the sign-in photo, top-left to bottom-right.
    const QColor veilTop{QColor::fromRgbF(0.0f, 0.02f, 0.05f)};
    const QColor veilMiddle{QColor::fromRgbF(0.01f, 0.04f, 0.08f)};
    const QColor veilBottom{QColor::fromRgbF(0.0f, 0.01f, 0.03f)};
};
