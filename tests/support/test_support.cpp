/*
 * Picks the picture folder from the environment or the working directory and creates it.
 */
#include "test_support.h"

#include <QDir>

QString testArtifactsDir()
{
    QString dir = qEnvironmentVariable("KV_TEST_ARTIFACTS");
    if (dir.isEmpty())
        dir = QDir::current().absoluteFilePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir;
}
