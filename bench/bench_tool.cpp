// What the benchmark needs from inside the console's own code:
//   sign-in BASE KEY EMAIL PASSWORD OUT   signs in, keeps the token in the
//        credential store as the console would, writes the default hub's
//        summary to OUT (the input of "decode")
//   decode FILE N                         decodes FILE and builds the home
//        view N times; prints the mean microseconds of one round
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <QCoroTask>

#include "core/network/api_client.h"
#include "core/storage/credential_store.h"
#include "features/common/load_state.h"
#include "features/home/home_view.h"
#include "models/device_summary.h"
#include "repositories/auth_repository.h"

#include <cstdio>
#include <memory>

namespace {

int signIn(const QStringList &args)
{
    const auto api = std::make_shared<ApiClient>(args.at(1), args.at(0));
    const AuthResult session = QCoro::waitFor(AuthRepository(api).login(args.at(2), args.at(3)));
    QCoro::waitFor(CredentialStore().set(session.token));
    const QString hub = session.user.defaultDeviceId.value_or(QString());
    const ApiClient authed(args.at(1), args.at(0), session.token);
    const QString path = QStringLiteral("/v1/app/devices/") + QString::fromLatin1(QUrl::toPercentEncoding(hub))
        + QStringLiteral("/summary");
    const ApiResponse response = QCoro::waitFor(authed.get(path));
    QFile out(args.at(4));
    if (!response.body.json().isObject() || !out.open(QIODevice::WriteOnly))
        return 1;
    out.write(QJsonDocument(response.body.json().toObject()).toJson(QJsonDocument::Compact));
    return 0;
}

int decode(const QStringList &args)
{
    QFile in(args.at(0));
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray body = in.readAll();
    const int rounds = args.at(1).toInt();
    const QDateTime now = QDateTime::currentDateTime();
    qsizetype sink = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        home::HomeInputs inputs;
        inputs.shown.page = LoadState::Data;
        inputs.shown.hubId = QStringLiteral("KV-HUB-0001");
        inputs.shown.summary = DeviceSummary::fromJson(QJsonDocument::fromJson(body).object());
        const home::HomeView view = home::buildView(inputs, now);
        sink += view.cards.size();
    }
    const double micros = double(timer.nsecsElapsed()) / 1000.0 / rounds;
    std::printf("%.1f %lld\n", micros, static_cast<long long>(sink));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kelvora Desktop"));
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    try {
        if (command == QLatin1String("sign-in") && args.size() == 5)
            return signIn(args);
        if (command == QLatin1String("decode") && args.size() == 2)
            return decode(args);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kelvora-bench-tool: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: kelvora-bench-tool sign-in BASE KEY EMAIL PASSWORD OUT | decode FILE N\n");
    return 2;
}
