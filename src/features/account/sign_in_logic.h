#pragma once

#include <QString>

// Rules of the sign-in form, free of any screen so every case can be tested.
namespace sign_in {

// Trimmed address: empty -> "Email is required"; not local@domain.tld with no
// blanks or extra "@" -> "Enter a valid email"; otherwise empty (valid).
QString validateEmail(const QString &value);
// The password as typed (blanks count): empty -> "Password is required";
// 1..5 characters -> "Password must be at least 6 characters"; else empty.
QString validatePassword(const QString &value);

// The message for a failed sign-in, found by searching the error's text form
// for known codes in a fixed order; the first match wins.
QString friendlyError(const QString &errorText);

// Shown when the build carries no application key; nothing is sent then.
QString missingAppKeyMessage();

// The wide layout from 840 px on.
constexpr double kWideFromWidth = 840;
bool isWideLayout(double width);
// Narrow layout: the screen scale factor (width / 390 within 0.85..1.2).
double narrowScale(double width);
// Wide layout: width / 1440 within 0.95..1.12.
double wideScale(double width);
// Gap above the narrow form: 18 % of the usable height within 48..160, times the scale.
double narrowTopGap(double usableHeight, double scale);
// Narrow sign-in pill: 82 % of the width within 300..360.
double narrowPillWidth(double width);

// Button label while a sign-in runs; the two layouts spell the ellipsis differently.
QString busyLabel(bool wide);
// Password hint: seven bullets in the narrow layout, seven full stops in the wide one.
QString passwordHint(bool wide);

} // namespace sign_in
