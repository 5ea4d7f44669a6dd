#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/QQmlExtensionPlugin>

#include "app/app_env.h"

Q_IMPORT_QML_PLUGIN(KelvoraPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));

    const AppEnv env = AppEnv::fromBuildSettings();
    Q_UNUSED(env);

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/Kelvora/app/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
