#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The per-user settings store with the semantics of the current user's
// registry hive: key paths and value names matched without regard to case,
// typed values (string, 32-bit integer), a missing value meaning "use the
// default". Off Windows it lives in one file in the user's config folder,
// in the form of an exported registry key, and is written atomically under a
// lock file beside it.
class SettingsStore
{
public:
    // Other: a value of a type the program never reads (binary, multi-string,
    // 64-bit...), kept with its data as the file spells it.
    enum class Type { String, Integer, Other };
    struct Value
    {
        QString name; // empty for the key's default value
        Type type = Type::String;
        QString text;
        qint32 number = 0;
    };
    struct Key
    {
        QString path; // as first created, without leading backslash
        QList<Value> values;
    };

    explicit SettingsStore(QString filePath = defaultFilePath());
    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }

    bool valueExists(const QString &key, const QString &name) const;
    // Missing value: nullopt. Wrong type: throws "Invalid data type for '%s'".
    std::optional<QString> readString(const QString &key, const QString &name) const;
    std::optional<qint32> readInteger(const QString &key, const QString &name) const;
    QString readString(const QString &key, const QString &name, const QString &fallback) const;
    qint32 readInteger(const QString &key, const QString &name, qint32 fallback) const;

    void writeString(const QString &key, const QString &name, const QString &value);
    void writeInteger(const QString &key, const QString &name, qint32 value);
    // Several values of one key in one write of the file.
    void writeIntegers(const QString &key, const QList<std::pair<QString, qint32>> &values);
    bool deleteValue(const QString &key, const QString &name);

    QList<Key> keys() const;

private:
    QList<Key> load() const;
    void save(const QList<Key> &keys) const;
    static const Value *find(const QList<Key> &keys, const QString &key, const QString &name);
    void write(const QString &key, const QList<Value> &values);
    // Reads the file, applies the change and writes it back, all under the
    // file's lock; the change returns whether it changed anything.
    bool update(const std::function<bool(QList<Key> &)> &change);

    QString m_filePath;
};
