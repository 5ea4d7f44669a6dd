#pragma once

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <QTemporaryDir>

#include <memory>

#include "app/app_env.h"
#include "core/state/scope.h"
#include "test_scope.h"

// The real root view in an offscreen window over a fresh root scope (see
// RootScope: its AppEnv given by the test, a private app-data folder),
// loaded by the program's own loadRootView, with helpers to
// find items by objectName, click them, type into them and save what the
// window shows.
class QmlHarness
{
public:
    explicit QmlHarness(AppEnv env = unreachableTestEnv());
    ~QmlHarness();

    Scope &scope() { return **m_scope; }

    // Loads the program's root view; false (with a QWARN) when it fails.
    bool loadRoot(QSize size = QSize(1280, 820));

    QQuickWindow *window() const { return m_window; }
    QQmlApplicationEngine &engine() { return *m_engine; }

    // First visible item with this objectName, or nullptr.
    QQuickItem *find(const QString &objectName) const;
    // Visible items with this objectName.
    QList<QQuickItem *> findAll(const QString &objectName) const;
    // Text of an item's "text" property.
    static QString textOf(const QQuickItem *item);
    // Any visible item shows exactly this text.
    bool showsText(const QString &text) const;

    void click(QQuickItem *item);
    void typeInto(QQuickItem *item, const QString &text);
    void pressKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // One auto-repeated press, as a held key sends after the first.
    void repeatKey(Qt::Key key);
    // Resizes the window and waits for a frame drawn at the new size.
    void resize(QSize size);

    // No page sliding in or out, no popup on its way in or out and no
    // one-shot animation running: what a user waits for before clicking.
    bool settled() const;
    // Waits (up to the timeout) until settled(); false, with what still
    // moves in a QWARN, when it never gets there.
    bool waitSettled(int timeoutMs = 10000);

    // Saves a PNG of the settled window under the test artifacts folder;
    // returns its path.
    QString saveScreenshot(const QString &name);

private:
    std::unique_ptr<RootScope> m_scope;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};
