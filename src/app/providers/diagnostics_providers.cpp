/*
 * Creates one shared holder, empty at first, which is filled in place.
 */
#include "app/providers/diagnostics_providers.h"

const Provider<std::shared_ptr<ReceivedPayloads>> receivedPayloadsProvider =
    computedProvider([](Ref &) { return std::make_shared<ReceivedPayloads>(); }, KeepAlive);
