#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// One routed page as the root view needs it: which screen, where its QML
// lives, whether it sits inside the console shell, and its arguments.
struct RouteMatch
{
    bool found = false;
    QString path;           // the matched path, without query
    QString screen;         // e.g. "HomeScreen"
    QString qmlUrl;         // the screen's QML, or the page naming an unknown path
    bool notFound = false;  // no route has this path
    bool inShell = false;   // one of the console shell's five children
    bool ownBar = false;    // outside the shell, shows the hub's data: draws its own connection bar
    QVariantMap arguments;  // screen arguments taken from the location or the table

    QVariantMap toVariantMap() const;
};

// A query parameter a route hands its screen: `argument` takes the
// percent-decoded value of `query`, or none when the location has no such
// parameter.
struct QueryArgument
{
    QString query;    // e.g. "device_id"
    QString argument; // e.g. "deviceId"
};

struct RouteEntry
{
    QString path;
    QString screen;
    QString qmlFile;        // relative to the module root, e.g. "features/home/HomeScreen.qml"
    bool inShell = false;
    QVariantMap fixedArguments;
    QList<QueryArgument> queryArguments;
};

// The eighteen top-level entries flattened: five routes, the shell's five
// children, twelve more routes, in table order.
const QList<RouteEntry> &routeTable();

// Path of a location ("/reset-password?token=x" -> "/reset-password").
QString pathOf(const QString &location);

// The console shell, which holds the routes marked inShell, as a route of
// its own (no arguments: the shell is handed its child route).
RouteMatch shellRoute();

// Matches a location against the table and decodes its query arguments.
RouteMatch matchLocation(const QString &location);
