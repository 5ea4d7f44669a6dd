#include "app/root_view.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QQmlApplicationEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QUrl>

namespace {

class LocalOnlyNetworkAccessManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        const QString scheme = request.url().scheme();
        if (scheme == QLatin1String("qrc") || scheme == QLatin1String("file"))
            return QNetworkAccessManager::createRequest(op, request, data);
        // A scheme no handler knows ends in an error reply without any traffic.
        QNetworkRequest refused(request);
        refused.setUrl(QUrl(QStringLiteral("refused:")));
        return QNetworkAccessManager::createRequest(op, refused, nullptr);
    }
};

class LocalOnlyNetworkAccessManagerFactory : public QQmlNetworkAccessManagerFactory
{
public:
    // Called from the engine's loader threads too; it only makes a new object.
    QNetworkAccessManager *create(QObject *parent) override
    {
        return new LocalOnlyNetworkAccessManager(parent);
    }
};

} // namespace

void restrictToLocalResources(QQmlEngine &engine)
{
    // The engine does not own its factory; one for the whole run serves every engine.
    static LocalOnlyNetworkAccessManagerFactory factory;
    engine.setNetworkAccessManagerFactory(&factory);
}

bool loadRootView(QQmlApplicationEngine &engine)
{
    restrictToLocalResources(engine);
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Kelvora/app/Main.qml")));
    return !engine.rootObjects().isEmpty();
}
