#pragma once

#include "dev_backend.h"

#include <QString>
#include <QStringList>

#include <optional>

// The backend's command line: where it listens, the key it checks, and
// the faults it starts with.
class DevBackendCommandLine
{
public:
    quint16 port = 8787;
    bool logRequests = false;
    bool helpRequested = false;
    DevBackend::Options options;

    // arguments[0] is the program name. On failure *error says why.
    static std::optional<DevBackendCommandLine> parse(const QStringList &arguments, QString *error);
    static QString helpText();
};
