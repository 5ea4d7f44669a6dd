#pragma once

#include <QObject>
#include <QQmlEngine>

#include <memory>

// Where view models ask for a toast (toastCenterProvider); the root
// window's ToastHost shows it.
class ToastCenter : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Toasts)
    QML_SINGLETON
    Q_PROPERTY(int durationMs READ durationMs CONSTANT)

public:
    static std::shared_ptr<ToastCenter> make();
    // The root scope's.
    static ToastCenter *instance();
    static ToastCenter *create(QQmlEngine *, QJSEngine *);

    int durationMs() const { return 4000; }
    Q_INVOKABLE void show(const QString &text) { emit shown(text); }

signals:
    void shown(const QString &text);

private:
    // Not default-constructible from outside: QML would otherwise build its
    // own instance instead of calling create(), and no toast would show.
    explicit ToastCenter(QObject *parent = nullptr) : QObject(parent) { }
};
