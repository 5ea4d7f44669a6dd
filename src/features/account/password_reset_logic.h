#pragma once

#include <QString>

// Rules of the password reset card, free of any screen so every case can be tested.
namespace password_reset {

// Empty application key (after trimming): the message; otherwise empty.
QString ensureAppKey(const QString &appKey);
// The e-mail check, the same rule and words as the sign-in form.
QString validateEmail(const QString &email);
// In order: token blank; new password (as typed) under 8 characters; the
// two passwords differ. Empty when all pass.
QString validateReset(const QString &token, const QString &password, const QString &confirmPassword);

// The message for a failed request, found by searching the error's text form
// for known codes in a fixed order; the first match wins.
QString friendlyError(const QString &errorText);

// The reset link's token as the card uses it: trimmed, absent counted as empty.
QString initialToken(const QString &tokenArgument);
// Token mode when the route asks for it or a token came with the link.
bool initialTokenMode(bool startInTokenMode, const QString &tokenArgument);

// Narrow below 840 px, wide from 840 on.
bool isWideLayout(double width);
// Wide layout: width / 1440 within 0.92..1.08.
double wideScale(double width);
// Narrow card: width / 390 within 0.9..1.1 (not the screen scale factor).
double narrowCardScale(double width);

QString emailSentNotice();
QString passwordChangedNotice();
// The completed card's message: the notice, or a fallback when there is none.
QString completeMessage(const QString &notice);

} // namespace password_reset
