/*
 * Takes over Qt's message handler and keeps each message as one formatted line, in a bounded deque
 * and in a size-limited file. A free function forwards messages to the book in the global pointer;
 * append() formats outside the lock, stores and writes under m_mutex, then passes the message to
 * the earlier handler. uninstall(), which the destructor also calls, puts that handler back.
 */
#include "core/logging/log_book.h"

#include <QDateTime>
#include <QDir>
#include <QMutexLocker>

#include <atomic>

namespace {

std::atomic<LogBook *> g_current{nullptr};

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (LogBook *book = g_current.load())
        book->append(type, context, message);
}

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "log";
}

} // namespace

// Both limits are raised to at least 1, so zero or a negative number still keeps the latest line.
LogBook::LogBook(QString folder, int maxLines, qint64 maxFileBytes)
    : m_folder(std::move(folder)), m_maxLines(std::max(1, maxLines)), m_maxFileBytes(std::max<qint64>(1, maxFileBytes))
{
}

LogBook::~LogBook()
{
    uninstall();
}

void LogBook::install()
{
    if (m_installed)
        return;
    m_installed = true;
    // Set before the handler is switched, so the first message handle() gets already finds a book.
    g_current.store(this);
    m_previous = qInstallMessageHandler(handle);
}

void LogBook::uninstall()
{
    if (!m_installed)
        return;
    m_installed = false;
    qInstallMessageHandler(m_previous);
    LogBook *self = this;
    // Clears the pointer only while it still names this book; another one stored there since
    // stays.
    g_current.compare_exchange_strong(self, nullptr);
}

LogBook *LogBook::current()
{
    return g_current.load();
}

QString LogBook::formatLine(QtMsgType type, const char *category, const QString &message, qint64 msSinceEpoch)
{
    QString text = message;
    text.replace(QLatin1Char('\n'), QLatin1String(" ⏎ "));
    // One arg() call fills all four places in a single pass, so a "%1" inside the message text is
    // left alone.
    return QStringLiteral("%1 %2 %3: %4")
        .arg(QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs),
             QLatin1String(levelName(type)), QLatin1String(category && *category ? category : "default"), text);
}

void LogBook::append(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString line = formatLine(type, context.category, message, QDateTime::currentMSecsSinceEpoch());
    {
        QMutexLocker lock(&m_mutex);
        m_lines.push_back(line);
        while (static_cast<int>(m_lines.size()) > m_maxLines)
            m_lines.pop_front();
        writeToFile(line);
    }
    // The mutex is released by now, so the earlier handler can call lines() without blocking on
    // itself.
    if (m_previous)
        m_previous(type, context, message);
}

QStringList LogBook::lines() const
{
    QMutexLocker lock(&m_mutex);
    return QStringList(m_lines.begin(), m_lines.end());
}

QString LogBook::filePath() const
{
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(QStringLiteral("kelvora.log"));
}

// Holds m_mutex. A folder that cannot be written keeps the book in memory
// only; it is not retried on every line.
void LogBook::writeToFile(const QString &line)
{
    if (m_folder.isEmpty() || m_fileFailed)
        return;
    if (!m_file.isOpen()) {
        if (!QDir().mkpath(m_folder)) {
            m_fileFailed = true;
            return;
        }
        m_file.setFileName(filePath());
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            m_fileFailed = true;
            return;
        }
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    // An empty file takes a line of any length. With a limit of 100, a file of 90 bytes rotates
    // before a line of 20.
    if (m_file.size() > 0 && m_file.size() + bytes.size() > m_maxFileBytes) {
        rotate();
        if (!m_file.isOpen())
            return;
    }
    m_file.write(bytes);
    m_file.flush();
}

void LogBook::rotate()
{
    m_file.close();
    const QString base = filePath();
    // Oldest first, because QFile::rename() does not overwrite: .2 is removed, .1 becomes .2, then
    // the current file becomes .1.
    QFile::remove(base + QStringLiteral(".%1").arg(kKeptFiles - 1));
    for (int i = kKeptFiles - 2; i >= 1; --i)
        QFile::rename(base + QStringLiteral(".%1").arg(i), base + QStringLiteral(".%1").arg(i + 1));
    QFile::rename(base, base + QStringLiteral(".1"));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        m_fileFailed = true;
}
