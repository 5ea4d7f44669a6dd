#pragma once

#include <QObject>
#include <QQmlEngine>

#include <optional>

// Whether a file chooser can be opened. Where the desktop offers no dialog
// of its own, Qt falls back to a QML one whose modules a partial install may
// lack, and opening it then crashes the program; so a page asks first and
// tells the user instead.
class FileChooserSupport : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FileChoosers)
    QML_SINGLETON

public:
    explicit FileChooserSupport(QObject *parent = nullptr) : QObject(parent) { }

    // Decided once per engine; the reason is logged when it is no.
    Q_INVOKABLE bool available();

    // Compiles Qt's fallback save dialog with everything it imports; on
    // failure `error` says what is missing.
    static bool fallbackLoads(QQmlEngine &engine, QString *error = nullptr);

private:
    std::optional<bool> m_available;
};
