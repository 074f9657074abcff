#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Runs ranveko-cli with its settings in `configHome` and, where given, more
// environment (`LC_ALL` for the locale's decimal separator).
struct CliResult
{
    int code;
    QString out, err;
};

inline CliResult runCli(const QString &configHome, const QStringList &args,
                        const QList<std::pair<QString, QString>> &environment = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    for (const auto &[name, value] : environment)
        env.insert(name, value);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(RANVEKO_CLI), args);
    if (!p.waitForFinished(30000))
        return {-1, {}, QStringLiteral("timed out")};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
