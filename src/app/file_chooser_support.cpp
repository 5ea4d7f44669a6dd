#include "app/file_chooser_support.h"

#include "core/logging/log_categories.h"

#include <QLoggingCategory>
#include <QQmlComponent>

bool FileChooserSupport::fallbackLoads(QQmlEngine &engine, QString *error)
{
    // The dialogs module first: loading it makes Qt's own dialog documents
    // reachable. Then the document Qt builds its fallback from, compiled as
    // Qt compiles it (same engine, same style), which loads every module it
    // imports; the engine keeps it, so the real dialog reuses the work.
    QQmlComponent module(&engine);
    module.setData("import QtQuick\nimport QtQuick.Dialogs\nQtObject {}\n",
                   QUrl(QStringLiteral("kelvora:file-chooser-probe.qml")));
    QQmlComponent fallback(&engine);
    if (!module.isError())
        fallback.loadUrl(
            QUrl(QStringLiteral("qrc:/qt-project.org/imports/QtQuick/Dialogs/quickimpl/qml/FileDialog.qml")));
    const QQmlComponent &failed = module.isError() ? module : fallback;
    if (!failed.isError())
        return true;
    if (error)
        *error = failed.errorString().trimmed();
    return false;
}

bool FileChooserSupport::available()
{
    if (m_available)
        return *m_available;
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    // Their desktops always have a dialog of their own.
    m_available = true;
#else
    QQmlEngine *engine = qmlEngine(this);
    QString error;
    m_available = engine && fallbackLoads(*engine, &error);
    if (!*m_available)
        qCWarning(lcUi).noquote() << "The file chooser cannot be opened:"
                                  << (engine ? error : QStringLiteral("no QML engine"));
#endif
    return *m_available;
}
