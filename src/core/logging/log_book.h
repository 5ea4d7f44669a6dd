#pragma once

#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <deque>

// The console's own log: every message Qt lets through (its logging rules,
// QT_LOGGING_RULES included, decide what that is) goes to a ring of the
// latest lines in memory and to a rotating file, and on to the handler that
// was there before (the terminal). Messages may come from any thread.
class LogBook
{
public:
    static constexpr int kMaxLines = 2000;
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;
    static constexpr int kKeptFiles = 3; // kelvora.log, kelvora.log.1, kelvora.log.2

    // folder: where kelvora.log is written; empty keeps the lines in memory only.
    explicit LogBook(QString folder, int maxLines = kMaxLines, qint64 maxFileBytes = kMaxFileBytes);
    ~LogBook();

    LogBook(const LogBook &) = delete;
    LogBook &operator=(const LogBook &) = delete;

    // Routes Qt's messages here until uninstall() or destruction; one book
    // at a time. The book must outlive every thread that logs.
    void install();
    void uninstall();
    // The installed book, or nullptr.
    static LogBook *current();

    void append(QtMsgType type, const QMessageLogContext &context, const QString &message);
    QStringList lines() const;
    QString filePath() const;

    // "2026-12-17T10:02:03.120Z warning kelvora.feeds: text"; line breaks
    // inside a message are kept on one line.
    static QString formatLine(QtMsgType type, const char *category, const QString &message, qint64 msSinceEpoch);

private:
    void writeToFile(const QString &line);
    void rotate();

    QString m_folder;
    int m_maxLines;
    qint64 m_maxFileBytes;
    mutable QMutex m_mutex;
    std::deque<QString> m_lines;
    QFile m_file;
    bool m_fileFailed = false;
    QtMessageHandler m_previous = nullptr;
    bool m_installed = false;
};
