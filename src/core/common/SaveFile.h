#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

// The one way the product writes a file: into a temporary file beside it,
// every write checked, then renamed over the old file and the folder synced.
// A failure throws "Cannot create file "%1". %2" with the system's reason and
// leaves the old file whole.
class SaveFile
{
public:
    explicit SaveFile(const QString &path);

    void write(QByteArrayView bytes);
    void commit();

    // The whole file in one go.
    static void save(const QString &path, QByteArrayView bytes);

private:
    [[noreturn]] void fail(int error);

    QString m_path;
    QSaveFile m_file;
};
