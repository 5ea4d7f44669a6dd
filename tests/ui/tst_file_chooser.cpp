#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

#include "app/file_chooser_support.h"
#include "app/toast_center.h"
#include "core/state/scope.h"

#include <memory>

#ifndef KELVORA_SHARED_CORE
Q_IMPORT_QML_PLUGIN(KelvoraPlugin)
#endif

namespace {

const QByteArray kChooserWindow = R"qml(
import QtQuick
import Kelvora
Window {
    width: 900; height: 640; visible: true
    property alias chooser: chooser
    SaveFileChooser {
        id: chooser
        title: "Export CSV…"
        defaultSuffix: "csv"
        nameFilter: "CSV files (*.csv)"
    }
}
)qml";

// Warnings that mean the dialog could not be built.
QStringList g_loadFailures;
QtMessageHandler g_previousHandler = nullptr;

void recordLoadFailures(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("Failed to load")) || message.contains(QLatin1String("is not installed")))
        g_loadFailures.append(message);
    g_previousHandler(type, context, message);
}

} // namespace

// The save-file chooser with no desktop dialog to hand (offscreen, no
// platform theme): Qt's own dialog opens when its modules are installed, and
// when one is missing the user is told and the program goes on.
class TestFileChooser : public QObject
{
    Q_OBJECT

    // Where the toast centre lives; outlives the engines that show it.
    Scope m_cells;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;
    QTemporaryDir m_imports;

    QObject *chooser() const { return m_window->property("chooser").value<QObject *>(); }

    bool load()
    {
        QQmlComponent component(m_engine.get());
        component.setData(kChooserWindow, QUrl(QStringLiteral("file:///chooser_window.qml")));
        m_window.reset(component.create());
        if (!m_window)
            qWarning().noquote() << component.errorString();
        return m_window != nullptr;
    }

    // Qt's QML modules as a system lacking Qt.labs.* (the folder list model
    // among them) offers them: every other module still found.
    QStringList importPathsWithoutLabs()
    {
        const QDir system(QLibraryInfo::path(QLibraryInfo::QmlImportsPath));
        for (const QString &entry : system.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (entry != QLatin1String("Qt"))
                QFile::link(system.filePath(entry), QDir(m_imports.path()).filePath(entry));
        }
        QStringList paths = m_engine->importPathList();
        paths.removeAll(system.path());
        paths.append(m_imports.path());
        return paths;
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QVERIFY(m_imports.isValid());
        g_previousHandler = qInstallMessageHandler(recordLoadFailures);
        Scope::setRoot(&m_cells);
    }

    void init()
    {
        g_loadFailures.clear();
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/")); // where the program's own module lives
    }

    void cleanup()
    {
        m_window.reset();
        m_engine.reset();
    }

    // First: once a module's plugin is loaded its types stay registered in
    // the process, and no import path can take them away again.
    void missingModuleIsToldNotCrashed()
    {
        m_engine->setImportPathList(importPathsWithoutLabs());
        QString error;
        QVERIFY(!FileChooserSupport::fallbackLoads(*m_engine, &error));
        QVERIFY2(error.contains("Qt.labs.folderlistmodel"), qPrintable(error));

        QVERIFY(load());
        QSignalSpy toasts(ToastCenter::instance(), &ToastCenter::shown);
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression("The file chooser cannot be opened:.*Qt.labs.folderlistmodel.*not installed"));
        QVERIFY(QMetaObject::invokeMethod(chooser(), "open"));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), QString("Could not open the file chooser."));
        QVERIFY(!chooser()->property("dialog").value<QObject *>());

        // Asked again, it answers from what it learnt, and still tells the user.
        QVERIFY(QMetaObject::invokeMethod(chooser(), "open"));
        QCOMPARE(toasts.size(), 2);
    }

    void opensQtsOwnDialog()
    {
        QVERIFY(FileChooserSupport::fallbackLoads(*m_engine));
        QVERIFY(load());
        QSignalSpy toasts(ToastCenter::instance(), &ToastCenter::shown);
        const QUrl suggested = QUrl::fromLocalFile(QDir::temp().filePath("kelvora-today.csv"));
        chooser()->setProperty("suggestedFile", suggested);
        QVERIFY(QMetaObject::invokeMethod(chooser(), "open"));
        auto *dialog = chooser()->property("dialog").value<QObject *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        // The chooser's words and choices reach the dialog it made.
        QCOMPARE(dialog->property("title").toString(), QString("Export CSV…"));
        QCOMPARE(dialog->property("nameFilters").toStringList(), QStringList{"CSV files (*.csv)"});
        QCOMPARE(dialog->property("defaultSuffix").toString(), QString("csv"));
        QCOMPARE(dialog->property("selectedFile").toUrl(), suggested);
        QVERIFY2(g_loadFailures.isEmpty(), qPrintable(g_loadFailures.join('\n')));
        QVERIFY(toasts.isEmpty());

        // Closed and opened again: the same dialog, made once.
        QVERIFY(QMetaObject::invokeMethod(dialog, "reject"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(QMetaObject::invokeMethod(chooser(), "open"));
        QCOMPARE(chooser()->property("dialog").value<QObject *>(), dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());

        // Accepted: the chooser hands on the file the dialog holds.
        QSignalSpy accepted(chooser(), SIGNAL(accepted(QUrl)));
        QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
        QTRY_COMPARE(accepted.size(), 1);
        QCOMPARE(accepted.at(0).at(0).toUrl(), dialog->property("selectedFile").toUrl());
        QVERIFY(!accepted.at(0).at(0).toUrl().isEmpty());
    }
};

QTEST_MAIN(TestFileChooser)
#include "tst_file_chooser.moc"
