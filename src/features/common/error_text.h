#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// How screens word a failure: they search the failure's text form for known
// codes, rule by rule in a fixed order, and the first rule with a code in
// it gives the message.
struct ErrorRule
{
    QStringList codes;
    QString message;
};

// The message of the first rule whose codes `errorText` contains (case
// sensitive); `fallback` when none does.
QString friendlyMessage(const QString &errorText, const QList<ErrorRule> &rules, const QString &fallback);
