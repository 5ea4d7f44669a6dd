#pragma once

#include "account_store.h"
#include "backend_clock.h"
#include "demo_accounts.h"
#include "fault_plan.h"
#include "hub_simulator.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <map>
#include <memory>
#include <utility>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class QTcpSocket;

// A local stand-in for the Kelvora API: every endpoint the console calls,
// with demo accounts and simulated hubs, all state in memory, listening on
// 127.0.0.1 only. Faults and per-hub switches come from the options and,
// at run time, from /__admin/faults and /__admin/switches, guarded by their
// own admin token.
class DevBackend : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QString appKey;           // what "x-app-key" must carry
        QString adminToken;       // empty: a random one
        QString demoPassword = demo::kPassword;
        int passwordIterations = 120000;
        std::chrono::milliseconds resetTokenLifetime = std::chrono::minutes(30);
        std::chrono::milliseconds oracleStepDelay = std::chrono::seconds(20);
        std::chrono::milliseconds traceInterval = std::chrono::minutes(5);
        BackendClock clock;       // empty: the system clock
        FaultPlan faults;
        // Per-hub switches to set at start, as (name, "HUB=VALUE").
        QList<std::pair<QString, QString>> hubSwitches;
    };

    struct DemoAccount
    {
        QString email;
        QString password;
        QStringList devices;
        QString defaultDeviceId;
    };

    explicit DevBackend(Options options, QObject *parent = nullptr);
    ~DevBackend() override;

    // Listens on 127.0.0.1; 0 picks a free port. Returns the port, or 0.
    quint16 listen(quint16 port);
    quint16 port() const { return m_port; }
    QUrl baseUrl() const;

    QString adminToken() const { return m_adminToken; }
    QList<DemoAccount> demoAccounts() const { return m_demoAccounts; }

    // The live fault plan; /__admin/faults edits the same object.
    FaultPlan &faults() { return m_faults; }

    // Sets one switch as its flag would; false with *error when the value
    // is not one it takes.
    bool applySwitch(const QString &name, const QString &value, QString *error);

    static QString adminFaultsPath() { return QStringLiteral("/__admin/faults"); }
    static QString adminSwitchesPath() { return QStringLiteral("/__admin/switches"); }

signals:
    // In place of an e-mail: the link the account holder would receive.
    void resetLinkIssued(const QString &email, const QString &link, const QDateTime &expiresAt);
    // A request to the API (not to the admin routes) before any fault or wait.
    void requestArrived(const QString &method, const QString &path);
    // status: the HTTP status sent; 0 when the connection was dropped, -1
    // when the request was left stalled.
    void requestHandled(const QString &method, const QString &path, int status);

private:
    struct Request;
    struct Response;

    void onRequest(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    void finish(QTcpSocket *socket, const Request &request, const Response &response, int trickleMs = 0);
    void answer(QTcpSocket *socket, const Request &request, const FaultPlan::Rule &fault);
    Response dispatch(const Request &request);
    Response handleAdmin(const Request &request);
    Response adminFaults(const Request &request);
    Response adminSwitches(const Request &request);
    QJsonObject switchesJson() const;
    Response handleAuth(const Request &request, const QStringList &rest);
    Response handleDevice(const Request &request, const QStringList &rest);
    Response login(const Request &request);
    Response me(const Request &request);
    Response logout(const Request &request);
    Response forgotPassword(const Request &request);
    Response resetPassword(const Request &request);

    void addHubs();
    QStringList hubIds() const;

    Options m_options;
    QString m_adminToken;
    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    AccountStore m_accounts;
    std::map<QString, std::unique_ptr<HubSimulator>> m_hubs;
    FaultPlan m_faults;
    QList<DemoAccount> m_demoAccounts;
};
