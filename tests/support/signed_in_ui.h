#pragma once

#include <QSize>
#include <QString>

#include <memory>

#include "dev_backend.h"

// What the UI tests against the local backend share: the backend in-process
// on loopback, a demo account signed in before the root view loads (so the
// view's own session restore finds the token), and the clean slate after.

// The backend with `options` (its app key included) and password hashing
// cut to a test's pace, listening on a free port; null when it cannot.
std::unique_ptr<DevBackend> startUiBackend(DevBackend::Options options);

// Signs `email` in with the demo password and puts the token in the test
// credential store; false (with a warning) when either fails.
bool storeSignIn(const DevBackend &backend, const QString &appKey,
                 const QString &email = QStringLiteral("demo@kelvora.example"));

// After a test: the preferences and the stored token gone, so the next
// one starts signed out from an empty preferences file.
void forgetSignIn();
