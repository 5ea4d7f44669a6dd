#pragma once

#include "app/diagnostics_bundle.h"

#include <optional>

namespace diagnostics {

// The files of a zip archive, read with QuaZip (minizip), for checking what
// a bundle holds; none when it cannot be read.
std::optional<QList<BundleFile>> readZip(const QString &path);

} // namespace diagnostics
