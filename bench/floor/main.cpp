// The toolkit's floor: the least a Qt Quick Controls window costs, in the
// console's size and style. The benchmark reports the console against it.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    width: 1280
    height: 820
    visible: true
    Material.theme: Material.Dark
    Label { anchors.centerIn: parent; text: "Kelvora" }
}
)");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
        static bool told = false;
        if (!told) {
            told = true;
            std::fprintf(stderr, "probe first-frame\n");
            std::fflush(stderr);
        }
    });
    return app.exec();
}
