#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/state/cell_watcher.h"
#include "features/account/splash_logic.h"

// The splash: brand, session restore progress and the two ways in. It
// watches the session; a signed-in session moves on to /home by itself.
class SplashModel : public CellWatcher
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal windowHeight READ windowHeight WRITE setWindowHeight NOTIFY layoutChanged)
    Q_PROPERTY(qreal scale READ scale NOTIFY layoutChanged)
    Q_PROPERTY(qreal sideInset READ sideInset NOTIFY layoutChanged)
    Q_PROPERTY(qreal brandTop READ brandTop NOTIFY layoutChanged)
    Q_PROPERTY(qreal statusTop READ statusTop NOTIFY layoutChanged)
    Q_PROPERTY(qreal registerTop READ registerTop NOTIFY layoutChanged)
    Q_PROPERTY(qreal footerTop READ footerTop NOTIFY layoutChanged)
    Q_PROPERTY(qreal pillWidth READ pillWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal pillHeight READ pillHeight NOTIFY layoutChanged)

    Q_PROPERTY(bool restoring READ restoring NOTIFY sessionChanged)
    Q_PROPERTY(bool showEntryButtons READ showEntryButtons NOTIFY sessionChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY sessionChanged)

    Q_PROPERTY(QString brand READ brand CONSTANT)
    Q_PROPERTY(QString tagline READ tagline CONSTANT)
    Q_PROPERTY(QString restoringText READ restoringText CONSTANT)
    Q_PROPERTY(QString signInLabel READ signInLabel CONSTANT)
    Q_PROPERTY(QString registerLabel READ registerLabel CONSTANT)
    Q_PROPERTY(QString footer READ footer CONSTANT)

public:
    explicit SplashModel(QObject *parent = nullptr);

    qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    qreal windowHeight() const { return m_windowHeight; }
    void setWindowHeight(qreal height);
    qreal scale() const;
    qreal sideInset() const { return 24 * scale(); }
    qreal brandTop() const { return splash::brandTop(m_windowHeight, scale()); }
    qreal statusTop() const { return splash::statusTop(m_windowHeight); }
    qreal registerTop() const { return splash::registerTop(m_windowHeight, scale()); }
    qreal footerTop() const { return splash::footerTop(m_windowHeight); }
    qreal pillWidth() const { return splash::pillWidth(m_windowWidth); }
    qreal pillHeight() const { return 58 * scale(); }

    bool restoring() const { return m_view.restoring; }
    bool showEntryButtons() const { return m_view.showEntryButtons; }
    bool signedIn() const { return m_view.signedIn; }

    QString brand() const { return QStringLiteral("KELVORA"); }
    QString tagline() const { return QStringLiteral("SOLAR \u00B7 STORAGE \u00B7 GRID\nONE HUB, ONE CONSOLE"); }
    QString restoringText() const { return QStringLiteral("Restoring session..."); }
    QString signInLabel() const { return QStringLiteral("Sign In"); }
    QString registerLabel() const { return QStringLiteral("Register"); }
    QString footer() const { return QStringLiteral("AI - IOT - MULTI-ROLLUP BLOCKCHAIN"); }

    Q_INVOKABLE void openSignIn();
    Q_INVOKABLE void openRegister();

signals:
    void layoutChanged();
    void sessionChanged();

private:
    void goHomeAfterThisFrame();

    qreal m_windowWidth = 390;
    qreal m_windowHeight = 844;
    splash::SessionView m_view = splash::viewFor(true, false, false);
};
