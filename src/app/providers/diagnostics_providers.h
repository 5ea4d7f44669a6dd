#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

#include "core/state/cells.h"

// The latest answers of the two hub feeds as they came, kept for the
// diagnostics bundle. Written on every answer without telling anyone:
// nothing on screen follows it.
struct ReceivedPayloads
{
    struct Payload
    {
        QString hub;
        QJsonObject json;
    };
    std::optional<Payload> summary;
    std::optional<Payload> oracle;
};

extern const Provider<std::shared_ptr<ReceivedPayloads>> receivedPayloadsProvider;
