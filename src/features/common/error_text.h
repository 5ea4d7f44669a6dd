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

// The user's words for what kind of failure a request met, from its text
// form ("ApiError [connection error]: …"): what happened and what to do,
// with no codes or exception names. The text form itself belongs in the log.
QString failureWords(const QString &errorText);
